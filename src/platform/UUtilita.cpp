/*
 * Path, folder, number and text helpers that keep no results between calls. CartellaTemporanea
 * walks a list of candidates until one exists or can be made, while FileTemporaneo goes to the
 * private folder instead; PrenotazioneDi works on the text of the path alone. Input that cannot be
 * used mostly gives an empty string, false or zero rather than an exception.
 */
#include "platform/UUtilita.h"

#include "platform/EErrore.h"
#include "platform/UCartellaPrivata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString MessaggioSistema(int errore)
{
    return QString::fromLocal8Bit(std::strerror(errore));
}

bool CartellaPronta(const QString& cartella)
{
    return !cartella.isEmpty() && (QFileInfo(cartella).isDir() || QDir().mkpath(cartella));
}

} // namespace

QString UnisciPercorso(const QString& cartella, const QString& nome)
{
    QString c = cartella;
    QString n = nome;
    if (c.endsWith(u'/'))
        c.chop(1);
    if (n.startsWith(u'/'))
        n.remove(0, 1);
    return c + u'/' + n;
}

QString CartellaSpeciale(int csidl)
{
    QStandardPaths::StandardLocation luogo;
    switch (csidl) {
    case CSIDL_APPDATA:
        luogo = QStandardPaths::GenericConfigLocation;
        break;
    case CSIDL_LOCAL_APPDATA:
        luogo = QStandardPaths::GenericDataLocation;
        break;
    case CSIDL_PERSONAL:
        luogo = QStandardPaths::DocumentsLocation;
        break;
    case CSIDL_DESKTOPDIRECTORY:
        luogo = QStandardPaths::DesktopLocation;
        break;
    case CSIDL_TEMPLATES:
        luogo = QStandardPaths::TemplatesLocation;
        break;
    case CSIDL_COMMON_APPDATA: {
        // Qt lists the user's own folder first and the system ones after it; a single entry means
        // there is no system folder to return.
        const QStringList tutte = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
        return tutte.size() > 1 ? tutte.last() : QString();
    }
    case CSIDL_WINDOWS:
        return CartellaWindows();
    default:
        return {};
    }
    return QStandardPaths::writableLocation(luogo);
}

QString CartellaWindows()
{
    return u"/"_s;
}

QString CartellaTemporanea()
{
    QString candidata = QDir::tempPath();
    if (candidata.size() > 1 && candidata.endsWith(u'/'))
        candidata.chop(1);
    // Joining "/" and "tmp" gives "/tmp", since the root's slash is dropped before the new one is
    // added.
    for (const QString& c : {candidata, UnisciPercorso(CartellaWindows(), u"tmp"_s), u"/var/tmp"_s})
        if (CartellaPronta(c))
            return c;
    const QString ultima = u"/tmp"_s;
    // Calling mkdir directly leaves its reason in errno for the exception.
    if (!QFileInfo(ultima).isDir() && ::mkdir("/tmp", 01777) != 0)
        throw EErrore(MessaggioSistema(errno));
    return ultima;
}

QString PrenotazioneDi(const QString& fileTemporaneo)
{
    const QFileInfo fi(fileTemporaneo);
    QString nome = fi.fileName();
    // Cuts at the first dot, not the last: "~AB12.x.pdf" gives "~AB12.tmp".
    const qsizetype punto = nome.indexOf(u'.');
    if (punto >= 0)
        nome.truncate(punto);
    return UnisciPercorso(fi.path(), nome + u".tmp"_s);
}

QString FileTemporaneo(const QString& estensione)
{
    // Never the shared temporary folder itself: another user could read or
    // plant files there.
    return FileTemporaneoIn(CartellaPrivata(), estensione);
}

bool EsistePercorso(const QString& percorso)
{
    if (percorso.isEmpty())
        return false;
    const QFileInfo fi(percorso);
    const QString nome = fi.fileName();
    if (nome.contains(u'*') || nome.contains(u'?')) {
        const QDir cartella(fi.path());
        // Hidden entries and broken links count too, and the filter ignores case because
        // QDir::CaseSensitive is not given.
        return !cartella
                    .entryList({nome}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty();
    }
    // exists() follows links, so a broken link needs the second test to count as present.
    return fi.exists() || fi.isSymLink();
}

double ConvertiNumero(const QString& testo)
{
    QString t = testo.trimmed();
    const qsizetype punto = t.indexOf(u'.');
    const qsizetype virgola = t.indexOf(u',');
    // Dots are thousands marks only when a comma follows the first one: "1.234,56" becomes
    // 1234.56, but "1.234" stays 1.234. In "1,234.5" the comma comes first, two dots result, and
    // the pattern below refuses it, giving 0.
    if (punto >= 0 && virgola > punto)
        t.remove(u'.');
    if (t.isEmpty())
        return 0;
    t.replace(u',', u'.');
    static const QRegularExpression numero(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"_s);
    if (!numero.match(t).hasMatch())
        return 0;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

QString Capitalizza(const QString& testo)
{
    if (testo.isEmpty())
        return testo;
    // A character outside the basic plane takes two UTF-16 units, which must not be split.
    const int primo = testo.front().isHighSurrogate() && testo.size() > 1 ? 2 : 1;
    return testo.left(primo).toUpper() + testo.mid(primo).toLower();
}
