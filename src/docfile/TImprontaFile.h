#pragma once
// What a document file held when the program last read or wrote it: its
// size, times, device and inode, and the SHA-256 of its content. Saving
// compares it with the file on disk, so that a file another program changed
// meanwhile is not overwritten without a question.
//
// The times only tell quickly that nothing changed; the content decides.
// A write that lands within the file system's timestamp granularity of the
// stamp cannot be told apart by times, so such a stamp is "uncertain" and
// the content is hashed again before it is trusted.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

struct evp_md_ctx_st; // OpenSSL's digest context

class TImprontaFile
{
public:
    // What the file's metadata say now; invalid when the file cannot be
    // examined (gone, unreadable folder).
    static TImprontaFile Metadati(const QString& percorso);
    // Metadata and content of the file as it is now (a recovered copy that
    // stands for its original, say).
    static TImprontaFile DelFile(const QString& percorso);

    bool Valida() const { return m_valida; }
    qint64 Dimensione() const { return m_dimensione; } // -1 when invalid
    qint64 ModificatoMs() const { return m_modificaNs / 1'000'000; } // since the epoch
    // The SHA-256 of the content this stamp stands for.
    const QByteArray& Sha256() const { return m_sha256; }
    void SetSha256(QByteArray sha256) { m_sha256 = std::move(sha256); }

    // True when `percorso` no longer holds the content of this stamp. A
    // file that is gone, or a stamp that was never taken, counts as
    // unchanged: writing there overwrites nothing of anybody's. When only
    // the times moved and the content is the same, the stamp takes the new
    // times.
    bool Cambiato(const QString& percorso);

    // The SHA-256 of a file's content; empty when it cannot be read.
    static QByteArray Sha256DelFile(const QString& percorso);

private:
    bool StessiMetadati(const TImprontaFile& altra) const;

    bool m_valida = false;
    bool m_incerta = false;
    qint64 m_dimensione = -1;
    qint64 m_modificaNs = 0;
    qint64 m_cambioNs = 0;
    quint64 m_dispositivo = 0;
    quint64 m_inode = 0;
    QByteArray m_sha256;
};

// SHA-256 computed piece by piece.
class TSha256
{
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;
    void Aggiungi(QByteArrayView dati);
    QByteArray Risultato();

private:
    evp_md_ctx_st* m_ctx;
};
