#pragma once
// What the program remembers per user between runs besides the documents:
// the main window's place, the folders of the open and save dialogs and the
// column widths of the grids.
// "Preferenze.ini" in the per-user folder; a value that cannot be written is
// simply not remembered.
#include <QByteArray>
#include <QList>
#include <QString>

QString FilePreferenze();

// The folder an open or save dialog was last closed in ("Apri" or "Salva"
// names the dialog, whose own folder is the fallback), empty when none was
// kept or it no longer exists.
QString CartellaRecente(const QString& dialogo);
void SetCartellaRecente(const QString& dialogo, const QString& cartella);

// The main window's saved geometry (QWidget::saveGeometry), empty at the
// first start.
QByteArray GeometriaFinestra();
void SetGeometriaFinestra(const QByteArray& geometria);

// The widths the user gave the columns of a grid, empty when none were kept.
QList<int> LarghezzeColonne(const QString& griglia);
void SetLarghezzeColonne(const QString& griglia, const QList<int>& larghezze);
