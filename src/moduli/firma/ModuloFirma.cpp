// OpenSSL and libp11 behind the interface of firma/IModuloFirma.h.
#include "firma/IModuloFirma.h"
#include "moduli/firma/UCertificati.h"
#include "platform/EErrore.h"

#include <QFile>
#include <QFileInfo>
#include <libp11.h>
#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A signing key with its certificate, its chain and, for a token, the PKCS#11 session that the key
// lives in. The opening functions fill it step by step and may throw at any point; the destructor
// frees just what was reached, so they need no cleanup of their own for these fields.
struct TChiave final : IChiaveFirma
{
    EVP_PKEY* Chiave = nullptr;
    X509* Cert = nullptr;
    STACK_OF(X509) * Catena = nullptr; // issuers, signer excluded
    TInfoCertificato Info;
    // PKCS#11 only
    PKCS11_CTX* Ctx = nullptr;
    // Points into Slots and is set only after a successful login, so a non-null value also means
    // that a logout is due.
    PKCS11_SLOT* Slot = nullptr;
    PKCS11_SLOT* Slots = nullptr;
    unsigned int NumSlots = 0;
    // True only once the module is loaded; a context whose load failed is freed without being
    // unloaded.
    bool Caricato = false;

    TChiave() : Catena(sk_X509_new_null()) {}
    ~TChiave() override
    {
        // The order matters. The key may depend on the token, so it goes before the logout; then
        // come the slots, the module and last the context, each needed by the step before it. The
        // OpenSSL calls accept null.
        EVP_PKEY_free(Chiave);
        X509_free(Cert);
        sk_X509_pop_free(Catena, X509_free);
        if (Slot)
            PKCS11_logout(Slot);
        if (Slots)
            PKCS11_release_all_slots(Ctx, Slots, NumSlots);
        if (Caricato)
            PKCS11_CTX_unload(Ctx);
        if (Ctx)
            PKCS11_CTX_free(Ctx);
    }
    // A copy would free the same key, certificate and session twice.
    TChiave(const TChiave&) = delete;
    TChiave& operator=(const TChiave&) = delete;

    const TInfoCertificato& Certificato() const override { return Info; }
    bool Firma(const QByteArray& contenuto, QByteArray& firma, QString& errore) const override;

    // Adds an issuer with a reference of its own, so the caller still frees the one it holds.
    // Null, the signer itself and certificates already in the chain are skipped; Cert must
    // therefore be set before the first call.
    void AggiungiCatena(X509* c)
    {
        if (!c || (Cert && X509_cmp(c, Cert) == 0))
            return;
        for (int i = 0; i < sk_X509_num(Catena); ++i)
            if (X509_cmp(c, sk_X509_value(Catena, i)) == 0)
                return;
        X509_up_ref(c);
        sk_X509_push(Catena, c);
    }
};

// ---- PKCS#12 ---------------------------------------------------------

struct TLiberaP12
{
    void operator()(PKCS12* p) const { PKCS12_free(p); }
};

// Files exported by older tools use RC2 or 3DES, which OpenSSL 3 keeps in
// its legacy provider: loaded only when a file needs it.
void CaricaProviderLegacy()
{
    // The static initialiser runs once, at the first call. The default provider is loaded by name
    // because loading any provider explicitly stops OpenSSL from loading the default one by
    // itself.
    static bool caricato = [] {
        OSSL_PROVIDER_load(nullptr, "default");
        return OSSL_PROVIDER_load(nullptr, "legacy") != nullptr;
    }();
    (void)caricato;
}

// Opens a .p12 file in stages, so that each failure gets its own message: reading, decoding,
// password, contents, key pair, usage and validity. The password must end with a null character,
// because PKCS12_parse takes no length, and lunghezza must be its length without that null.
std::unique_ptr<TChiave> ApriPkcs12(const QString& file, const char* password, int lunghezza)
{
    ERR_clear_error();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EErrore(u"Impossibile leggere il file del certificato \"%1\": %2"_s.arg(file, f.errorString()));
    // Reads at most 16 * 1024 * 1024 = 16777216 bytes, so a huge file chosen by mistake does not
    // fill the memory.
    const QByteArray der = f.read(16 * 1024 * 1024);
    // d2i_PKCS12 moves the pointer it is given, hence a separate variable.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<PKCS12, TLiberaP12> p12(d2i_PKCS12(nullptr, &p, der.size()));
    if (!p12) {
        ERR_clear_error();
        throw EErrore(u"Il file \"%1\" non è un certificato PKCS#12 (.p12, .pfx) leggibile."_s.arg(file));
    }
    // Checked before parsing, so that a wrong password is told apart from a cipher that is not
    // available yet.
    if (!PKCS12_verify_mac(p12.get(), password, lunghezza)) {
        ERR_clear_error();
        throw EErrore(
            u"La password del certificato \"%1\" non è corretta."_s.arg(QFileInfo(file).fileName()));
    }
    auto d = std::make_unique<TChiave>();
    STACK_OF(X509)* ca = nullptr;
    // The first attempt uses the providers already loaded. Only if it fails is the legacy one
    // loaded and the same parse repeated, with the errors of the first attempt cleared so that
    // they do not show up in the final message.
    int ok = PKCS12_parse(p12.get(), password, &d->Chiave, &d->Cert, &ca);
    if (!ok) {
        ERR_clear_error();
        CaricaProviderLegacy();
        ok = PKCS12_parse(p12.get(), password, &d->Chiave, &d->Cert, &ca);
    }
    if (!ok) {
        const QString dettaglio = ErroriOpenSsl();
        throw EErrore(
            u"Il certificato \"%1\" non si può aprire: %2"_s.arg(QFileInfo(file).fileName(), dettaglio));
    }
    // Parsing can succeed on a file that holds only certificates, or a key that belongs to another
    // one. The ca stack is still a raw pointer here, so it is freed by hand before the throw.
    if (!d->Cert || !d->Chiave || !X509_check_private_key(d->Cert, d->Chiave)) {
        sk_X509_pop_free(ca, X509_free);
        ERR_clear_error();
        throw EErrore(
            u"Il file \"%1\" non contiene un certificato con la sua chiave privata: non si può usare "
            u"per firmare."_s.arg(QFileInfo(file).fileName()));
    }
    // AggiungiCatena takes its own references, so the whole ca stack can be released right after
    // the loop.
    for (int i = 0; i < sk_X509_num(ca); ++i)
        d->AggiungiCatena(sk_X509_value(ca, i));
    sk_X509_pop_free(ca, X509_free);
    // Filled before the checks below because their messages name the holder.
    d->Info = DescriviCertificato(d->Cert);
    if (!AdattoAllaFirma(d->Cert))
        throw EErrore(
            u"Il certificato di %1 non è destinato alla firma: la sua chiave non è utilizzabile per "
            u"firmare."_s.arg(d->Info.Titolare));
    ControllaValidita(d->Cert);
    return d;
}

// ---- PKCS#11 ---------------------------------------------------------

// PKCS#11 return values that libp11 leaves as the reason of its errors.
constexpr unsigned long CkrPinErrato = 0xA0, CkrPinNonValido = 0xA1, CkrPinLunghezza = 0xA2,
                        CkrPinScaduto = 0xA3, CkrPinBloccato = 0xA4, CkrTokenAssente = 0xE0,
                        CkrDispositivoRimosso = 0x32;

// The reasons of OpenSSL's pending errors (the queue is emptied).
std::vector<unsigned long> MotiviErrore()
{
    std::vector<unsigned long> motivi;
    unsigned long e;
    while ((e = ERR_get_error()) != 0)
        motivi.push_back(ERR_GET_REASON(e));
    return motivi;
}

// A certificate of the token that may sign, with what is needed to rank it. Both pointers refer to
// objects owned by libp11, so they are not freed here and are good only while the slots are held.
struct TCandidato
{
    PKCS11_CERT* Cert = nullptr;
    PKCS11_KEY* Chiave = nullptr;
    TInfoCertificato Info;
    bool Valido = false;
};

// Ranks a candidate with weights that each exceed the sum of the smaller ones, so a lower
// criterion only breaks ties. A valid certificate with its key and digitalSignature alone scores
// 1000 + 500 + 1 = 1501; an expired one that is preferred and has both usages scores 1000 + 100 +
// 10 + 1 = 1111 and loses.
int Punteggio(const TCandidato& c, const QString& preferita)
{
    int p = 0;
    // A key and validity first: a preferred certificate that has expired
    // gives way to a valid one.
    if (c.Chiave)
        p += 1000;
    if (c.Valido)
        p += 500;
    // The preference is compared with Impronta, the SHA-256 digest in lowercase hex. An empty
    // preference must not match a certificate whose digest could not be computed and so is empty
    // too.
    if (!preferita.isEmpty() && c.Info.Impronta == preferita)
        p += 100;
    if (c.Info.NonRipudio)
        p += 10;
    if (c.Info.FirmaDigitale)
        p += 1;
    return p;
}

// Loads the module, logs in to the first usable token, picks the best signing certificate and
// gathers its issuers. Each resource goes into d as soon as it is obtained, so a throw at any step
// unwinds the session through the destructor. The PIN must end with a null character, because the
// login call takes no length.
std::unique_ptr<TChiave> ApriPkcs11(const QString& modulo, const char* pin, int lunghezza,
                                    const QString& improntaPreferita)
{
    ERR_clear_error();
    const QFileInfo fi(modulo);
    if (modulo.isEmpty() || !fi.exists())
        throw EErrore(
            u"Il modulo PKCS#11 \"%1\" non esiste: indicare la libreria fornita con la smart card o il "
            u"token (per esempio /usr/lib/x86_64-linux-gnu/opensc-pkcs11.so)."_s.arg(modulo));
    auto d = std::make_unique<TChiave>();
    d->Ctx = PKCS11_CTX_new();
    if (!d->Ctx)
        throw EErrore(u"Memoria insufficiente per aprire il modulo PKCS#11."_s);
    // An absolute path makes the system loader open this very file; a bare name would be searched
    // for in the library folders.
    const QByteArray nome = QFile::encodeName(fi.absoluteFilePath());
    if (PKCS11_CTX_load(d->Ctx, nome.constData()) != 0) {
        ERR_clear_error();
        throw EErrore(
            u"Il modulo PKCS#11 \"%1\" non si può caricare: non è una libreria PKCS#11 o non è adatta "
            u"a questo sistema."_s.arg(modulo));
    }
    d->Caricato = true;
    if (PKCS11_enumerate_slots(d->Ctx, &d->Slots, &d->NumSlots) != 0) {
        ERR_clear_error();
        throw EErrore(
            u"Il modulo PKCS#11 \"%1\" non risponde: impossibile elencare i lettori."_s.arg(modulo));
    }
    // The first token present that is initialised.
    PKCS11_SLOT* slot = nullptr;
    for (PKCS11_SLOT* s = PKCS11_find_token(d->Ctx, d->Slots, d->NumSlots); s;
         s = PKCS11_find_next_token(d->Ctx, d->Slots, d->NumSlots, s))
        if (s->token && s->token->initialized) {
            slot = s;
            break;
        }
    if (!slot)
        throw EErrore(
            u"Nessuna smart card o token di firma presente: inserire il dispositivo e riprovare."_s);

    // Tested before the login, so that a missing PIN is not sent to the device as an attempt. It
    // comes after the token search, so a missing card is reported first.
    if (lunghezza <= 0)
        throw EErrore(u"Il PIN non è stato indicato."_s);
    // Empties the queue so that the reasons read after a failed login belong to that login alone.
    ERR_clear_error();
    // The 0 asks for a login as the normal user, not as the security officer.
    if (PKCS11_login(slot, 0, pin) != 0) {
        const std::vector<unsigned long> motivi = MotiviErrore();
        // True if any collected reason is among the given codes. The reasons were copied out first
        // because reading OpenSSL's queue empties it, and here they are examined several times.
        auto ha = [&](std::initializer_list<unsigned long> codici) {
            for (unsigned long m : motivi)
                for (unsigned long c : codici)
                    if (m == c)
                        return true;
            return false;
        };
        const bool bloccato = ha({CkrPinBloccato});
        const bool assente = ha({CkrTokenAssente, CkrDispositivoRimosso});
        const bool scaduto = ha({CkrPinScaduto});
        const bool errato = ha({CkrPinErrato, CkrPinNonValido, CkrPinLunghezza});
        // Several reasons may be present together, so the order decides the message: with both
        // 0xA4 and 0xA0 the user hears that the PIN is blocked, not that another try is
        // worthwhile.
        if (bloccato)
            throw EErrore(u"Il PIN del dispositivo è bloccato: sbloccarlo con il PUK e il programma del "
                          u"fornitore."_s);
        if (assente)
            throw EErrore(u"La smart card o il token è stato rimosso: inserirlo e riprovare."_s);
        if (scaduto)
            throw EErrore(u"Il PIN del dispositivo è scaduto: cambiarlo con il programma del fornitore."_s);
        if (errato)
            throw EErrore(u"Il PIN non è corretto. Attenzione: dopo alcuni tentativi errati il dispositivo "
                          u"si blocca."_s);
        // No known reason matched, so the raw codes are shown in hexadecimal: 48 appears as 0x30.
        QStringList codici;
        for (unsigned long m : motivi)
            codici << u"0x"_s + QString::number(m, 16);
        throw EErrore(
            u"Accesso al dispositivo di firma non riuscito (codice %1)."_s.arg(codici.join(u", "_s)));
    }
    // Recorded only now that the login has succeeded, since the destructor logs out of any slot
    // found here.
    d->Slot = slot;

    PKCS11_CERT* certs = nullptr;
    unsigned int numCert = 0;
    if (PKCS11_enumerate_certs(slot->token, &certs, &numCert) != 0 || numCert == 0) {
        ERR_clear_error();
        throw EErrore(u"Sul dispositivo di firma non c'è alcun certificato."_s);
    }
    std::vector<TCandidato> candidati;
    for (unsigned int i = 0; i < numCert; ++i) {
        X509* x = certs[i].x509;
        // Entries without a decoded certificate, or whose key usage rules out signing, never
        // become candidates.
        if (!x || !AdattoAllaFirma(x))
            continue;
        TCandidato c;
        c.Cert = &certs[i];
        // Null when the token has no matching private key. The candidate is kept all the same, so
        // that the message further down can name its holder.
        c.Chiave = PKCS11_find_key(&certs[i]);
        c.Info = DescriviCertificato(x);
        // The comparison gives a positive number for a future time, a negative one for a past time
        // and 0 for a date it cannot read, so an unreadable date counts as not valid.
        c.Valido = X509_cmp_current_time(X509_get0_notAfter(x)) > 0 &&
                   X509_cmp_current_time(X509_get0_notBefore(x)) < 0;
        candidati.push_back(c);
    }
    // Key lookups that found nothing may have left errors behind, which are not failures of this
    // function.
    ERR_clear_error();
    const TCandidato* scelto = nullptr;
    // The strict comparison keeps the first of several equal candidates. Pointers into the vector
    // are fine from here on because it no longer grows.
    for (const TCandidato& c : candidati)
        if (!scelto || Punteggio(c, improntaPreferita) > Punteggio(*scelto, improntaPreferita))
            scelto = &c;
    if (!scelto)
        throw EErrore(u"Sul dispositivo non c'è alcun certificato destinato alla firma."_s);
    // A key outweighs all the other criteria together, so a choice without one means that no
    // candidate had a key.
    if (!scelto->Chiave)
        throw EErrore(u"Il certificato di %1 non ha sul dispositivo una chiave privata utilizzabile per "
                      u"firmare."_s.arg(scelto->Info.Titolare));
    // Validity comes second in the ranking, so this throws only when no candidate with a key is
    // valid now.
    ControllaValidita(scelto->Cert->x509);
    // The private key stays on the token: this object passes the signing operations on to it,
    // which is why the session must live as long as the key.
    d->Chiave = PKCS11_get_private_key(scelto->Chiave);
    if (!d->Chiave) {
        const QString dettaglio = ErroriOpenSsl();
        throw EErrore(u"La chiave privata del certificato di %1 non è utilizzabile: %2"_s.arg(
            scelto->Info.Titolare, dettaglio));
    }
    // A copy of its own, since the token's certificate belongs to libp11 and the destructor frees
    // this one.
    d->Cert = X509_dup(scelto->Cert->x509);
    d->Info = scelto->Info;
    // The chain: the issuers that the token also holds, up to the root.
    X509* corrente = d->Cert;
    // Climbs one issuer at a time among the token's certificates. With signer, intermediate and
    // root on the token, step 0 adds the intermediate, step 1 adds the root and stops there. The
    // limit of 8 steps ends the climb even if certificates name each other in a circle.
    for (int passo = 0; passo < 8; ++passo) {
        X509* emittente = nullptr;
        // The current certificate is left out of the search, or a self-signed one would be found
        // as its own issuer.
        for (unsigned int i = 0; i < numCert && !emittente; ++i)
            if (certs[i].x509 && X509_cmp(certs[i].x509, corrente) != 0 &&
                X509_check_issued(certs[i].x509, corrente) == X509_V_OK)
                emittente = certs[i].x509;
        if (!emittente)
            break;
        d->AggiungiCatena(emittente);
        // A certificate that issued itself is a root: nothing lies above it.
        if (X509_check_issued(emittente, emittente) == X509_V_OK)
            break;
        corrente = emittente;
    }
    ERR_clear_error();
    return d;
}

// ---- signing ---------------------------------------------------------

struct TLiberaCms
{
    void operator()(CMS_ContentInfo* c) const { CMS_ContentInfo_free(c); }
};
struct TLiberaBio
{
    void operator()(BIO* b) const { BIO_free(b); }
};

// Builds a CMS signature in DER form with the content enclosed, since no detached flag is given.
// The structure starts with the chain only, then gets its signer, and CMS_final digests and signs
// the content. CMS_BINARY keeps the bytes as they are, without converting line ends.
QByteArray FirmaCon(const TChiave& d, const QByteArray& contenuto)
{
    ERR_clear_error();
    // CMS_PARTIAL: the signer is added by hand, to ask for the CAdES attribute.
    const unsigned int flag = CMS_BINARY | CMS_NOSMIMECAP;
    std::unique_ptr<CMS_ContentInfo, TLiberaCms> cms(
        CMS_sign(nullptr, nullptr, d.Catena, nullptr, flag | CMS_PARTIAL));
    if (!cms)
        throw EErrore(u"La firma non è riuscita: %1"_s.arg(ErroriOpenSsl()));
    // CMS_CADES puts a reference to the signing certificate among the signed attributes, so the
    // signature is bound to that certificate and not just to its key.
    if (!CMS_add1_signer(cms.get(), d.Cert, d.Chiave, EVP_sha256(), flag | CMS_CADES))
        throw EErrore(u"La firma non è riuscita: %1"_s.arg(ErroriOpenSsl()));
    // The BIO reads straight from the caller's bytes without copying them, so contenuto must stay
    // unchanged until CMS_final returns.
    std::unique_ptr<BIO, TLiberaBio> in(BIO_new_mem_buf(contenuto.constData(), int(contenuto.size())));
    // The private key is used in this call, so a token that has been removed or refuses to sign
    // shows up here.
    if (!in || !CMS_final(cms.get(), in.get(), nullptr, flag))
        throw EErrore(u"La firma non è riuscita: il dispositivo ha rifiutato l'operazione (%1)."_s.arg(
            ErroriOpenSsl()));
    std::unique_ptr<BIO, TLiberaBio> out(BIO_new(BIO_s_mem()));
    if (!out || !i2d_CMS_bio(out.get(), cms.get()))
        throw EErrore(u"La firma non è riuscita: %1"_s.arg(ErroriOpenSsl()));
    char* dati = nullptr;
    // The pointer refers to memory inside the BIO; the returned array copies it before the BIO is
    // freed.
    const long n = BIO_get_mem_data(out.get(), &dati);
    return QByteArray(dati, n);
}

// Turns the exceptions of FirmaCon into a result and a message. On failure firma keeps its earlier
// value, because the assignment is never reached.
bool TChiave::Firma(const QByteArray& contenuto, QByteArray& firma, QString& errore) const
{
    try {
        firma = FirmaCon(*this, contenuto);
        return true;
    } catch (const EErrore& e) {
        errore = e.Messaggio();
    }
    return false;
}

// Runs an opening function and hands the key over as a raw pointer that the caller must delete. On
// failure it returns null with the message in errore; on success errore is not touched, so the
// pointer is what tells the two apart.
template <class F> IChiaveFirma* Apri(QString& errore, F apri)
{
    try {
        return apri().release();
    } catch (const EErrore& e) {
        errore = e.Messaggio();
    } catch (const std::exception& e) {
        errore = QString::fromLocal8Bit(e.what());
    }
    return nullptr;
}

class TModuloFirma final : public IModuloFirma
{
public:
    IChiaveFirma* DaPkcs12(const QString& file, const char* password, int lunghezza, QString& errore) override
    {
        return Apri(errore, [&] { return ApriPkcs12(file, password, lunghezza); });
    }
    IChiaveFirma* DaPkcs11(const QString& modulo, const char* pin, int lunghezza,
                           const QString& improntaPreferita, QString& errore) override
    {
        return Apri(errore, [&] { return ApriPkcs11(modulo, pin, lunghezza, improntaPreferita); });
    }
};

} // namespace

// The module is a single static object without state of its own: callers must not delete it,
// unlike the keys that it returns.
extern "C" Q_DECL_EXPORT IModuloFirma* AttestaModuloFirma()
{
    static TModuloFirma modulo;
    return &modulo;
}
