/*
 * Loads and saves the archive settings, keeps the password apart from them, and builds the
 * connection URI. Leggi and Scrivi carry the plain fields through one section of the preferences
 * file, while the password functions choose between the keyring and a private file, trying the
 * keyring first. Password does more than read: it can move a password from the file to the
 * keyring, so DovePassword and IndirizzoCondiviso, which call it, can do so too.
 */
#include "app/UImpostazioniArchivio.h"

#include "app/IModuloPortachiavi.h"
#include "app/UPreferenze.h"
#include "platform/TFileIni.h"
#include "platform/UCartellaPrivata.h"
#include "platform/UCartelle.h"
#include "platform/UModuli.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QUrlQuery>
#include <exception>

using namespace Qt::StringLiterals;

namespace {
const QString kSezione = u"Archivio"_s;
// Reading, writing and deleting must all use this same key: with a changed one, passwords already
// in the keyring would no longer be found.
const QString kConto = u"archivio-condiviso"_s;

// Null when the module cannot be loaded: then the keyring is simply not there.
IModuloPortachiavi* Portachiavi()
{
    // The static runs its initializer once, so a failed load is remembered as well: the module is
    // not tried again until the program restarts.
    static IModuloPortachiavi* const modulo = []() -> IModuloPortachiavi* {
        try {
            return reinterpret_cast<TModuloPortachiaviFn>(
                FunzioneModulo(u"portachiavi"_s, kFunzioneModuloPortachiavi))();
        } catch (const std::exception&) {
            return nullptr;
        }
    }();
    return modulo;
}

// A file that cannot be opened and a blank one both give an empty string. Trimming keeps a final
// line break out of the password.
QString LeggiFile()
{
    QFile f(TImpostazioniArchivio::FilePassword());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

void ScriviFile(const QString& password)
{
    const QString file = TImpostazioniArchivio::FilePassword();
    if (QFile::exists(file))
        SostituisciFilePrivato(file, password.toUtf8());
    else
        ScriviFilePrivato(file, password.toUtf8());
}

// A missing module gives the same result as a keyring that does not answer, so callers have one
// case to handle.
EEsitoPortachiavi LeggiPortachiavi(QString& password)
{
    IModuloPortachiavi* p = Portachiavi();
    return p ? p->Leggi(kConto, password) : EEsitoPortachiavi::NonDisponibile;
}
} // namespace

TImpostazioniArchivio TImpostazioniArchivio::Leggi()
{
    const TFileIni ini(FilePreferenze());
    TImpostazioniArchivio i;
    // "/a|/b" gives two folders; empty parts are dropped, so a missing key gives an empty list
    // rather than one empty name.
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

QString TImpostazioniArchivio::Password()
{
    QString password;
    const EEsitoPortachiavi esito = LeggiPortachiavi(password);
    if (esito == EEsitoPortachiavi::NonDisponibile)
        return LeggiFile();
    if (!QFile::exists(FilePassword()))
        return password;
    // The keyring has just become available: the file's password moves there.
    if (esito == EEsitoPortachiavi::Assente) {
        password = LeggiFile();
        // An empty file or a refused write returns here with the file still in place, so the
        // password is not lost and the next call tries the move again.
        if (password.isEmpty()
            || Portachiavi()->Scrivi(kConto, u"Quarvo Attesta: archivio condiviso"_s, password)
                   != EEsitoPortachiavi::Fatto)
            return password;
    }
    // The file goes only after the keyring has taken its password. When the keyring already held
    // one, that one wins and the file's is dropped.
    QFile::remove(FilePassword());
    return password;
}

void TImpostazioniArchivio::SetPassword(const QString& password)
{
    IModuloPortachiavi* p = Portachiavi();
    // Both places are cleared, since a password left in the file would be moved back to the
    // keyring by the next Password call.
    if (password.isEmpty()) {
        if (p)
            p->Cancella(kConto);
        QFile::remove(FilePassword());
        return;
    }
    // The file is removed only once the keyring confirms the write; with no keyring, or a failed
    // write, the file receives the password.
    if (p && p->Scrivi(kConto, u"Quarvo Attesta: archivio condiviso"_s, password) == EEsitoPortachiavi::Fatto)
        QFile::remove(FilePassword());
    else
        ScriviFile(password);
}

QString TImpostazioniArchivio::DovePassword()
{
    const QString password = Password(); // moves a file's password to a keyring that answers now
    const QString file = QDir::toNativeSeparators(FilePassword());
    // Tested after the call to Password, so a file still here is one that could not be moved.
    if (QFile::exists(FilePassword()))
        return u"La password è conservata nel file \"%1\", leggibile solo dall'utente."_s.arg(file);
    QString nelPortachiavi;
    // Asked again for the outcome alone: an empty result from Password does not tell an empty
    // keyring from one that does not answer.
    if (LeggiPortachiavi(nelPortachiavi) == EEsitoPortachiavi::NonDisponibile)
        return u"Nessun portachiavi del desktop risponde: la password andrà nel file \"%1\", "
               u"leggibile solo dall'utente."_s.arg(file);
    return password.isEmpty() ? u"La password andrà nel portachiavi del desktop."_s
                              : u"La password è conservata nel portachiavi del desktop."_s;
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
    const QString password = Password();
    // With no password kept the parameter is left out altogether, which leaves libpq free to use
    // its own sources.
    if (!password.isEmpty())
        q.addQueryItem(u"password"_s, password);
    url.setQuery(q);
    return url.toString(QUrl::FullyEncoded);
}
