/*
 * Shows the file dialog described by a TImpostazioniDialogo with Qt's QFileDialog. SceltaFileQt
 * has FiltriQt translate the filter text and returns the chosen path, empty on cancel;
 * ConEstensione completes a path for callers such as SalvaPdfConNome.
 */
#include "editor/USceltaFile.h"

#include <QFileDialog>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QStringList FiltriQt(const QString& filtro)
{
    const QStringList parti = filtro.split(u'|');
    QStringList filtri;
    // The parts go in pairs, description then patterns: "Documento DTP|*.DTP" gives "Documento DTP
    // (*.DTP *.dtp)". A last part without a partner is dropped.
    for (int i = 0; i + 1 < parti.size(); i += 2) {
        // Linux names are case-sensitive: "*.DTP" also lists "*.dtp".
        QStringList schemi;
        for (const QString& s : parti[i + 1].split(u';', Qt::SkipEmptyParts)) {
            schemi << s;
            if (s.toLower() != s)
                schemi << s.toLower();
        }
        filtri << u"%1 (%2)"_s.arg(parti[i], schemi.join(u' '));
    }
    return filtri;
}

QString ConEstensione(const QString& percorso, const QString& estensione)
{
    // Whatever suffix is there counts, so "nota.txt" stays as it is while "nota" becomes
    // "nota.pdf". An empty path stays empty and so still means cancelled.
    if (percorso.isEmpty() || estensione.isEmpty() || !QFileInfo(percorso).suffix().isEmpty())
        return percorso;
    return percorso + u'.' + estensione;
}

QString SceltaFileQt(const TImpostazioniDialogo& dialogo, QWidget* padre)
{
    QFileDialog d(padre, dialogo.Titolo);
    d.setNameFilters(FiltriQt(dialogo.Filtro));
    d.setDefaultSuffix(dialogo.Estensione);
    if (dialogo.Salva) {
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setFileMode(QFileDialog::AnyFile);
        // The dialog proposes a name (the reference, the client) in the last
        // folder used: Enter must not replace another document without a word.
    } else {
        d.setAcceptMode(QFileDialog::AcceptOpen);
        d.setFileMode(QFileDialog::ExistingFile);
    }
    if (!dialogo.NomeFile.isEmpty())
        d.selectFile(dialogo.NomeFile);
    else if (!dialogo.Cartella.isEmpty())
        d.setDirectory(dialogo.Cartella);
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    return d.selectedFiles().constFirst();
}
