/*
 * Reads RTF into a QTextDocument in one pass over the bytes. Braces push and pop a formatting
 * state, control words change the state on top, and characters gather in a pending run that goes
 * into the document when the format or the paragraph changes. Paragraph properties are applied
 * when the paragraph ends. Damage raises EErrore; the tolerant entry point catches it and keeps
 * what was read up to there.
 */
#include "print/ULettoreRtf.h"

#include "platform/EErrore.h"
#include "platform/UAnsi.h"

#include <QList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A twip is 1/1440 inch, so a millimetre is about 56.7 twips.
constexpr double TwipPerMm = 1440.0 / 25.4;
// Groups that may be open at once; the 501st nested brace is refused, so damaged input cannot make
// the stack grow without end.
constexpr int ProfonditaMassima = 500;

// The formatting in force in one group. An opening brace copies it and the closing brace drops the
// copy, so a change made inside a group ends with the group.
struct TStato
{
    bool Salta = false; // inside a skipped destination
    bool Grassetto = false, Corsivo = false, Sottolineato = false;
    // Half points, as \fs gives them: 21 means 10.5 pt.
    int MezziPunti = 0; // 0: the document's default size
    int Uc = 1;         // characters that stand in for a \uN
    Qt::Alignment Allinea = Qt::AlignLeft;
    int Sinistra = 0, Destra = 0, Prima = 0, Sopra = 0, Sotto = 0; // twips
    QList<QTextOption::Tab> Tab;
};

class TLettoreRtf
{
public:
    TLettoreRtf(const QByteArray& rtf, QTextDocument& doc, double pixelPerMm)
        : m_rtf(rtf), m_doc(doc), m_cursore(&doc), m_pixelPerTwip(pixelPerMm / TwipPerMm)
    {
    }

    void Leggi()
    {
        int i = 0;
        while (i < m_rtf.size() && isspace(uchar(m_rtf[i])))
            ++i;
        // Checked before the document is cleared and before the first state is pushed: input that
        // is not RTF leaves the document untouched and the stack empty, which LeggiQuantoPossibile
        // relies on.
        if (!m_rtf.mid(i).startsWith("{\\rtf"))
            Danneggiato(u"manca l'intestazione {\\rtf"_s);
        m_doc.clear();
        m_cursore = QTextCursor(&m_doc);
        // One edit block: the document is laid out once, at the end, not
        // after every piece of text (also when the text turns out damaged).
        m_cursore.beginEditBlock();
        // Closes the edit block also when an exception leaves the function.
        struct TFineBlocco
        {
            QTextCursor& c;
            ~TFineBlocco() { c.endEditBlock(); }
        } fineBlocco{m_cursore};
        m_pos = i;
        // A base state below all groups, so that S() is valid before the first brace and after the
        // last one.
        m_pila.push_back(TStato{});
        while (m_pos < m_rtf.size()) {
            char c = m_rtf[m_pos];
            if (c == '{') {
                if (int(m_pila.size()) > ProfonditaMassima)
                    Danneggiato(u"gruppi annidati troppo a fondo"_s);
                // The pending run has a single format, so it goes out before the state can change;
                // the same holds at the closing brace.
                Scarica();
                m_pila.push_back(m_pila.back());
                ++m_pos;
                ++m_gruppiAperti;
            } else if (c == '}') {
                Scarica();
                // Tested before the pop, so that the base state is never removed.
                if (m_gruppiAperti == 0)
                    Danneggiato(u"parentesi graffa chiusa di troppo"_s);
                m_pila.pop_back();
                --m_gruppiAperti;
                ++m_pos;
                // The outermost group is closed: the document ends here, and the loop below
                // accepts nothing but white space and zero bytes after it.
                if (m_gruppiAperti == 0)
                    break;
            } else if (c == '\\') {
                Controllo();
            } else if (c == '\r' || c == '\n') {
                // Line ends in the source only wrap the RTF; paragraphs come from \par or from a
                // backslash before the line end.
                ++m_pos;
            } else {
                Carattere(TestoDaAnsi(QByteArray(1, c)));
                ++m_pos;
            }
        }
        if (m_gruppiAperti != 0)
            Danneggiato(u"il testo finisce con gruppi aperti"_s);
        for (; m_pos < m_rtf.size(); ++m_pos)
            if (!isspace(uchar(m_rtf[m_pos])) && m_rtf[m_pos] != '\0')
                Danneggiato(u"testo dopo la fine del documento"_s);
        Scarica();
        // The last paragraph may have no \par behind it, so its properties are applied here.
        ApplicaBlocco();
    }

    // Keeps what was read before the damage.
    bool LeggiQuantoPossibile()
    {
        try {
            Leggi();
            return true;
        } catch (const EErrore&) {
            if (m_pila.empty())
                return false; // not RTF at all: nothing to keep
            // The exception left the last run pending and its paragraph without properties; both
            // are completed as at a normal end.
            Scarica();
            ApplicaBlocco();
            return false;
        }
    }

private:
    [[noreturn]] void Danneggiato(const QString& cosa) const
    {
        throw EErrore(u"Il testo RTF è danneggiato (%1, posizione %2)."_s.arg(cosa).arg(m_pos));
    }

    // The reference lasts until the next push or pop, which may move or destroy the state.
    TStato& S() { return m_pila.back(); }

    // Reads one control symbol or word. "\fi-360 x" gives the word "fi" with -360 and leaves "x"
    // as text.
    void Controllo()
    {
        ++m_pos; // the backslash
        if (m_pos >= m_rtf.size())
            Danneggiato(u"barra rovesciata in fondo al testo"_s);
        char c = m_rtf[m_pos];
        // A backslash before a non-letter makes a symbol of one character, with no number and no
        // closing blank.
        if (!isalpha(uchar(c))) {
            ++m_pos;
            Simbolo(c);
            return;
        }
        int inizio = m_pos;
        while (m_pos < m_rtf.size() && isalpha(uchar(m_rtf[m_pos])))
            ++m_pos;
        if (m_pos - inizio > 32)
            Danneggiato(u"parola di controllo troppo lunga"_s);
        QByteArray parola = m_rtf.mid(inizio, m_pos - inizio);
        bool haParametro = false;
        long long parametro = 0;
        bool negativo = false;
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == '-') {
            negativo = true;
            ++m_pos;
        }
        int cifre = 0;
        while (m_pos < m_rtf.size() && isdigit(uchar(m_rtf[m_pos]))) {
            // Ten digits fit in a long long, so the sum cannot overflow; the value is then clamped
            // to a million either way before it becomes an int.
            if (++cifre > 10)
                Danneggiato(u"numero troppo lungo"_s);
            parametro = parametro * 10 + (m_rtf[m_pos] - '0');
            haParametro = true;
            ++m_pos;
        }
        if (negativo && !haParametro)
            Danneggiato(u"segno meno senza numero"_s);
        if (negativo)
            parametro = -parametro;
        // One blank closes the control word and is not text; a second one would be.
        if (m_pos < m_rtf.size() && m_rtf[m_pos] == ' ')
            ++m_pos;
        Parola(parola, haParametro, int(std::clamp<long long>(parametro, -1000000, 1000000)));
    }

    void Simbolo(char c)
    {
        switch (c) {
        case '\'': {
            // The position is already past the quote, so two more bytes must remain.
            if (m_pos + 2 > m_rtf.size())
                Danneggiato(u"\\' incompleto"_s);
            bool ok = false;
            int codice = m_rtf.mid(m_pos, 2).toInt(&ok, 16);
            if (!ok)
                Danneggiato(u"\\' non seguito da due cifre esadecimali"_s);
            m_pos += 2;
            if (m_daSaltare > 0) {
                --m_daSaltare;
                return;
            }
            Carattere(TestoDaAnsi(QByteArray(1, char(codice))));
            return;
        }
        case '*':
            // Marks an optional destination: this group and those nested in it are skipped up to
            // its closing brace.
            S().Salta = true;
            return;
        case '~':
            Carattere(QString(QChar(0x00A0)));
            return;
        case '_':
            Carattere(QString(QChar(0x2011)));
            return;
        case '-':
            return; // optional hyphen
        case '\\':
        case '{':
        case '}':
            Carattere(QString(QChar::fromLatin1(c)));
            return;
        case '\r':
        case '\n':
            // A backslash before a line end means the same as \par.
            Paragrafo();
            return;
        default:
            return;
        }
    }

    // Applies one control word to the state on top; an unknown word is ignored. A bare \b switches
    // bold on, as \b1 does, and \b0 switches it off; \fs without a number gives 24, which is 12
    // pt. A tab stop is divided by 15, the twips in a 96 dpi pixel: \tx720 becomes 48. Tab stops
    // beyond 64 are dropped.
    void Parola(const QByteArray& p, bool haN, int n)
    {
        // Groups whose content is not body text, such as font tables and footnotes; without this
        // list their words would print.
        static const char* const destinazioni[] = {
            "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr",
            "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "listtable", "listoverridetable",
            "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "latentstyles", "datastore",
            "fldinst", "pgdsctbl", "revtbl", "filetbl", "annotation", "bkmkstart", "bkmkend", "nonshppict"};
        for (const char* d : destinazioni)
            if (p == d) {
                Scarica();
                S().Salta = true;
                return;
            }
        if (p == "u") {
            Carattere(QString(QChar(char16_t(n < 0 ? n + 65536 : n))));
            m_daSaltare = S().Uc;
            return;
        }
        m_daSaltare = 0;
        if (S().Salta)
            return;
        TStato& s = S();
        auto cambiaCarattere = [&](auto& campo, auto valore) {
            // Sends the pending run out only when the value really changes, so a repeated \b does
            // not split the text.
            if (campo != valore) {
                Scarica();
                campo = valore;
            }
        };
        if (p == "par")
            Paragrafo();
        else if (p == "line")
            Carattere(QString(QChar(QChar::LineSeparator)));
        else if (p == "tab")
            Carattere(u"\t"_s);
        else if (p == "b")
            cambiaCarattere(s.Grassetto, !haN || n != 0);
        else if (p == "i")
            cambiaCarattere(s.Corsivo, !haN || n != 0);
        else if (p == "ul")
            cambiaCarattere(s.Sottolineato, !haN || n != 0);
        else if (p == "ulnone")
            cambiaCarattere(s.Sottolineato, false);
        else if (p == "fs")
            cambiaCarattere(s.MezziPunti, haN ? std::clamp(n, 2, 3276) : 24);
        else if (p == "plain") {
            Scarica();
            s.Grassetto = s.Corsivo = s.Sottolineato = false;
            s.MezziPunti = 0;
        } else if (p == "pard") {
            // Resets the paragraph alone; bold, italic, underline and size stay until \plain or a
            // word of their own.
            s.Allinea = Qt::AlignLeft;
            s.Sinistra = s.Destra = s.Prima = s.Sopra = s.Sotto = 0;
            s.Tab.clear();
        } else if (p == "ql")
            s.Allinea = Qt::AlignLeft;
        else if (p == "qc")
            s.Allinea = Qt::AlignHCenter;
        else if (p == "qr")
            s.Allinea = Qt::AlignRight;
        else if (p == "qj")
            s.Allinea = Qt::AlignJustify;
        else if (p == "li")
            s.Sinistra = n;
        else if (p == "ri")
            s.Destra = n;
        else if (p == "fi")
            s.Prima = n;
        else if (p == "sb")
            s.Sopra = n;
        else if (p == "sa")
            s.Sotto = n;
        else if (p == "tx" && s.Tab.size() < 64)
            // Qt scales tab positions from 96 dpi to the layout device itself.
            s.Tab.append(QTextOption::Tab(n / 15.0, QTextOption::LeftTab));
        else if (p == "uc")
            s.Uc = std::clamp(n, 0, 10);
        else if (p == "emdash")
            Carattere(QString(QChar(0x2014)));
        else if (p == "endash")
            Carattere(QString(QChar(0x2013)));
        else if (p == "lquote")
            Carattere(QString(QChar(0x2018)));
        else if (p == "rquote")
            Carattere(QString(QChar(0x2019)));
        else if (p == "ldblquote")
            Carattere(QString(QChar(0x201C)));
        else if (p == "rdblquote")
            Carattere(QString(QChar(0x201D)));
        else if (p == "bullet")
            Carattere(QString(QChar(0x2022)));
        // every other control word changes nothing we print
    }

    void Carattere(const QString& c)
    {
        if (S().Salta)
            return;
        if (m_daSaltare > 0) {
            --m_daSaltare;
            return;
        }
        // The format is taken at the first character of a run; the flushes at each change keep it
        // right for the rest.
        if (m_testo.isEmpty())
            m_formato = FormatoCorrente();
        m_testo += c;
        // Remembers the paragraph state at the latest character, as the group that set it may be
        // closed before the paragraph ends.
        m_bloccoCorrente = S();
        m_haBlocco = true;
    }

    QTextCharFormat FormatoCorrente() const
    {
        const TStato& s = m_pila.back();
        QTextCharFormat f;
        f.setFontWeight(s.Grassetto ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.Corsivo);
        f.setFontUnderline(s.Sottolineato);
        // With 0 no size is set, and the document's default font decides.
        if (s.MezziPunti > 0)
            f.setFontPointSize(s.MezziPunti / 2.0);
        return f;
    }

    void Scarica()
    {
        if (m_testo.isEmpty())
            return;
        m_cursore.insertText(m_testo, m_formato);
        m_testo.clear();
    }

    void Paragrafo()
    {
        if (S().Salta)
            return;
        Scarica();
        // At a \par the properties in force now replace those remembered from the last character.
        m_bloccoCorrente = S();
        ApplicaBlocco();
        m_cursore.insertBlock();
        // The new paragraph has no text yet; until a character arrives, ApplicaBlocco uses the
        // current state.
        m_haBlocco = false;
    }

    // Paragraph properties are those in force at the paragraph's end.
    void ApplicaBlocco()
    {
        // In "{\rtf1\qc Titolo}" the centred state is gone once the brace closes; the remembered
        // one still centres the title, while the base state would align it left.
        const TStato& s = m_haBlocco ? m_bloccoCorrente : S();
        QTextBlockFormat f;
        f.setAlignment(s.Allinea);
        const double c = m_pixelPerTwip;
        f.setLeftMargin(s.Sinistra * c);
        f.setRightMargin(s.Destra * c);
        f.setTextIndent(s.Prima * c);
        f.setTopMargin(s.Sopra * c);
        f.setBottomMargin(s.Sotto * c);
        f.setTabPositions(s.Tab);
        m_cursore.setBlockFormat(f);
    }

    QByteArray m_rtf;
    QTextDocument& m_doc;
    QTextCursor m_cursore;
    int m_pos = 0;
    int m_gruppiAperti = 0;
    int m_daSaltare = 0;
    std::vector<TStato> m_pila;
    // The pending run, not yet in the document; m_formato is valid for it while it is not empty.
    QString m_testo;
    QTextCharFormat m_formato;
    TStato m_bloccoCorrente;
    bool m_haBlocco = false;
    double m_pixelPerTwip;
};

} // namespace

// Stops at the first damage with EErrore; the document may then hold the part inserted before it.
void LeggiRtf(const QByteArray& rtf, QTextDocument& documento, double pixelPerMm)
{
    TLettoreRtf(rtf, documento, pixelPerMm).Leggi();
}

// Returns false when the text was damaged, even if a part of it was kept.
bool LeggiRtfQuantoPossibile(const QByteArray& rtf, QTextDocument& documento, double pixelPerMm)
{
    return TLettoreRtf(rtf, documento, pixelPerMm).LeggiQuantoPossibile();
}
