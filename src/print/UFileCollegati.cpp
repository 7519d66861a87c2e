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

void AggiungiFileCollegato(TTabella& link, const QString& percorso)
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
    const QByteArray miniatura = MiniaturaPdf(contenuto);

    link.CheckBrowseMode();
    link.Append();
    try {
        link.FieldByName(u"Link"_s).SetAsString(NomeFileCollegato(percorso));
        link.FieldByName(u"Contenuto"_s).SetAsBytes(contenuto);
        if (!miniatura.isEmpty())
            link.FieldByName(u"Image"_s).SetAsBytes(miniatura);
        link.Post();
    } catch (...) {
        if (link.Modificabile())
            link.Cancel();
        throw;
    }
}
