/*
 * Loads the provinces and the Sardinian towns from two semicolon-separated files and answers
 * lookups that forgive differences in spelling. Each name or abbreviation is reduced by Chiave to
 * a bare key, both when loading and when searching, so the two sides meet on the same form.
 * m_indice maps a key to a position in m_province, hence the two must be replaced together. The
 * parsers fill local containers and move them into the members only once the whole text is
 * accepted. The provinces are required, while the towns are optional.
 */
#include "verifica/UProvince.h"

#include "platform/UCartelle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

QString TElencoProvince::PercorsoPredefinito()
{
    return CartellaProgramma() + u"/Province.csv"_s;
}

bool TElencoProvince::Carica(const QString& percorso)
{
    m_comuniSardi.clear();
    m_erroreComuni.clear();
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        m_province.clear();
        m_indice.clear();
        m_errore = u"Impossibile leggere l'elenco delle province \"%1\": %2"_s.arg(percorso, f.errorString());
        return false;
    }
    // A list of a hundred lines: anything much larger is not it.
    if (f.size() > 1024 * 1024) {
        m_errore = u"L'elenco delle province \"%1\" non è valido."_s.arg(percorso);
        return false;
    }
    if (!CaricaDati(f.readAll())) {
        // CaricaDati has left the bare reason in m_errore; it is wrapped here with the path, so
        // the message names both file and line.
        m_errore = u"L'elenco delle province \"%1\" non è valido: %2"_s.arg(percorso, m_errore);
        return false;
    }
    // From here on a failure is recorded in m_erroreComuni and the result stays true. ComuneSardo
    // then answers false for every town.
    const QString comuni = QFileInfo(percorso).dir().filePath(u"ComuniSardegna.csv"_s);
    QFile c(comuni);
    if (!c.open(QIODevice::ReadOnly))
        m_erroreComuni = u"Impossibile leggere l'elenco dei comuni della Sardegna \"%1\": %2."_s.arg(
            comuni, c.errorString());
    else if (c.size() > 1024 * 1024 || !CaricaComuniSardi(c.readAll()))
        m_erroreComuni = u"L'elenco dei comuni della Sardegna \"%1\" non è valido."_s.arg(comuni);
    return true;
}

bool TElencoProvince::CaricaComuniSardi(const QByteArray& testo)
{
    // "sigla;comune", the abbreviation being the one of the old order.
    m_comuniSardi.clear();
    m_erroreComuni.clear();
    QSet<QString> comuni;
    bool intestazione = true;
    for (const QString& r : QString::fromUtf8(testo).split(u'\n')) {
        // Trimming also removes the carriage return of files with Windows line ends, since the
        // split is on the line feed alone.
        const QString riga = r.trimmed();
        if (riga.isEmpty() || riga.startsWith(u'#'))
            continue;
        // The first line that is neither blank nor a comment is dropped unread: a file without a
        // heading would lose its first town.
        if (intestazione) {
            intestazione = false;
            continue;
        }
        const QStringList c = riga.split(u';');
        if (c.size() != 2 || Chiave(c[1]).isEmpty())
            return false;
        // Towns whose names reduce to the same key count once, so NumeroComuniSardi may be lower
        // than the number of rows.
        comuni.insert(Chiave(c[1]));
    }
    if (comuni.isEmpty())
        return false;
    m_comuniSardi = std::move(comuni);
    return true;
}

bool TElencoProvince::CaricaDati(const QByteArray& testo)
{
    m_province.clear();
    m_indice.clear();
    m_errore.clear();
    QList<TProvincia> elenco;
    QHash<QString, int> indice;
    const QStringList righe = QString::fromUtf8(testo).split(u'\n');
    bool intestazione = true;
    for (int n = 0; n < righe.size(); ++n) {
        const QString riga = righe[n].trimmed();
        if (riga.isEmpty() || riga.startsWith(u'#'))
            continue;
        if (intestazione) { // "sigla;nome;stato;sostituita_da"
            intestazione = false;
            continue;
        }
        // "sigla;nome;stato;sostituita_da[;dal;regione]": lists of older
        // installations have only the first four.
        const QStringList c = riga.split(u';');
        const QString sigla = c.value(0).trimmed();
        const QString dal = c.value(4).trimmed();
        const QDate data = QDate::fromString(dal, Qt::ISODate);
        // The field count is tested first because c[1] and c[2] would be out of range on a short
        // row; value() above returns an empty string instead. Five fields are refused. An empty
        // date is accepted, but one not in ISO form, such as 01/01/2025, rejects the whole list.
        if ((c.size() != 4 && c.size() != 6) || (sigla.size() != 2 && !sigla.isEmpty()) ||
            c[1].trimmed().isEmpty() ||
            (c[2].trimmed() != u"attuale"_s && c[2].trimmed() != u"soppressa"_s) ||
            (!dal.isEmpty() && !data.isValid())) {
            // `n` counts blank and comment lines too, so the number matches what a text editor
            // shows.
            m_errore = u"riga %1 non riconosciuta"_s.arg(n + 1);
            return false;
        }
        TProvincia p;
        p.Sigla = sigla.toUpper();
        // Alternative names are separated by "|": the first is the one displayed, and all of them
        // are indexed.
        const QStringList nomi = c[1].split(u'|');
        p.Nome = nomi.first().trimmed();
        p.Attuale = c[2].trimmed() == u"attuale"_s;
        p.SostituitaDa = c[3].trimmed();
        p.Dal = data;
        p.Regione = c.value(5).trimmed();
        const int i = int(elenco.size());
        elenco.append(p);
        // An abbreviation in use wins over an old name that happens to match.
        auto aggiungi = [&](const QString& k) {
            // Provinces without an abbreviation would otherwise all share the empty key, and a
            // blank search would find one of them.
            if (k.isEmpty())
                return;
            auto it = indice.find(k);
            // A current province replaces a suppressed one under the same key, whatever their
            // order in the file. Between two of equal standing the earlier row keeps the key.
            if (it == indice.end() || (!elenco[*it].Attuale && p.Attuale))
                indice.insert(k, i);
        };
        aggiungi(Chiave(p.Sigla));
        for (const QString& nome : nomi)
            aggiungi(Chiave(nome));
    }
    if (elenco.isEmpty()) {
        m_errore = u"nessuna provincia"_s;
        return false;
    }
    m_province = std::move(elenco);
    m_indice = std::move(indice);
    return true;
}

int TElencoProvince::NumeroAttuali() const
{
    int n = 0;
    for (const TProvincia& p : m_province)
        n += p.Attuale ? 1 : 0;
    return n;
}

// Returns a copy, which stays valid after a reload. Blank text, or text made only of punctuation,
// finds nothing because the empty key is never indexed.
std::optional<TElencoProvince::TProvincia> TElencoProvince::Cerca(const QString& testo) const
{
    const auto it = m_indice.constFind(Chiave(testo));
    if (it == m_indice.constEnd())
        return std::nullopt;
    return m_province[*it];
}

bool TElencoProvince::ComuneSardo(const QString& comune) const
{
    const QString k = Chiave(comune);
    return !k.isEmpty() && m_comuniSardi.contains(k);
}

// Successors are looked up one step only. For "CA|Medio Campidano", an entry found as current but
// without an abbreviation is shown by name with the note; anything else, even if not in the list,
// is shown as written.
QString TElencoProvince::Successori(const TProvincia& provincia) const
{
    QStringList elenco;
    for (const QString& s : provincia.SostituitaDa.split(u'|', Qt::SkipEmptyParts)) {
        const auto p = Cerca(s);
        if (p && p->Attuale && p->Sigla.isEmpty())
            elenco << u"%1 (sigla non ancora assegnata)"_s.arg(p->Nome);
        else
            elenco << s.trimmed();
    }
    return elenco.join(u", "_s);
}

QString TElencoProvince::Chiave(const QString& testo)
{
    QString t = testo.trimmed();
    if (t.startsWith(u'(') && t.endsWith(u')'))
        t = t.mid(1, t.size() - 2);
    // Decomposition splits "ì" into "i" and a combining accent, which is not a letter and is
    // dropped below with blanks, hyphens and apostrophes. "Forlì-Cesena" and "forli cesena" both
    // become FORLICESENA.
    const QString scomposto = t.normalized(QString::NormalizationForm_D);
    QString k;
    k.reserve(scomposto.size());
    for (QChar c : scomposto) {
        if (c.isLetterOrNumber() && c.category() != QChar::Mark_NonSpacing)
            k += c.toUpper();
    }
    return k;
}
