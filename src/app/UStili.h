#pragma once
// The named themes: each picks one style for each of the six stylers, and
// each style name maps to colours of our own (palette and style sheet).
#include <QColor>
#include <QPalette>
#include <QString>

struct TStiliStyler
{
    QString Menu;
    QString ToolBar;
    QString PreviewMenu;
    QString Panel;
    QString StatusBar;
    QString Pager;
    bool operator==(const TStiliStyler&) const = default;
};

// Version of the system for the themes that the table does not name.
enum class TVersioneSistema { Windows7, Vista, Precedente };

TStiliStyler StiliDelTema(const QString& tema, TVersioneSistema versione = TVersioneSistema::Windows7);

struct TColoriStile
{
    QColor Sfondo; // window and pane
    QColor Scheda; // inactive tab, panel caption
    QColor Attiva; // active tab
    QColor Bordo;
    QColor Testo;
};
TColoriStile ColoriDiStile(const QString& stile);

QPalette TavolozzaDelTema(const TStiliStyler& stili);
// Style sheet for the application: pager, menus, tool bars, status bars and
// the caption panels (widgets with the property attestaPannello = true).
QString FoglioDelTema(const TStiliStyler& stili);
