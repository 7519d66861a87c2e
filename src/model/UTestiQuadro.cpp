/*
 * Maps a board kind, given as a plain int, to the wording and the file name of its certificate,
 * and reads such a file. Title and file name come from one table through Tipo(), while the opening
 * sentence has its own switch. An unknown kind is not an error in either path.
 */
#include "model/UTestiQuadro.h"

#include "platform/EErrore.h"

#include <QFile>
#include <array>

using namespace Qt::StringLiterals;

namespace {

struct TTipoQuadro
{
    // Views over string literals, which last for the whole run; a view of a temporary string would
    // dangle.
    QStringView titolo;
    QStringView file;
};

// Kinds 0 to 6; any other value, negative ones included, is a mobile
// construction-site board.
constexpr std::array<TTipoQuadro, 7> Tipi = {{
    {u"CERTIFICATO DI CONFORMITA' QUADRO <=32A", u"Quadro_fino_32.rtf"},
    {u"CERTIFICATO DI CONFORMITA' QUADRO <=125A", u"Quadro_fino_125.rtf"},
    {u"CERTIFICATO DI CONFORMITA' QUADRO ANS", u"Quadro_ANS.rtf"},
    {u"CERTIFICATO DI CONFORMITA' QUADRO POTENZA", u"Quadro_potenza.rtf"},
    {u"CERTIFICATO DI CONFORMITA' QUADRO DI DISTRIBUZIONE", u"Quadro_distribuzione_DBO.rtf"},
    {u"CERTIFICATO DI CONFORMITA' QUADRO DI CANTIERE FISSO", u"Quadro_cantiere_fisso.rtf"},
    {u"CERTIFICATO DI CONFORMITA' QUADRO DI CANTIERE MOBILE", u"Quadro_cantiere_mobile.rtf"},
}};

// The last entry doubles as the fallback, so it must stay last: 6, 7 and -1 all give the mobile
// board.
const TTipoQuadro& Tipo(int tipoQuadro)
{
    if (tipoQuadro < 0 || tipoQuadro >= int(Tipi.size()))
        return Tipi.back();
    return Tipi[size_t(tipoQuadro)];
}

} // namespace

QString DichiarazioneQuadro(int tipoQuadro)
{
    switch (tipoQuadro) {
    case 0:
        return u"Dichiara che il quadro con corrente monofase inferiore o uguale a 32A:"_s;
    case 1:
        return u"Dichiara che il quadro con corrente inferiore o uguale a 125A:"_s;
    default:
        return u"Dichiara che il quadro:"_s;
    }
}

QString TitoloQuadro(int tipoQuadro)
{
    return Tipo(tipoQuadro).titolo.toString();
}

QString FileTestoQuadro(int tipoQuadro)
{
    return Tipo(tipoQuadro).file.toString();
}

QByteArray LeggiTestoQuadro(const QString& percorso)
{
    // The text is stored as the file's own RTF bytes: a faithful copy.
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        throw EErrore(u"Cannot open file \"%1\". %2"_s.arg(percorso, file.errorString()));
    QByteArray testo = file.readAll();
    // readAll() returns whatever it got even when reading fails, so without this test a truncated
    // text would pass for a whole one.
    if (file.error() != QFileDevice::NoError)
        throw EErrore(u"Cannot open file \"%1\". %2"_s.arg(percorso, file.errorString()));
    return testo;
}
