/*
 * Converts text to Windows-1252 bytes and back, one byte per code point. ByteDi encodes the single
 * character for AnsiDaTesto, whose result AnsiTagliato shortens; TestoDaAnsi reads the same table
 * the other way.
 */
#include "UAnsi.h"

#include <QList>

namespace {
// Code points of bytes 0x80..0x9F; the five bytes Windows leaves undefined
// map to the C1 control of the same value, as MultiByteToWideChar does.
constexpr char16_t k80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ByteDi(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The index is the byte minus 0x80: U+20AC at index 0 gives 0x80, while U+0080 is not in the
    // table and becomes "?".
    for (int i = 0; i < 32; ++i)
        if (k80[i] == c)
            return char(0x80 + i);
    return '?';
}
} // namespace

QByteArray AnsiDaTesto(const QString& testo)
{
    QByteArray out;
    out.reserve(testo.size());
    // UCS-4 joins surrogate pairs, so a character beyond U+FFFF gives one "?" and not two.
    for (char32_t c : testo.toUcs4())
        out.append(ByteDi(c));
    return out;
}

QString TestoDaAnsi(const QByteArray& ansi)
{
    QString out;
    out.resize(ansi.size());
    QChar* d = out.data();
    for (qsizetype i = 0; i < ansi.size(); ++i) {
        const auto b = static_cast<unsigned char>(ansi[i]);
        d[i] = (b >= 0x80 && b < 0xA0) ? QChar(k80[b - 0x80]) : QChar(b);
    }
    return out;
}

QByteArray AnsiTagliato(const QString& testo, int caratteri)
{
    QByteArray a = AnsiDaTesto(testo);
    if (caratteri >= 0 && a.size() > caratteri)
        a.truncate(caratteri);
    return a;
}
