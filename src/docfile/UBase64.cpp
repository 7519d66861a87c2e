#include "docfile/UBase64.h"

#include <array>
#include <cstdint>

namespace {

constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kRiga = 76;
constexpr int kByteRiga = kRiga / 4 * 3; // 57 bytes fill one line

constexpr std::array<std::int8_t, 256> Tabella()
{
    std::array<std::int8_t, 256> t{};
    for (auto& v : t)
        v = -1;
    for (int i = 0; i < 64; ++i)
        t[static_cast<unsigned char>(kAlfabeto[i])] = static_cast<std::int8_t>(i);
    return t;
}
constexpr auto kValori = Tabella();

} // namespace

void AccodaBase64InRighe(const QByteArray& dati, QByteArray& out)
{
    const qsizetype n = dati.size();
    if (n == 0)
        return;
    const qsizetype caratteri = (n + 2) / 3 * 4;
    const qsizetype righe = (caratteri + kRiga - 1) / kRiga;
    const qsizetype inizio = out.size();
    out.resize(inizio + caratteri + (righe - 1) * 2);
    char* p = out.data() + inizio;
    const auto* s = reinterpret_cast<const unsigned char*>(dati.constData());
    for (qsizetype i = 0; i < n; i += kByteRiga) {
        if (i > 0) {
            *p++ = '\r';
            *p++ = '\n';
        }
        const qsizetype fine = qMin(n, i + kByteRiga);
        qsizetype j = i;
        for (; j + 3 <= fine; j += 3) {
            const std::uint32_t v = (std::uint32_t(s[j]) << 16) | (std::uint32_t(s[j + 1]) << 8) | s[j + 2];
            *p++ = kAlfabeto[(v >> 18) & 63];
            *p++ = kAlfabeto[(v >> 12) & 63];
            *p++ = kAlfabeto[(v >> 6) & 63];
            *p++ = kAlfabeto[v & 63];
        }
        if (j < fine) {
            const bool due = j + 1 < fine;
            const std::uint32_t v = (std::uint32_t(s[j]) << 16) | (due ? std::uint32_t(s[j + 1]) << 8 : 0u);
            *p++ = kAlfabeto[(v >> 18) & 63];
            *p++ = kAlfabeto[(v >> 12) & 63];
            *p++ = due ? kAlfabeto[(v >> 6) & 63] : '=';
            *p++ = '=';
        }
    }
}

QByteArray DecodificaBase64Tollerante(const char* testo, std::size_t n)
{
    QByteArray out;
    out.resize(qsizetype(n / 4 * 3 + 3));
    char* p = out.data();
    const auto* s = reinterpret_cast<const unsigned char*>(testo);
    std::uint32_t accumulo = 0;
    int bit = 0;
    std::size_t i = 0;
    while (i < n) {
        // Whole groups of four alphabet characters, the bulk of any line.
        if (bit == 0 && i + 4 <= n) {
            const int a = kValori[s[i]], b = kValori[s[i + 1]], c = kValori[s[i + 2]], d = kValori[s[i + 3]];
            if ((a | b | c | d) >= 0) {
                const std::uint32_t v = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) |
                                        (std::uint32_t(c) << 6) | std::uint32_t(d);
                *p++ = char(v >> 16);
                *p++ = char((v >> 8) & 0xFF);
                *p++ = char(v & 0xFF);
                i += 4;
                continue;
            }
        }
        const int v = kValori[s[i++]];
        if (v < 0)
            continue;
        accumulo = (accumulo << 6) | std::uint32_t(v);
        bit += 6;
        if (bit >= 8) {
            bit -= 8;
            *p++ = char((accumulo >> bit) & 0xFF);
        }
    }
    out.resize(p - out.constData());
    return out;
}
