/*
 * Extracts from an X.509 certificate the names, dates, digest and usages that the key sources
 * need, and judges whether it may sign now. ControllaValidita uses that description only to word
 * its messages; the comparison itself is made on the certificate's own times. ErroriOpenSsl
 * empties the error queue, so it gives the reason of a failure only once.
 */
#include "moduli/firma/UCertificati.h"

#include "platform/EErrore.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509v3.h>

using namespace Qt::StringLiterals;

namespace {

QDateTime DataAsn1(const ASN1_TIME* t)
{
    struct tm tm = {};
    // The null test matters: ASN1_TIME_to_tm takes null to mean the current time.
    if (!t || !ASN1_TIME_to_tm(t, &tm))
        return {};
    // struct tm counts years from 1900 and months from 0, so 125 and 0 become January 2025.
    // Certificate times are in UTC.
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

QString NomeComune(const X509_NAME* nome)
{
    if (!nome)
        return {};
    // The -1 starts the search from the first entry, so the first common name wins.
    const int i = X509_NAME_get_index_by_NID(nome, NID_commonName, -1);
    if (i >= 0) {
        unsigned char* utf8 = nullptr;
        const int n = ASN1_STRING_to_UTF8(&utf8, X509_NAME_ENTRY_get_data(X509_NAME_get_entry(nome, i)));
        // A negative length means that the conversion failed and allocated nothing; the whole name
        // is then used instead.
        if (n >= 0) {
            QString testo = QString::fromUtf8(reinterpret_cast<const char*>(utf8), n);
            OPENSSL_free(utf8);
            return testo;
        }
    }
    char buffer[512];
    // Without a common name the full name is given on one line, cut to 511 bytes plus the
    // terminator.
    X509_NAME_oneline(nome, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}

QString Giorno(const QDateTime& d)
{
    // The local day may differ from the UTC one near midnight.
    return d.toLocalTime().toString(u"dd/MM/yyyy"_s);
}

} // namespace

TInfoCertificato DescriviCertificato(X509* cert)
{
    TInfoCertificato info;
    info.Titolare = NomeComune(X509_get_subject_name(cert));
    info.Emittente = NomeComune(X509_get_issuer_name(cert));
    info.ValidoDal = DataAsn1(X509_get0_notBefore(cert));
    info.ValidoAl = DataAsn1(X509_get0_notAfter(cert));
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (X509_digest(cert, EVP_sha256(), md, &n))
        info.Impronta = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(md), int(n)).toHex());
    const uint32_t uso = X509_get_key_usage(cert); // all bits when the extension is absent
    info.NonRipudio = (uso & KU_NON_REPUDIATION) != 0;
    info.FirmaDigitale = (uso & KU_DIGITAL_SIGNATURE) != 0;
    return info;
}

bool AdattoAllaFirma(X509* cert)
{
    // Without the extension all the bits are set, so the mask finds a match and the certificate is
    // accepted.
    return (X509_get_key_usage(cert) & (KU_DIGITAL_SIGNATURE | KU_NON_REPUDIATION)) != 0;
}

void ControllaValidita(X509* cert)
{
    const TInfoCertificato info = DescriviCertificato(cert);
    if (X509_cmp_current_time(X509_get0_notAfter(cert)) < 0)
        throw EErrore(u"Il certificato di firma di %1 è scaduto il %2: non si può firmare con un certificato "
                      u"scaduto."_s.arg(info.Titolare, Giorno(info.ValidoAl)));
    if (X509_cmp_current_time(X509_get0_notBefore(cert)) > 0)
        throw EErrore(u"Il certificato di firma di %1 non è ancora valido: lo sarà dal %2."_s.arg(
            info.Titolare, Giorno(info.ValidoDal)));
}

QString ErroriOpenSsl()
{
    QStringList testi;
    unsigned long e;
    while ((e = ERR_get_error()) != 0) {
        char buffer[256];
        ERR_error_string_n(e, buffer, sizeof buffer);
        testi << QString::fromUtf8(buffer);
    }
    return testi.join(u"; "_s);
}
