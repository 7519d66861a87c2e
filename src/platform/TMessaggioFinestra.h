#pragma once
// Window messages between the program's windows and other processes of the
// same user. Each addressable window has a positive numeric handle and a
// local socket named by it in <per-user folder>/.wnd (mode 0700). A message
// travels as one frame, integers little-endian:
//
//   u32 magic 0x4D575141 ("AQWM") | u32 message | u64 wParam | u64 lParam
//   | u32 payload length (at most 64 MiB) | payload
//
// and the receiver answers every frame with u32 magic | i64 result. A poster
// does not wait for the answer; a sender does.
#include <QByteArray>
#include <QtGlobal>
#include <optional>

constexpr quint32 WM_USER = 0x0400;
constexpr quint32 WM_COPYDATA = 0x004A;
// The foreground switch and the visibility query, which are calls on Windows.
constexpr quint32 WM_ATTESTA_PRIMOPIANO = 0xA7700001;
constexpr quint32 WM_ATTESTA_VISIBILE = 0xA7700002;
// Documents handed over by a second start: the payload is their absolute
// paths, UTF-8, each ended by a NUL; the result is how many were taken.
constexpr quint32 WM_ATTESTA_APRI = 0xA7700003;

constexpr quint32 MagicFinestra = 0x4D575141;
constexpr qsizetype IntestazioneFinestra = 28;
constexpr qsizetype RispostaFinestra = 12;
constexpr quint32 DatiMassimiFinestra = 64u * 1024 * 1024;

struct TMessaggioFinestra
{
    quint32 Messaggio = 0;
    quint64 WParam = 0;
    quint64 LParam = 0; // dwData for WM_COPYDATA
    QByteArray Dati;    // the WM_COPYDATA payload

    QByteArray Frame() const;
};

QByteArray FrameRisposta(qint64 risultato);
// The result carried by an answer frame; empty when it is not one.
std::optional<qint64> LeggiRisposta(const QByteArray& risposta);

// Cuts frames out of a byte stream, checking the magic and the length before
// trusting them.
class TLettoreFrame
{
public:
    enum class TEsito { Incompleto, Pronto, Errato };

    void Aggiungi(const QByteArray& dati) { m_buffer += dati; }
    // Pronto fills `messaggio`; Errato means the stream is not ours and the
    // connection must be dropped.
    TEsito Prossimo(TMessaggioFinestra& messaggio);
    // Bytes the next frame still needs (at least one header when unknown).
    qsizetype Mancanti() const;

private:
    QByteArray m_buffer;
};
