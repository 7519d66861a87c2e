// attesta-cli subcommands on document files: new, dump, check, resave.
// None of them touches the installer defaults file or the catalog caches:
// the data module is created without catalogs and with the defaults read-only.
#include "cli/UComandi.h"
#include "cli/UDocumentoParziale.h"
#include "cli/UJsonDump.h"
#include "docfile/IAvanzamento.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "model/UDefaultInstallatore.h"
#include "model/UIntestazioneDitta.h"
#include "platform/EErrore.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QFile>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The messages of an open in order; the error of a file that is no
// document is also kept apart, for standard error.
class TRaccoltaMessaggi : public IMessaggiDocumento
{
public:
    void Messaggio(const QString& testo) override { elenco.append(testo); }
    void Errore(const QString& testo) override
    {
        elenco.append(testo);
        errore = testo;
    }
    QStringList elenco;
    QString errore;
};

// A document as the subcommands use one: no catalogs, the defaults
// read-only.
std::unique_ptr<TDocumento> NuovoDocumento()
{
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    auto doc = std::make_unique<TDocumento>(std::move(opzioni));
    doc->Dati().SetDefaultSoloLettura(true);
    doc->SetModificato(false);
    return doc;
}

int Uso(const QString& uso)
{
    ScriviErr(u"Uso: attesta-cli %1\n"_s.arg(uso));
    return 2;
}

int StatoApertura(TDocumento::TEsito esito)
{
    switch (esito) {
    case TDocumento::TEsito::Caricato: return 0;
    case TDocumento::TEsito::CaricatoInParte: return 1;
    case TDocumento::TEsito::NonValido: break;
    }
    return 2;
}

int Salva(TDocumento& doc, const QString& percorso)
{
    try {
        doc.Salva(percorso, true);
        return 0;
    } catch (const std::exception& e) {
        ScriviErr(QString::fromUtf8(e.what()) + u"\n"_s);
        return 3;
    }
}

int Nuovo(const QStringList& a)
{
    if (a.size() != 1)
        return Uso(u"new FILE"_s);
    auto doc = NuovoDocumento();
    doc->CaricaLogoPredefinito();
    DefaultInstallatore::IntestazioneInFrontespizio(doc->Dati().PercorsoDefault(), doc->Dati().TFrontespizio);
    return Salva(*doc, a[0]);
}

// A document opened the way the subcommands read one, the open's messages
// collected.
struct TDocumentoAperto
{
    explicit TDocumentoAperto(const QString& percorso) : doc(NuovoDocumento())
    {
        doc->Messaggi = &messaggi;
        esito = doc->Apri(percorso);
        doc->Messaggi = nullptr;
    }
    std::unique_ptr<TDocumento> doc;
    TRaccoltaMessaggi messaggi;
    TDocumento::TEsito esito;
};

int Dump(const QStringList& a)
{
    if (a.size() != 1)
        return Uso(u"dump FILE"_s);
    TDocumentoAperto d(a[0]);
    ScriviOut(QString::fromUtf8(DocumentoInJson(a[0], d.messaggi.elenco, d.doc->Tabelle())));
    if (!d.messaggi.errore.isEmpty())
        ScriviErr(d.messaggi.errore + u"\n"_s);
    return d.esito == TDocumento::TEsito::NonValido ? 2 : 0;
}

int Controlla(const QStringList& a)
{
    if (a.size() != 1)
        return Uso(u"check FILE"_s);
    TDocumentoAperto d(a[0]);
    // The tables that did not load are the check's findings; a file that is
    // no document is an error.
    if (!d.messaggi.errore.isEmpty())
        ScriviErr(d.messaggi.errore + u"\n"_s);
    else
        for (const QString& m : d.messaggi.elenco)
            ScriviOut(m + u"\n"_s);
    return StatoApertura(d.esito);
}

int Risalva(const QStringList& a)
{
    if (a.size() != 2)
        return Uso(u"resave IN OUT [--forza]"_s);
    TDocumentoAperto d(a[0]);
    for (const QString& m : d.messaggi.elenco)
        ScriviErr(m + u"\n"_s);
    if (const int stato = RegolaApertura(d.esito, a[0], TUsoDocumento::Salva))
        return stato;
    return Salva(*d.doc, a[1]);
}

TRegistraComando regNew(u"new"_s, {u"new FILE"_s, u"scrive un documento nuovo e vuoto, come lo salva il programma"_s,
                                    Nuovo});
TRegistraComando regDump(u"dump"_s, {u"dump FILE"_s,
                                      u"stampa il documento in JSON con i messaggi dell'apertura (uscita 2 se il "
                                      u"file non è un documento leggibile)"_s,
                                      Dump});
TRegistraComando regCheck(u"check"_s, {u"check FILE"_s,
                                        u"controlla che ogni tabella si carichi: uscita 0 se tutte, 1 se alcune non "
                                        u"si caricano (con i messaggi), 2 se il file non è leggibile"_s,
                                        Controlla});
TRegistraComando regResave(u"resave"_s, {u"resave IN OUT"_s,
                                          u"apre IN e lo salva in OUT (uscita 2 se IN non è leggibile, 3 se OUT non "
                                          u"si può scrivere; se alcune tabelle non si caricano non scrive nulla ed "
                                          u"esce con 4, con --forza scrive ed esce con 1)"_s,
                                          Risalva});

} // namespace
