#include "platform/TFileIni.h"
#include "platform/USalvataggio.h"

#include "platform/EErrore.h"
#include "platform/UAnsi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// A profile larger than this is not a profile: reads give the defaults and
// writes fail rather than load it whole.
constexpr qint64 DimensioneMassima = 16 * 1024 * 1024;

struct TContenuto
{
    bool esiste = false;
    bool leggibile = true;
    bool utf8 = true; // text encoding of the file, kept on write
    bool senzaAcapoFinale = false;
    QList<QByteArray> righe;
};

TContenuto LeggiContenuto(const QString& percorso)
{
    TContenuto c;
    QFile f(percorso);
    QFileInfo fi(percorso);
    if (!fi.exists())
        return c;
    c.esiste = true;
    if (!fi.isFile() || fi.size() > DimensioneMassima || !f.open(QIODevice::ReadOnly)) {
        c.leggibile = false;
        return c;
    }
    const QByteArray dati = f.read(DimensioneMassima + 1);
    if (dati.size() > DimensioneMassima) {
        c.leggibile = false;
        return c;
    }
    // Profiles written on Windows are in the ANSI code page; ours are UTF-8.
    // Stateless: a sequence cut off at the end of the file is an error too
    // ("Forl\xEC" without a final line break is Windows-1252, not UTF-8).
    QStringDecoder prova(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    [[maybe_unused]] const QString decodificato = prova.decode(dati);
    c.utf8 = !prova.hasError();
    // Lines keep their own "\r": only the lines we write get ours.
    c.righe = dati.split('\n');
    if (dati.isEmpty() || dati.endsWith('\n'))
        c.righe.removeLast();
    else
        c.senzaAcapoFinale = true;
    return c;
}

QString Testo(const TContenuto& c, const QByteArray& b)
{
    return c.utf8 ? QString::fromUtf8(b) : TestoDaAnsi(b);
}

QByteArray Byte(const TContenuto& c, const QString& s)
{
    return c.utf8 ? s.toUtf8() : AnsiDaTesto(s);
}

// "[name]" gives name; any other line gives a null string.
QString NomeSezione(const TContenuto& c, const QByteArray& riga)
{
    const QByteArray t = riga.trimmed();
    if (!t.startsWith('['))
        return {};
    const qsizetype fine = t.indexOf(']');
    if (fine < 0)
        return {};
    return Testo(c, t.mid(1, fine - 1).trimmed());
}

bool StessoNome(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct TPosizione
{
    qsizetype sezione = -1; // line of the section header
    qsizetype fine = -1;    // one past the section's last non-empty line
    qsizetype chiave = -1;  // line of the key
    QByteArray valore;
};

TPosizione Trova(const TContenuto& c, const QString& sezione, const QString& chiave)
{
    TPosizione p;
    for (qsizetype i = 0; i < c.righe.size(); ++i) {
        const QString nome = NomeSezione(c, c.righe[i]);
        if (!nome.isNull()) {
            if (p.sezione >= 0)
                break; // only the first section of that name counts
            if (StessoNome(nome, sezione)) {
                p.sezione = i;
                p.fine = i + 1;
            }
            continue;
        }
        if (p.sezione < 0)
            continue;
        if (!c.righe[i].trimmed().isEmpty())
            p.fine = i + 1;
        const qsizetype uguale = c.righe[i].indexOf('=');
        if (p.chiave < 0 && uguale >= 0 && StessoNome(Testo(c, c.righe[i].left(uguale).trimmed()), chiave)) {
            p.chiave = i;
            p.valore = c.righe[i].mid(uguale + 1).trimmed();
        }
    }
    return p;
}

// Line breaks would split the value into lines of their own.
QString ValoreSuUnaRiga(QString v)
{
    v.replace(u"\r\n"_s, u" "_s);
    v.replace(u'\r', u' ');
    v.replace(u'\n', u' ');
    return v;
}

} // namespace

QString TFileIni::LeggiStringa(const QString& sezione, const QString& chiave,
                               const QString& predefinito) const
{
    const TContenuto c = LeggiContenuto(m_percorso);
    if (!c.esiste || !c.leggibile)
        return predefinito;
    const TPosizione p = Trova(c, sezione, chiave);
    if (p.chiave < 0)
        return predefinito;
    QByteArray v = p.valore;
    // As Windows does, one pair of matching quotes around the value is dropped.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    return Testo(c, v);
}

int TFileIni::LeggiIntero(const QString& sezione, const QString& chiave, int predefinito) const
{
    const QString v = LeggiStringa(sezione, chiave, QString());
    if (v.isNull())
        return predefinito;
    // Leading digits as the Windows function reads them; none gives 0.
    qsizetype i = 0;
    bool negativo = false;
    if (i < v.size() && (v[i] == u'-' || v[i] == u'+'))
        negativo = v[i++] == u'-';
    qint64 n = 0;
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i) {
        n = n * 10 + (v[i].unicode() - u'0');
        if (n > std::numeric_limits<int>::max())
            return predefinito;
    }
    return int(negativo ? -n : n);
}

bool TFileIni::ScriviStringa(const QString& sezione, const QString& chiave, const QString& valore)
{
    TContenuto c = LeggiContenuto(m_percorso);
    if (!c.leggibile)
        return false;
    QFileInfo fi(m_percorso);
    if (c.esiste && !fi.isWritable())
        return false;
    const QByteArray riga = Byte(c, chiave) + '=' + Byte(c, ValoreSuUnaRiga(valore));
    const TPosizione p = Trova(c, sezione, chiave);
    // A new line takes the line end of the line before it.
    auto conFine = [&c](QByteArray r, qsizetype prima) {
        if (prima >= 0 && prima < c.righe.size() && c.righe[prima].endsWith('\r'))
            r += '\r';
        return r;
    };
    if (p.chiave >= 0) {
        c.righe[p.chiave] = conFine(riga, p.chiave);
    } else if (p.sezione >= 0) {
        c.righe.insert(p.fine, conFine(riga, p.fine - 1));
        if (p.fine == c.righe.size() - 1)
            c.senzaAcapoFinale = false;
    } else {
        const qsizetype ultima = c.righe.size() - 1;
        if (ultima >= 0 && !c.righe[ultima].trimmed().isEmpty())
            c.righe.append(conFine(QByteArray(), ultima));
        c.righe.append(conFine('[' + Byte(c, sezione) + ']', ultima));
        c.righe.append(conFine(riga, ultima));
        c.senzaAcapoFinale = false;
    }
    QByteArray dati = c.righe.join('\n');
    if (!c.senzaAcapoFinale)
        dati += '\n';

    QSaveFile f(m_percorso);
    f.setDirectWriteFallback(false);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(dati) != dati.size()) {
        f.cancelWriting();
        return false;
    }
    return ConfermaSalvataggio(f);
}

void TFileIni::ScriviStringaOErrore(const QString& sezione, const QString& chiave, const QString& valore)
{
    if (!ScriviStringa(sezione, chiave, valore))
        throw EErrore(u"Unable to write to "_s + QDir::toNativeSeparators(m_percorso));
}
