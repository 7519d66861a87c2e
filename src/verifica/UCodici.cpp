/*
 * Validates typed codes by their form and check characters alone, with no lookup in any register.
 * Each public function normalises its input, then tests from the coarsest rule to the finest and
 * returns the first error found, so later steps can rely on the earlier ones. A 16-character value
 * given as partita IVA is handed over to the codice fiscale check.
 */
#include "verifica/UCodici.h"

using namespace Qt::StringLiterals;

namespace {

QString SenzaSpazi(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        if (!c.isSpace())
            r += c;
    return r;
}

// True for an empty string too, so callers also test the length. Only ASCII digits pass, because
// the arithmetic subtracts '0'.
bool SoloCifre(const QString& s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool LetteraAscii(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

// Letters that stand for the digits 0-9 in the omocodia places.
constexpr char16_t kOmocodia[] = u"LMNPQRSTUV";

// The position in kOmocodia is the digit: L gives 0, P gives 3, V gives 9. Anything else gives -1.
int CifraOmocodia(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    for (int i = 0; i < 10; ++i)
        if (c == QChar(kOmocodia[i]))
            return i;
    return -1;
}

} // namespace

std::optional<QString> ErrorePartitaIva(const QString& valore)
{
    QString s = SenzaSpazi(valore).toUpper();
    if (s.size() == 16)
        return ErroreCodiceFiscale(s);
    // The prefix is dropped only at 13 characters; at another length its letters fail the digit
    // test below.
    if (s.size() == 13 && s.startsWith(u"IT"_s))
        s = s.mid(2);
    if (!SoloCifre(s))
        return u"deve contenere solo cifre (11), o essere un codice fiscale di 16 caratteri"_s;
    if (s.size() != 11)
        return u"ha %1 cifre invece di 11"_s.arg(s.size());
    // Needed because eleven zeros would pass the check digit: the sum is 0 and so is the expected
    // digit.
    if (s.left(7) == u"0000000"_s)
        return u"il numero di matricola è zero"_s;
    int somma = 0;
    for (int i = 0; i < 10; ++i) {
        int c = s[i].unicode() - u'0';
        if (i % 2 == 1) {
            c *= 2;
            if (c > 9)
                c -= 9;
        }
        somma += c;
    }
    // For 12345678903 the plain digits add up to 25 and the doubled ones to 4+8+3+7+0 = 22; 47
    // leaves 7, so the check digit is 3. The outer % 10 turns 10 into 0 when the sum is a multiple
    // of ten.
    const int controllo = (10 - somma % 10) % 10;
    if (s[10].unicode() - u'0' != controllo)
        return u"la cifra di controllo non corrisponde, controllare le cifre"_s;
    return std::nullopt;
}

std::optional<QString> ErroreCodiceFiscale(const QString& valore)
{
    const QString s = SenzaSpazi(valore).toUpper();
    if (s.size() != 16)
        return u"il codice fiscale ha %1 caratteri invece di 16"_s.arg(s.size());
    for (int i : {0, 1, 2, 3, 4, 5, 8, 11, 15})
        if (!LetteraAscii(s[i]))
            return u"al posto %1 del codice fiscale ci vuole una lettera"_s.arg(i + 1);
    for (int i : {6, 7, 9, 10, 12, 13, 14})
        if (CifraOmocodia(s[i]) < 0)
            return u"al posto %1 del codice fiscale ci vuole una cifra"_s.arg(i + 1);
    if (!QStringView(u"ABCDEHLMPRST").contains(s[8]))
        return u"la lettera del mese di nascita (%1) non esiste"_s.arg(s[8]);
    // Women's days are raised by 40, so 50 means the 10th. Omocodia letters are decoded first:
    // "5L" is also 50.
    const int giorno = CifraOmocodia(s[9]) * 10 + CifraOmocodia(s[10]);
    if (!((giorno >= 1 && giorno <= 31) || (giorno >= 41 && giorno <= 71)))
        return u"il giorno di nascita (%1) non è possibile"_s.arg(giorno);

    // Check character: odd places (1st, 3rd, ...) through their own table,
    // even places by their value; digits count as the letters of the same rank.
    static constexpr int kDispari[26] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                         20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int somma = 0;
    for (int i = 0; i < 15; ++i) {
        const QChar c = s[i];
        // The layout tests above keep `v` within 0-25, the bounds of kDispari. An omocodia letter
        // counts here as a letter, not as its digit: in the 7th place 0 adds 1 but L adds 4, so
        // replacing a digit can change the check character.
        const int v = c.isDigit() ? c.unicode() - u'0' : c.unicode() - u'A';
        somma += (i % 2 == 0) ? kDispari[v] : v;
    }
    if (s[15] != QChar(u'A' + somma % 26))
        return u"il carattere di controllo del codice fiscale non corrisponde, controllare il codice"_s;
    return std::nullopt;
}

std::optional<QString> ErroreCap(const QString& valore)
{
    const QString s = valore.trimmed();
    if (s.size() != 5 || !SoloCifre(s))
        return u"deve avere 5 cifre"_s;
    return std::nullopt;
}
