#include "app/UImpostazioniArchivio.h"

#include "app/UPreferenze.h"
#include "platform/TFileIni.h"
#include "platform/UCartellaPrivata.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace {
const QString kSezione = u"Archivio"_s;
}

TImpostazioniArchivio TImpostazioniArchivio::Leggi()
{
    const TFileIni ini(FilePreferenze());
    TImpostazioniArchivio i;
    i.cartelle = ini.LeggiStringa(kSezione, u"Cartelle"_s, {}).split(u'|', Qt::SkipEmptyParts);
    i.host = ini.LeggiStringa(kSezione, u"Host"_s, {});
    i.porta = ini.LeggiIntero(kSezione, u"Porta"_s, 5432);
    i.database = ini.LeggiStringa(kSezione, u"Database"_s, {});
    i.utente = ini.LeggiStringa(kSezione, u"Utente"_s, {});
    i.radice = ini.LeggiStringa(kSezione, u"CartellaRadice"_s, {});
    return i;
}

void TImpostazioniArchivio::Scrivi() const
{
    TFileIni ini(FilePreferenze());
    ini.ScriviStringa(kSezione, u"Cartelle"_s, cartelle.join(u'|'));
    ini.ScriviStringa(kSezione, u"Host"_s, host);
    ini.ScriviStringa(kSezione, u"Porta"_s, QString::number(porta));
    ini.ScriviStringa(kSezione, u"Database"_s, database);
    ini.ScriviStringa(kSezione, u"Utente"_s, utente);
    ini.ScriviStringa(kSezione, u"CartellaRadice"_s, radice);
}

QString TImpostazioniArchivio::FilePassword()
{
    return QDir(CartellaUtente()).filePath(u"ArchivioPassword"_s);
}

void TImpostazioniArchivio::SetPassword(const QString& password)
{
    if (password.isEmpty())
        QFile::remove(FilePassword());
    else if (QFile::exists(FilePassword()))
        SostituisciFilePrivato(FilePassword(), password.toUtf8());
    else
        ScriviFilePrivato(FilePassword(), password.toUtf8());
}

QString TImpostazioniArchivio::IndirizzoCondiviso() const
{
    if (!Condiviso())
        return {};
    QUrl url;
    url.setScheme(u"postgresql"_s);
    url.setPath(u'/' + database);
    url.setUserName(utente);
    QUrlQuery q;
    // A socket folder is a path: libpq takes it as the "host" parameter.
    if (host.startsWith(u'/'))
        q.addQueryItem(u"host"_s, host);
    else
        url.setHost(host);
    url.setPort(porta);
    QFile f(FilePassword());
    if (f.open(QIODevice::ReadOnly))
        q.addQueryItem(u"password"_s, QString::fromUtf8(f.readAll()).trimmed());
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}
