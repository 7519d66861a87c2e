// attesta-cli firma: signs one file into an attached CAdES signature (.p7m).
#include "cli/UComandi.h"
#include "cli/UDocumentoParziale.h"
#include "cli/UFirmaCli.h"
#include "firma/TFirmatario.h"
#include "platform/EErrore.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString kUso = u"firma FILE (--firma-p12 FILE | --firma-pkcs11 MODULO) --pin-file FILE [-o OUT]"_s;

// Wrong arguments or an output equal to the input give 2, a failure of the key or of the signing
// gives 1, and RegolaFileDaFirmare can end the command with its own code.
int Firma(const QStringList& argomenti)
{
    QString file, uscita;
    TOpzioniFirmaCli opzioni;
    try {
        // Arguments are taken from the front of this copy, so options and the file may come in any
        // order.
        QStringList resto = argomenti;
        while (!resto.isEmpty()) {
            const QString arg = resto.takeFirst();
            if (LeggiOpzioneFirma(resto, arg, opzioni))
                continue;
            if (arg == u"-o"_s) {
                if (resto.isEmpty())
                    throw EErrore(u"Manca il valore dell'opzione -o."_s);
                uscita = resto.takeFirst();
            } else if (arg.startsWith(u'-') || !file.isEmpty()) {
                throw EErrore(u"Argomento non previsto: %1"_s.arg(arg));
            } else {
                file = arg;
            }
        }
        if (file.isEmpty())
            throw EErrore(u"Indicare il file da firmare."_s);
        // True because this command has nothing to do without a key, unlike the export, where
        // signing is optional.
        ControllaOpzioniFirma(opzioni, true);
    } catch (const EErrore& e) {
        ScriviErr(e.Messaggio() + u"\nUso: attesta-cli "_s + kUso + u"\n"_s);
        return 2;
    }
    // The suffix is added after the old extension: "relazione.pdf" becomes "relazione.pdf.p7m".
    if (uscita.isEmpty())
        uscita = file + u".p7m"_s;
    // Done once the default name is in place, so that it covers both cases. Absolute paths let a
    // relative and a full name of the same file match.
    if (QFileInfo(uscita).absoluteFilePath() == QFileInfo(file).absoluteFilePath()) {
        ScriviErr(
            u"Il file firmato non può sostituire quello da firmare: indicare un altro nome con -o.\n"_s);
        return 2;
    }
    if (const int stato = RegolaFileDaFirmare(file))
        return stato;
    try {
        // The key is opened only after the paths and the file have passed their checks, so a call
        // that would be refused anyway does not use the PIN.
        const std::unique_ptr<TFirmatario> firmatario = ApriFirmatario(opzioni);
        firmatario->FirmaFile(file, uscita);
        // Reached only if FirmaFile did not throw, so this line on standard output means that the
        // signing succeeded.
        ScriviOut(u"%1 firmato da %2\n"_s.arg(uscita, firmatario->Certificato().Titolare));
    } catch (const EErrore& e) {
        ScriviErr(e.Messaggio() + u"\n"_s);
        return 1;
    }
    return 0;
}

TRegistraComando reg(u"firma"_s,
                     {kUso,
                      u"firma il file in formato CAdES (.p7m) con il certificato di un file PKCS#12 o "
                      u"di una smart card; il PIN o la password si leggono dal file di --pin-file"_s,
                      Firma});

} // namespace
