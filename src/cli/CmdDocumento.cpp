// attesta-cli subcommands on document files: new, dump, check, resave.
// None of them touches the installer defaults file or the catalog caches:
// the data module is created without catalogs and with the defaults read-only.
#include "cli/UComandi.h"
#include "cli/UJsonDump.h"
#include "docfile/IAvanzamento.h"
#include "docfile/UFileDocumento.h"
#include "model/UDati.h"
#include "model/UDefaultInstallatore.h"
#include "platform/EErrore.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QFile>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

class TRaccoltaMessaggi : public IMessaggiDocumento
{
public:
    void Messaggio(const QString& testo) override { elenco.append(testo); }
    QStringList elenco;
};

std::unique_ptr<TDati> NuovoModulo()
{
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    auto dati = std::make_unique<TDati>(opzioni);
    dati->SetDefaultSoloLettura(true);
    dati->SetModificato(false);
    return dati;
}

// The default logo of a new document, as the document frame loads it: the
// picture of the program folder and its fit option from the defaults file.
void CaricaLogoPredefinito(TDati& dati)
{
    const QDir cartella(CartellaProgramma());
    QFile logo(cartella.filePath(u"Logo_QuarvoAttesta.bmp"_s));
    if (!logo.exists())
        return;
    TTabella& t = dati.TFrontespizio;
    try {
        if (!t.Modificabile())
            t.Edit();
        const QString ini = cartella.filePath(DefaultInstallatore::NomeFile.toString());
        t.FieldByName(u"Adatta"_s).SetAsBoolean(DefaultInstallatore::LeggiAdattaLogo(ini));
        if (!logo.open(QIODevice::ReadOnly))
            throw EErrore(logo.errorString());
        t.FieldByName(u"Logo"_s).SetAsBytes(logo.readAll());
    } catch (const std::exception&) {
        if (!t.Modificabile())
            t.Edit();
        t.FieldByName(u"Logo"_s).Clear();
    }
    dati.SetModificato(false);
}

int Uso(const QString& uso)
{
    ScriviErr(u"Uso: attesta-cli %1\n"_s.arg(uso));
    return 2;
}

int StatoApertura(TFileDocumento::TEsito esito)
{
    switch (esito) {
    case TFileDocumento::TEsito::Caricato: return 0;
    case TFileDocumento::TEsito::CaricatoInParte: return 1;
    case TFileDocumento::TEsito::NonValido: break;
    }
    return 2;
}

int Salva(TFileDocumento& doc, const QString& percorso)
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
    auto dati = NuovoModulo();
    CaricaLogoPredefinito(*dati);
    TFileDocumento doc(*dati);
    return Salva(doc, a[0]);
}

// A document opened the way the subcommands read one: no catalogs, the
// defaults read-only, the open's messages collected.
struct TDocumentoAperto
{
    explicit TDocumentoAperto(const QString& percorso) : dati(NuovoModulo()), doc(*dati)
    {
        doc.Messaggi = &messaggi;
        esito = doc.Apri(percorso);
    }
    std::unique_ptr<TDati> dati;
    TFileDocumento doc;
    TRaccoltaMessaggi messaggi;
    TFileDocumento::TEsito esito;
};

int Dump(const QStringList& a)
{
    if (a.size() != 1)
        return Uso(u"dump FILE"_s);
    TDocumentoAperto d(a[0]);
    ScriviOut(QString::fromUtf8(DocumentoInJson(a[0], d.messaggi.elenco, d.doc.Tabelle())));
    return d.esito == TFileDocumento::TEsito::NonValido ? 2 : 0;
}

int Controlla(const QStringList& a)
{
    if (a.size() != 1)
        return Uso(u"check FILE"_s);
    TDocumentoAperto d(a[0]);
    for (const QString& m : d.messaggi.elenco)
        ScriviOut(m + u"\n"_s);
    return StatoApertura(d.esito);
}

int Risalva(const QStringList& a)
{
    if (a.size() != 2)
        return Uso(u"resave IN OUT"_s);
    TDocumentoAperto d(a[0]);
    for (const QString& m : d.messaggi.elenco)
        ScriviErr(m + u"\n"_s);
    if (d.esito == TFileDocumento::TEsito::NonValido)
        return 2;
    const int salvato = Salva(d.doc, a[1]);
    return salvato ? salvato : StatoApertura(d.esito);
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
                                          u"apre IN e lo salva in OUT (uscita 1 se alcune tabelle non si sono "
                                          u"caricate, 2 se IN non è leggibile, 3 se OUT non si può scrivere)"_s,
                                          Risalva});

} // namespace
