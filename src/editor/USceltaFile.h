#pragma once
// The file dialogs of the document frame. The frame keeps the settings of
// each dialog and asks a TSceltaFile to show it, so that tests can answer in
// place of the user.
#include <QString>
#include <functional>

class QWidget;

struct TImpostazioniDialogo
{
    bool Salva = false;      // save dialog (else open dialog)
    QString Titolo;
    QString Estensione;      // default extension, without the dot
    QString Filtro;          // "Descrizione|*.EXT|Tutti i Files|*.*"
    QString NomeFile;        // proposed name in, chosen path out
    QString Cartella;        // folder shown first when no name is proposed
};

// Shows the dialog; returns the chosen path, or an empty text on cancel.
using TSceltaFile = std::function<QString(const TImpostazioniDialogo& dialogo, QWidget* padre)>;

// The real dialog (QFileDialog), with the filter and default-extension rules
// of the Windows common dialogs.
QString SceltaFileQt(const TImpostazioniDialogo& dialogo, QWidget* padre);
// "Documento DTP|*.DTP|Tutti i Files|*.*" -> Qt name filters.
QStringList FiltriQt(const QString& filtro);
// The name with the default extension added when it has none.
QString ConEstensione(const QString& percorso, const QString& estensione);
