/*
 * Gathers the signing key options from a command line and opens the signer they describe. A caller
 * offers each argument to LeggiOpzioneFirma, runs ControllaOpzioniFirma once all are read, and
 * only then calls ApriFirmatario, which does not check the combination again. An empty field means
 * that the option was not given.
 */
#include "cli/UFirmaCli.h"

#include "firma/TFirmatario.h"
#include "firma/TSegreto.h"
#include "firma/UImpostazioniFirma.h"
#include "platform/EErrore.h"

using namespace Qt::StringLiterals;

bool LeggiOpzioneFirma(QStringList& argomenti, const QString& arg, TOpzioniFirmaCli& o)
{
    QString* destinazione = nullptr;
    if (arg == u"--firma-p12"_s)
        destinazione = &o.P12;
    else if (arg == u"--firma-pkcs11"_s)
        destinazione = &o.Modulo;
    else if (arg == u"--pin-file"_s)
        destinazione = &o.FilePin;
    else
        return false;
    // An empty value is refused as well, since it would later look like an option never given.
    if (argomenti.isEmpty() || argomenti.first().isEmpty())
        throw EErrore(u"Manca il valore dell'opzione %1."_s.arg(arg));
    *destinazione = argomenti.takeFirst();
    return true;
}

// Works on the finished set, so the order of the options does not matter. With firmaObbligatoria
// false, giving no key option at all is valid.
void ControllaOpzioniFirma(const TOpzioniFirmaCli& o, bool firmaObbligatoria)
{
    if (!o.P12.isEmpty() && !o.Modulo.isEmpty())
        throw EErrore(u"Indicare una sola chiave di firma: --firma-p12 oppure --firma-pkcs11."_s);
    if (firmaObbligatoria && !o.Richiesta())
        throw EErrore(u"Indicare la chiave di firma: --firma-p12 FILE oppure --firma-pkcs11 MODULO."_s);
    if (o.Richiesta() && o.FilePin.isEmpty())
        throw EErrore(u"Indicare con --pin-file il file che contiene il PIN o la password: per sicurezza non "
                      u"si accettano sulla riga di comando."_s);
    if (!o.Richiesta() && !o.FilePin.isEmpty())
        throw EErrore(u"--pin-file serve solo con --firma-p12 o --firma-pkcs11."_s);
}

std::unique_ptr<TFirmatario> ApriFirmatario(const TOpzioniFirmaCli& o)
{
    TSegreto segreto = TSegreto::DaFile(o.FilePin);
    if (!o.P12.isEmpty())
        return TFirmatario::DaPkcs12(o.P12, segreto);
    // Reached only without a P12 path. The certificate last used, from the saved settings, goes
    // along with the module and the secret.
    return TFirmatario::DaPkcs11(o.Modulo, segreto, TImpostazioniFirma::Leggi().UltimoCertificato);
}
