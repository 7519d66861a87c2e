/*
 * Keeps the user's signature settings in an ini file and picks the PKCS#11 module to use. Leggi
 * and Scrivi use the same keys of one section, and ModuloPkcs11Predefinito reads the file afresh
 * at each call, so a change counts as soon as it is written.
 */
#include "firma/UImpostazioniFirma.h"

#include "platform/TFileIni.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
const QString kSezione = u"Firma"_s;
}

QString TImpostazioniFirma::Percorso()
{
    return QDir(CartellaUtente()).filePath(u"Firma.ini"_s);
}

TImpostazioniFirma TImpostazioniFirma::Leggi()
{
    const TFileIni ini(Percorso());
    TImpostazioniFirma i;
    // The default is empty text for each key, so a missing entry reads as a choice not yet made.
    i.Metodo = ini.LeggiStringa(kSezione, u"Metodo"_s, {});
    i.ModuloPkcs11 = ini.LeggiStringa(kSezione, u"ModuloPKCS11"_s, {});
    i.UltimoCertificato = ini.LeggiStringa(kSezione, u"UltimoCertificato"_s, {});
    i.UltimoTitolare = ini.LeggiStringa(kSezione, u"UltimoTitolare"_s, {});
    i.FileCertificato = ini.LeggiStringa(kSezione, u"FileCertificato"_s, {});
    return i;
}

bool TImpostazioniFirma::Scrivi() const
{
    TFileIni ini(Percorso());
    return ini.ScriviStringa(kSezione, u"Metodo"_s, Metodo) &&
           ini.ScriviStringa(kSezione, u"ModuloPKCS11"_s, ModuloPkcs11) &&
           ini.ScriviStringa(kSezione, u"UltimoCertificato"_s, UltimoCertificato) &&
           ini.ScriviStringa(kSezione, u"UltimoTitolare"_s, UltimoTitolare) &&
           ini.ScriviStringa(kSezione, u"FileCertificato"_s, FileCertificato);
}

QString ModuloPkcs11Predefinito()
{
    const QString scelto = TImpostazioniFirma::Leggi().ModuloPkcs11;
    // A module set by the user wins without a check that its file exists; the usual places are
    // tried in order only when none is set.
    if (!scelto.isEmpty())
        return scelto;
    for (const QString& p :
         {u"/usr/lib/x86_64-linux-gnu/opensc-pkcs11.so"_s, u"/usr/lib/aarch64-linux-gnu/opensc-pkcs11.so"_s,
          u"/usr/lib/opensc-pkcs11.so"_s, u"/usr/lib/x86_64-linux-gnu/pkcs11/opensc-pkcs11.so"_s})
        if (QFileInfo::exists(p))
            return p;
    return {};
}
