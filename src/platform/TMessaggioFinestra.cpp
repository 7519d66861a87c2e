/*
 * Turns window messages and their answers into little-endian bytes and back. A receiver adds what
 * it has read to TLettoreFrame, calls Prossimo until it stops giving Pronto, and sizes its next
 * read with Mancanti. The fixed offsets in Prossimo follow the order in which Frame writes the
 * fields, so the two must change together.
 */
#include "platform/TMessaggioFinestra.h"

#include <QtEndian>

namespace {

template <typename T> void Aggiungi(QByteArray& b, T v)
{
    char buf[sizeof(T)];
    qToLittleEndian(v, buf);
    b.append(buf, sizeof(T));
}

// Does not check bounds: the caller must know that sizeof(T) bytes follow pos.
template <typename T> T Leggi(const QByteArray& b, qsizetype pos)
{
    return qFromLittleEndian<T>(b.constData() + pos);
}

} // namespace

QByteArray TMessaggioFinestra::Frame() const
{
    QByteArray b;
    b.reserve(IntestazioneFinestra + Dati.size());
    Aggiungi<quint32>(b, MagicFinestra);
    Aggiungi<quint32>(b, Messaggio);
    Aggiungi<quint64>(b, WParam);
    Aggiungi<quint64>(b, LParam);
    Aggiungi<quint32>(b, quint32(Dati.size()));
    b += Dati;
    return b;
}

QByteArray FrameRisposta(qint64 risultato)
{
    QByteArray b;
    Aggiungi<quint32>(b, MagicFinestra);
    Aggiungi<qint64>(b, risultato);
    return b;
}

std::optional<qint64> LeggiRisposta(const QByteArray& risposta)
{
    if (risposta.size() != RispostaFinestra || Leggi<quint32>(risposta, 0) != MagicFinestra)
        return std::nullopt;
    return Leggi<qint64>(risposta, 4);
}

TLettoreFrame::TEsito TLettoreFrame::Prossimo(TMessaggioFinestra& messaggio)
{
    // Four bytes are enough to refuse a foreign stream, without waiting for the whole header.
    if (m_buffer.size() >= 4 && Leggi<quint32>(m_buffer, 0) != MagicFinestra)
        return TEsito::Errato;
    if (m_buffer.size() < IntestazioneFinestra)
        return TEsito::Incompleto;
    const quint32 lunghezza = Leggi<quint32>(m_buffer, 24);
    if (lunghezza > DatiMassimiFinestra)
        return TEsito::Errato;
    if (m_buffer.size() < IntestazioneFinestra + qsizetype(lunghezza))
        return TEsito::Incompleto;
    messaggio.Messaggio = Leggi<quint32>(m_buffer, 4);
    messaggio.WParam = Leggi<quint64>(m_buffer, 8);
    messaggio.LParam = Leggi<quint64>(m_buffer, 16);
    messaggio.Dati = m_buffer.mid(IntestazioneFinestra, lunghezza);
    // Bytes of a following frame move to the front, ready for the next call.
    m_buffer.remove(0, IntestazioneFinestra + lunghezza);
    return TEsito::Pronto;
}

qsizetype TLettoreFrame::Mancanti() const
{
    if (m_buffer.size() < IntestazioneFinestra)
        return IntestazioneFinestra - m_buffer.size();
    // Meant to be asked after Incompleto, when the result is positive: a payload length of 10 with
    // 30 bytes held gives 28 + 10 - 30 = 8.
    return IntestazioneFinestra + qsizetype(Leggi<quint32>(m_buffer, 24)) - m_buffer.size();
}
