/*
 * Turns free text into a usable PDF file name and writes PDF bytes where the user chooses.
 * SalvaPdfConNome gets the path from the caller's TSceltaFile, adds the pdf extension, asks before
 * replacing a file and only then opens it for writing.
 */
#include "editor/USalvaPdf.h"

#include "app/UMessaggi.h"
#include "platform/EErrore.h"
#include "platform/USalvataggio.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString NomeFilePdf(const QString& testo)
{
    QString nome;
    for (const QChar c : testo) {
        if (c.category() == QChar::Other_Control)
            continue;
        // Characters Windows refuses in names too: the file travels by e-mail.
        nome += QStringView(u"/\\:*?\"<>|").contains(c) ? u'-' : c;
    }
    nome = nome.simplified();
    // A leading dot would hide the file on Linux: "../A1" has become "..-A1" above and ends here
    // as "A1".
    while (nome.startsWith(u'.') || nome.startsWith(u'-'))
        nome.remove(0, 1);
    return nome.left(200).trimmed();
}

QString SalvaPdfConNome(const QByteArray& pdf, const QString& proposto, const TSceltaFile& scelta,
                        QWidget* padre)
{
    TImpostazioniDialogo d;
    d.Salva = true;
    d.Titolo = u"Salva PDF"_s;
    d.Estensione = u"pdf"_s;
    d.Filtro = u"Documento PDF|*.pdf|Tutti i Files|*.*"_s;
    d.NomeFile = proposto;
    d.Cartella = QFileInfo(proposto).absolutePath();
    const QString percorso = ConEstensione(scelta ? scelta(d, padre) : QString(), d.Estensione);
    if (percorso.isEmpty())
        return {};
    if (QFileInfo::exists(percorso) &&
        DomandaConferma(u"Il file \"%1\" esiste già. Sostituirlo?"_s.arg(QFileInfo(percorso).fileName()),
                        TRisposta::No, padre) != TRisposta::Si)
        return {};
    // QSaveFile writes to a temporary file, so a failed write leaves an existing file at
    // `percorso` as it was.
    QSaveFile file(percorso);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !ConfermaSalvataggio(file))
        throw EErrore(u"Impossibile salvare il file \"%1\": %2"_s.arg(percorso, file.errorString()));
    return percorso;
}
