// attesta-cli esporta: the export of a document for the portals, one PDF/A
// file per document of the paperwork, optionally signed.
#include "cli/UComandi.h"
#include "cli/UDocumentoParziale.h"
#include "cli/UFirmaCli.h"
#include "docfile/IAvanzamento.h"
#include "docfile/TDocumento.h"
#include "firma/TFirmatario.h"
#include "model/UDati.h"
#include "platform/EErrore.h"
#include "print/UEsportaPratica.h"
#include "print/UStampa.h"

using namespace Qt::StringLiterals;

namespace {

const QString kUso =
    u"esporta FILE.DTP --cartella DIR [--copia NOME] [--firma-p12 FILE | --firma-pkcs11 MODULO] "
    u"[--pin-file FILE]"_s;

class TMessaggiCli : public IMessaggiDocumento
{
public:
    // Messages go to standard error, which leaves standard output to the list of exported files.
    void Messaggio(const QString& testo) override { ScriviErr(testo + u"\n"_s); }
};

// Compares without regard to case or extra spaces and returns the name as DestinatariCopie spells
// it, so later code meets one spelling only. A blank name gives an empty string and not an error;
// an unknown one throws, with the possible names in the message.
QString Destinatario(const QString& nome)
{
    if (nome.simplified().isEmpty())
        return {};
    for (const QString& d : DestinatariCopie())
        if (d.compare(nome.simplified(), Qt::CaseInsensitive) == 0)
            return d;
    // Both values go into one arg call, which fills the two places at once: a "%2" typed inside
    // the name is not replaced in turn.
    throw EErrore(u"Destinatario sconosciuto: \"%1\". Destinatari possibili: %2."_s.arg(
        nome, DestinatariCopie().join(u", "_s)));
}

// Errors fall into two groups: those in the arguments print the usage and return 2, those met
// while opening the key or exporting return 1. A document that RegolaApertura turns down ends with
// the code it gives.
int Esporta(const QStringList& argomenti)
{
    QString documento;
    TOpzioniEsportazione esportazione;
    TOpzioniFirmaCli firma;
    try {
        // A copy that is used up from the front: each turn takes one argument, and an option also
        // takes its value, until none is left.
        QStringList resto = argomenti;
        while (!resto.isEmpty()) {
            const QString arg = resto.takeFirst();
            // Signing options are tried first; true means that arg was one of them and has been
            // dealt with.
            if (LeggiOpzioneFirma(resto, arg, firma))
                continue;
            if (arg == u"--cartella"_s || arg == u"--copia"_s) {
                if (resto.isEmpty())
                    throw EErrore(u"Manca il valore dell'opzione %1."_s.arg(arg));
                const QString valore = resto.takeFirst();
                if (arg == u"--cartella"_s)
                    esportazione.Cartella = valore;
                else
                    esportazione.Copia = Destinatario(valore);
            } else if (arg.startsWith(u'-') || !documento.isEmpty()) {
                throw EErrore(u"Argomento non previsto: %1"_s.arg(arg));
            } else {
                documento = arg;
            }
        }
        // Checked after the loop because the document and --cartella may come in either order.
        if (documento.isEmpty() || esportazione.Cartella.isEmpty())
            throw EErrore(u"Indicare il documento e la cartella (--cartella)."_s);
        // Signing is optional here, hence false where the firma command passes true.
        ControllaOpzioniFirma(firma, false);
    } catch (const EErrore& e) {
        ScriviErr(e.Messaggio() + u"\nUso: attesta-cli "_s + kUso + u"\n"_s);
        return 2;
    }

    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false; // the export reads no catalog
    TDocumento file(opzioni);
    TDati& dati = file.Dati();
    dati.SetDefaultSoloLettura(true);
    TMessaggiCli messaggi;
    file.Messaggi = &messaggi;
    // Asked for an export and not for a save, so the rule for a partly loaded document is the one
    // for Esporta.
    if (const int stato = RegolaApertura(file.Apri(documento), documento, TUsoDocumento::Esporta))
        return stato;

    try {
        // The key first: a wrong PIN stops the export before any work.
        std::unique_ptr<TFirmatario> firmatario;
        // With no key asked for, esportazione.Firma is left as it was and firmatario stays null.
        if (firma.Richiesta()) {
            firmatario = ApriFirmatario(firma);
            // The lambda holds firmatario by reference; it is declared outside this if so that it
            // is still alive when EsportaPratica signs.
            esportazione.Firma = [&](const QByteArray& contenuto) { return firmatario->Firma(contenuto); };
        }
        const TEsitoEsportazione esito =
            EsportaPratica(dati, esportazione, [](const QString& testo) { ScriviErr(testo + u"\n"_s); });
        // Warnings go to standard error and leave the exit code at 0.
        for (const QString& avviso : esito.Avvisi)
            ScriviErr(u"Attenzione: "_s + avviso + u"\n"_s);
        // One line for each file, with tabs between name, pages and SHA-256, so a script can split
        // it; the index follows on a line of its own with the name alone.
        for (const TFileEsportato& f : esito.File)
            ScriviOut(u"%1\t%2\t%3\n"_s.arg(f.Nome).arg(f.Pagine).arg(f.Sha256));
        ScriviOut(kNomeIndice + u"\n"_s);
    } catch (const EErrore& e) {
        ScriviErr(e.Messaggio() + u"\n"_s);
        return 1;
    }
    return 0;
}

TRegistraComando
    reg(u"esporta"_s,
        {kUso,
         u"esporta la pratica per i portali (SUAP, Camera di commercio): un file PDF/A per ogni "
         u"documento, i file collegati e indice.txt con le impronte SHA-256; con una chiave di firma "
         u"ogni file è firmato in formato CAdES (.p7m). Copia predefinita: SUAP"_s,
         Esporta});

} // namespace
