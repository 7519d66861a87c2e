/*
 * Takes a stamp of a file, its metadata from stat plus the SHA-256 of its content, and decides
 * later whether the disk still holds that content. Metadati reads the metadata, DelFile adds the
 * hash, and Cambiato puts the cheapest test first: size, then metadata, then a full read. Hashing
 * goes through TSha256, whose OpenSSL functions Crypto looks up once per process.
 */
#include "docfile/TImprontaFile.h"

#include <QFile>
#include <QLibrary>
#include <algorithm>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <time.h>

namespace {

// Writes this close to the stamp may leave the times as they were: coarse
// kernel clocks, network shares and FAT-formatted sticks (2 s) round them.
constexpr qint64 kGranaNs = 3'000'000'000;

qint64 Ns(const timespec& t)
{
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

} // namespace

namespace {

// OpenSSL's digests, some ten times faster than Qt's own on large
// documents, from libcrypto loaded at the first hash rather than at start-up.
struct TCrypto
{
    // These signatures must match libcrypto's own: resolve returns untyped pointers, so the
    // compiler cannot catch a mismatch.
    EVP_MD_CTX* (*nuovo)();
    void (*libera)(EVP_MD_CTX*);
    const EVP_MD* (*sha256)();
    int (*inizia)(EVP_MD_CTX*, const EVP_MD*, ENGINE*);
    int (*aggiungi)(EVP_MD_CTX*, const void*, size_t);
    int (*finisci)(EVP_MD_CTX*, unsigned char*, unsigned int*);
};

// The static is filled by its first caller; C++ makes other threads wait until it is complete.
const TCrypto& Crypto()
{
    static const TCrypto c = [] {
        QLibrary libreria(QStringLiteral("crypto"), 3);
        TCrypto t{};
        if (libreria.load()) {
            t.nuovo = reinterpret_cast<decltype(t.nuovo)>(libreria.resolve("EVP_MD_CTX_new"));
            t.libera = reinterpret_cast<decltype(t.libera)>(libreria.resolve("EVP_MD_CTX_free"));
            t.sha256 = reinterpret_cast<decltype(t.sha256)>(libreria.resolve("EVP_sha256"));
            t.inizia = reinterpret_cast<decltype(t.inizia)>(libreria.resolve("EVP_DigestInit_ex"));
            t.aggiungi = reinterpret_cast<decltype(t.aggiungi)>(libreria.resolve("EVP_DigestUpdate"));
            t.finisci = reinterpret_cast<decltype(t.finisci)>(libreria.resolve("EVP_DigestFinal_ex"));
        }
        // A failed load leaves all six pointers null, so this one test covers a missing library as
        // well as a missing symbol. Either ends the process.
        if (!t.nuovo || !t.libera || !t.sha256 || !t.inizia || !t.aggiungi || !t.finisci)
            qFatal("SHA-256 non disponibile: %s", qPrintable(libreria.errorString()));
        return t; // the library stays loaded
    }();
    return c;
}

} // namespace

TSha256::TSha256() : m_ctx(Crypto().nuovo())
{
    if (!m_ctx || Crypto().inizia(m_ctx, Crypto().sha256(), nullptr) != 1)
        qFatal("SHA-256 non disponibile");
}

TSha256::~TSha256()
{
    Crypto().libera(m_ctx);
}

void TSha256::Aggiungi(QByteArrayView dati)
{
    // An empty view may carry a null pointer, and adding no bytes would not alter the digest.
    if (!dati.isEmpty())
        Crypto().aggiungi(m_ctx, dati.data(), std::size_t(dati.size()));
}

// Closes the digest, so it is called once, after the last Aggiungi. The buffer has OpenSSL's
// largest digest size and is cut to the length reported, 32 bytes for SHA-256.
QByteArray TSha256::Risultato()
{
    QByteArray r(EVP_MAX_MD_SIZE, '\0');
    unsigned int n = 0;
    Crypto().finisci(m_ctx, reinterpret_cast<unsigned char*>(r.data()), &n);
    r.resize(n);
    return r;
}

TImprontaFile TImprontaFile::Metadati(const QString& percorso)
{
    TImprontaFile i;
    struct stat st{};
    if (::stat(QFile::encodeName(percorso).constData(), &st) != 0)
        return i;
    i.m_valida = true;
    i.m_dimensione = qint64(st.st_size);
    i.m_modificaNs = Ns(st.st_mtim);
    i.m_cambioNs = Ns(st.st_ctim);
    i.m_dispositivo = quint64(st.st_dev);
    i.m_inode = quint64(st.st_ino);
    timespec ora{};
    clock_gettime(CLOCK_REALTIME, &ora);
    // With the newer time 1.5 s before now the stamp is uncertain; at 4 s it is not. A time ahead
    // of the clock gives a negative difference and counts as uncertain too.
    i.m_incerta = Ns(ora) - std::max(i.m_modificaNs, i.m_cambioNs) < kGranaNs;
    return i;
}

TImprontaFile TImprontaFile::DelFile(const QString& percorso)
{
    // The metadata come before the content: a write during the hashing then shows later as a
    // change of times.
    TImprontaFile i = Metadati(percorso);
    if (i.m_valida)
        i.m_sha256 = Sha256DelFile(percorso);
    i.m_valida = !i.m_sha256.isEmpty();
    return i;
}

QByteArray TImprontaFile::Sha256DelFile(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    TSha256 sha;
    QByteArray pezzo(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(pezzo.data(), pezzo.size());
        // A read error returns an empty array, which differs from the 32-byte digest of an empty
        // file.
        if (n < 0)
            return {};
        if (n == 0)
            break;
        sha.Aggiungi(QByteArrayView(pezzo.constData(), n));
    }
    return sha.Risultato();
}

bool TImprontaFile::StessiMetadati(const TImprontaFile& altra) const
{
    return m_dimensione == altra.m_dimensione && m_modificaNs == altra.m_modificaNs &&
           m_cambioNs == altra.m_cambioNs && m_dispositivo == altra.m_dispositivo && m_inode == altra.m_inode;
}

bool TImprontaFile::Cambiato(const QString& percorso)
{
    if (!m_valida || m_sha256.isEmpty())
        return false;
    TImprontaFile ora = Metadati(percorso);
    if (!ora.m_valida)
        return false;
    // Another size proves another content without reading the file.
    if (ora.m_dimensione != m_dimensione)
        return true;
    if (StessiMetadati(ora) && !m_incerta)
        return false;
    // A file that cannot be read now cannot be vouched for: ask.
    const QByteArray sha = Sha256DelFile(percorso);
    if (sha != m_sha256)
        return true;
    // The content is the same, so the hash stays while the times and the uncertainty are renewed.
    // The next call can then often answer without reading the file.
    ora.m_sha256 = m_sha256;
    *this = ora;
    return false;
}
