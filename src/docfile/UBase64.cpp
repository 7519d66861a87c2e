/*
 * Writes bytes as Base64 lines parted by CR LF, and reads Base64 back while skipping whatever is
 * not in the alphabet. The lookup tables all derive from kAlfabeto at compile time. The decoder
 * takes whole groups through the position tables and drops to single characters around line
 * breaks, padding and the tail. Both functions use only their arguments and constant tables, so
 * Decodifica can run the decoder on several threads.
 */
#include "docfile/UBase64.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr char kAlfabeto[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kRiga = 76;
constexpr int kByteRiga = kRiga / 4 * 3; // 57 bytes fill one line

// The inverse of kAlfabeto; -1 marks every other byte, "=" included.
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

// One table per position in a group of four characters, giving that
// character's bits already in place in the three decoded bytes (in the
// order of a little-endian word), so that a group decodes with three ORs.
// A character outside the alphabet sets bits above the three bytes.
constexpr std::uint32_t kFuori = 0x01000000;

// For "TWFu" the four entries are 0x4C, 0x6001, 0x400100 and 0x2E0000. Their OR is 0x6E614D, which
// read from the low byte up is "Man".
constexpr std::array<std::uint32_t, 256> TabellaPosizione(int posizione)
{
    std::array<std::uint32_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const int v = kValori[std::size_t(c)];
        if (v < 0) {
            t[std::size_t(c)] = kFuori;
            continue;
        }
        const std::uint32_t u = std::uint32_t(v);
        switch (posizione) {
        case 0: t[std::size_t(c)] = u << 2; break;
        case 1: t[std::size_t(c)] = (u >> 4) | ((u & 0xF) << 12); break;
        case 2: t[std::size_t(c)] = ((u >> 2) << 8) | ((u & 3) << 22); break;
        default: t[std::size_t(c)] = u << 16; break;
        }
    }
    return t;
}
constexpr auto kPos0 = TabellaPosizione(0);
constexpr auto kPos1 = TabellaPosizione(1);
constexpr auto kPos2 = TabellaPosizione(2);
constexpr auto kPos3 = TabellaPosizione(3);

} // namespace

void AccodaBase64InRighe(const QByteArray& dati, QByteArray& out)
{
    const qsizetype n = dati.size();
    // Without this return the size below would count -1 line breaks.
    if (n == 0)
        return;
    const qsizetype caratteri = (n + 2) / 3 * 4;
    const qsizetype righe = (caratteri + kRiga - 1) / kRiga;
    const qsizetype inizio = out.size();
    // The exact final size, since the loop writes through a bare pointer: 58 bytes give 80
    // characters on 2 lines, plus one CR LF, so 82. No break follows the last line.
    out.resize(inizio + caratteri + (righe - 1) * 2);
    char* p = out.data() + inizio;
    const auto* s = reinterpret_cast<const unsigned char*>(dati.constData());
    // 57 is a multiple of three, so only the last line can end in padding.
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
        // One byte left gives two characters and "==", two give three and "=": "M" becomes "TQ==".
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

// `conNul` is only ever set to true, so the caller must start it at false.
QByteArray DecodificaBase64Tollerante(const char* testo, std::size_t n, bool* conNul)
{
    QByteArray out;
    // Enough for the longest result and for the spare fourth byte of the last group stored.
    out.resize(qsizetype(n / 4 * 3 + 4));
    char* p = out.data();
    const auto* s = reinterpret_cast<const unsigned char*>(testo);
    std::uint32_t accumulo = 0;
    int bit = 0;
    std::size_t i = 0;
    while (i < n) {
        // Whole groups of four alphabet characters, the bulk of any line.
        // Four bytes are stored and three kept: the buffer has room for the
        // extra one.
        if (bit == 0) {
            // Groups can be taken whole only when no bits are pending; after a break inside a
            // group, single steps run until `bit` is 0 again.
            bool fuori = false;
            while (i + 4 <= n) {
                const std::uint32_t v = kPos0[s[i]] | kPos1[s[i + 1]] | kPos2[s[i + 2]] | kPos3[s[i + 3]];
                if (v & kFuori) {
                    fuori = true;
                    break;
                }
                const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                            static_cast<unsigned char>(v >> 16), 0};
                std::memcpy(p, b, 4);
                p += 3;
                i += 4;
            }
            // Otherwise a foreign character or a tail of one to three characters is left for the
            // single step.
            if (!fuori && i >= n)
                break;
        }
        const int v = kValori[s[i++]];
        if (v < 0) {
            if (conNul && s[i - 1] == 0)
                *conNul = true;
            continue;
        }
        // After "T" and "W" it holds 19 * 64 + 22 = 1238 with 12 bits; shifted right by 4 that
        // gives 77, "M". Old bits above need no clearing, as the mask drops them.
        accumulo = (accumulo << 6) | std::uint32_t(v);
        bit += 6;
        if (bit >= 8) {
            bit -= 8;
            *p++ = char((accumulo >> bit) & 0xFF);
        }
    }
    // Cuts the spare room; fewer than eight bits still pending are dropped.
    out.resize(p - out.constData());
    return out;
}
