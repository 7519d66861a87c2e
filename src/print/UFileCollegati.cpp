#include "print/UFileCollegati.h"

#include "model/TTabella.h"
#include "platform/EErrore.h"
#include "print/UMiniatura.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

bool FileCollegabile(const QStringList& percorsi)
{
    return percorsi.size() == 1 && percorsi.first().endsWith(u".pdf"_s, Qt::CaseInsensitive);
}

QString NomeFileCollegato(const QString& percorso)
{
    return QFileInfo(percorso).fileName().toUpper();
}

TFileCollegato AggiungiFileCollegato(TTabella& link, const QString& percorso)
{
    // Read before the record is appended, so that a file that cannot be read
    // leaves no half-made record behind.
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        throw EErrore(u"Impossibile leggere il file \"%1\": %2"_s.arg(percorso, file.errorString()));
    const QByteArray contenuto = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EErrore(u"Impossibile leggere il file \"%1\": %2"_s.arg(percorso, file.errorString()));
    file.close();
    const QString nome = QFileInfo(percorso).fileName();
    // Print joins the linked files: one that is not a readable PDF would stop
    // every later print, so it is never taken.
    const TMiniatura miniatura = MiniaturaPdf(contenuto);
    if (miniatura.Esito == TEsitoMiniatura::NonLeggibile)
        throw EErrore(u"%1 non è un documento PDF leggibile: non è stato collegato."_s.arg(nome));
    TFileCollegato esito;
    esito.Miniatura = !miniatura.Jpeg.isEmpty();
    if (miniatura.Esito == TEsitoMiniatura::Fallita)
        esito.Avviso = u"Nessuna anteprima per %1: %2. Il file è stato collegato senza anteprima."_s.arg(
            nome, miniatura.Motivo);

    link.CheckBrowseMode();
    link.Append();
    try {
        link.FieldByName(u"Link"_s).SetAsString(NomeFileCollegato(percorso));
        link.FieldByName(u"Contenuto"_s).SetAsBytes(contenuto);
        if (esito.Miniatura)
            link.FieldByName(u"Image"_s).SetAsBytes(miniatura.Jpeg);
        // Taken before the post: the post may move the cursor (the list is
        // ordered by NumeroRiga).
        esito.Link = link.FieldByName(u"Link"_s).AsString();
        esito.NumeroRiga = link.FieldByName(u"NumeroRiga"_s).AsLargeInt();
        link.Post();
    } catch (...) {
        if (link.Modificabile())
            link.Cancel();
        throw;
    }
    return esito;
}
