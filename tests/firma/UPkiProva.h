/*
 * Makes keys and X.509 certificates in memory and turns them into the bytes of PEM and PKCS#12
 * files. Two small holders own the OpenSSL objects, and the functions borrow the raw pointers from
 * them. CreaCertificato fills an empty certificate; an issuer has to be filled before the
 * certificates it signs, which take over its name and key identifier. Failures in making keys,
 * extensions, signatures or PKCS#12 data throw std::runtime_error.
 */
#pragma once
// A small PKI of the tests, made with OpenSSL: keys, certificates signed by
// a test CA with the validity and key usage each case needs, PEM and
// PKCS#12 files.
#include <QByteArray>
#include <QString>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509v3.h>

#include <stdexcept>

// Owns the key and frees it. It cannot be copied, since two owners would free the same key twice.
struct TChiaveProva
{
    EVP_PKEY* k = nullptr;
    explicit TChiaveProva(bool ec = false) : k(ec ? EVP_EC_gen("P-256") : EVP_RSA_gen(2048))
    {
        if (!k)
            throw std::runtime_error("key generation failed");
    }
    ~TChiaveProva() { EVP_PKEY_free(k); }
    TChiaveProva(const TChiaveProva&) = delete;
    TChiaveProva& operator=(const TChiaveProva&) = delete;
};

struct TCertProva
{
    X509* x = X509_new();
    ~TCertProva() { X509_free(x); }
    TCertProva() = default;
    TCertProva(const TCertProva&) = delete;
    TCertProva& operator=(const TCertProva&) = delete;
};

// Without `emittente` the certificate is its own issuer. X509_add_ext stores a copy, so the
// extension is freed here; -1 appends it.
inline void AggiungiEstensione(X509* cert, X509* emittente, int nid, const char* valore)
{
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, emittente ? emittente : cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* e = X509V3_EXT_conf_nid(nullptr, &ctx, nid, valore);
    if (!e)
        throw std::runtime_error("bad extension");
    X509_add_ext(cert, e, -1);
    X509_EXTENSION_free(e);
}

// Validity from `daGiorni` to `aGiorni` days from now; `usoChiave` as in
// openssl's configuration ("critical,nonRepudiation"); no emittente: self-signed CA.
inline void CreaCertificato(TCertProva& c, const char* cn, const TChiaveProva& chiave, X509* emittente,
                            EVP_PKEY* chiaveEmittente, long daGiorni, long aGiorni, const char* usoChiave,
                            bool ca)
{
    // Raised before use, so the first certificate gets 1001 and no two of one run share a serial
    // number.
    static long seriale = 1000;
    // The field counts from zero: 2 means X.509 version 3, the one that has extensions.
    X509_set_version(c.x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(c.x), ++seriale);
    // Days become seconds: -400 gives -34560000, a date in the past.
    X509_gmtime_adj(X509_getm_notBefore(c.x), daGiorni * 86400);
    X509_gmtime_adj(X509_getm_notAfter(c.x), aGiorni * 86400);
    X509_set_pubkey(c.x, chiave.k);
    X509_NAME* nome = X509_get_subject_name(c.x);
    X509_NAME_add_entry_by_txt(nome, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(nome, "O", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>("Prove Attesta"), -1, -1, 0);
    X509_set_issuer_name(c.x, emittente ? X509_get_subject_name(emittente) : nome);
    AggiungiEstensione(c.x, emittente, NID_basic_constraints, ca ? "critical,CA:TRUE" : "CA:FALSE");
    AggiungiEstensione(c.x, emittente, NID_key_usage, usoChiave);
    // Hashes the public key, which must therefore be set already.
    AggiungiEstensione(c.x, emittente, NID_subject_key_identifier, "hash");
    if (emittente)
        AggiungiEstensione(c.x, emittente, NID_authority_key_identifier, "keyid:always");
    // Last, because the signature covers everything set above.
    if (!X509_sign(c.x, chiaveEmittente ? chiaveEmittente : chiave.k, EVP_sha256()))
        throw std::runtime_error("certificate signing failed");
}

inline QByteArray Pem(X509* x)
{
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(b, x);
    char* p = nullptr;
    const long n = BIO_get_mem_data(b, &p);
    // The copy is needed: `p` points into the BIO's own memory, gone after BIO_free.
    QByteArray r(p, n);
    BIO_free(b);
    return r;
}

// PKCS#8, as softhsm2-util --import wants it.
inline QByteArray PemChiave(EVP_PKEY* k)
{
    BIO* b = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(b, k, nullptr, nullptr, 0, nullptr, nullptr);
    char* p = nullptr;
    const long n = BIO_get_mem_data(b, &p);
    QByteArray r(p, n);
    BIO_free(b);
    return r;
}

inline QByteArray Pkcs12(const char* password, EVP_PKEY* k, X509* cert, std::initializer_list<X509*> catena)
{
    STACK_OF(X509)* ca = sk_X509_new_null();
    for (X509* c : catena)
        sk_X509_push(ca, c);
    PKCS12* p12 = PKCS12_create(password, "firma", k, cert, ca, 0, 0, 0, 0, 0);
    // Frees the list only; its certificates still belong to the caller.
    sk_X509_free(ca);
    if (!p12)
        throw std::runtime_error("PKCS12_create failed");
    BIO* b = BIO_new(BIO_s_mem());
    i2d_PKCS12_bio(b, p12);
    PKCS12_free(p12);
    char* p = nullptr;
    const long n = BIO_get_mem_data(b, &p);
    QByteArray r(p, n);
    BIO_free(b);
    return r;
}
