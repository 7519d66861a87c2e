/*
 * Turns the outcome of opening a document into an exit status, under one policy for all the
 * callers. It works through two process-wide flags: main sets the force flag before the command
 * runs, RegolaApertura reads it and records that a partial document was used, and StatoFinale
 * applies that record to the command's status. The record is never cleared, which suits a process
 * that runs one command.
 */
#include "cli/UDocumentoParziale.h"

#include "cli/UComandi.h"
#include "docfile/IAvanzamento.h"
#include "model/UDati.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

bool g_forza = false;
bool g_parziale = false;

class TRaccolta : public IMessaggiDocumento
{
public:
    void Messaggio(const QString& testo) override { elenco << testo; }
    QStringList elenco;
};

// The phrase carries its article because it fills %2 in the middle of a sentence.
QString Risultato(TUsoDocumento uso)
{
    switch (uso) {
    case TUsoDocumento::Salva:
        return u"il documento salvato"_s;
    case TUsoDocumento::Esporta:
        return u"la pratica esportata"_s;
    case TUsoDocumento::Firma:
        return u"il file firmato"_s;
    case TUsoDocumento::Stampa:
        break;
    }
    return u"la stampa"_s;
}

} // namespace

bool AccettaForza(const QString& comando)
{
    // For other commands main leaves --forza among the arguments; print, for one, then refuses it
    // as an unknown option.
    static const QStringList comandi = {u"allega"_s, u"esporta"_s, u"firma"_s, u"importa"_s, u"resave"_s};
    return comandi.contains(comando);
}

void ImpostaForza(bool forza)
{
    g_forza = forza;
}

int RegolaApertura(TDocumento::TEsito esito, const QString& documento, TUsoDocumento uso)
{
    if (esito == TDocumento::TEsito::NonValido)
        return 2;
    if (esito == TDocumento::TEsito::Caricato)
        return 0;
    const QString nome = QDir::toNativeSeparators(documento);
    // Stopping here leaves g_parziale false, and StatoFinale passes the 4 through unchanged.
    if (uso != TUsoDocumento::Stampa && !g_forza) {
        ScriviErr(u"Il documento \"%1\" è stato aperto solo in parte: %2 non conterrebbe i dati che non è stato "
                  u"possibile leggere. Nulla è stato scritto (--forza per procedere comunque).\n"_s.arg(
                      nome, Risultato(uso)));
        return 4;
    }
    g_parziale = true;
    ScriviErr(u"Attenzione: il documento \"%1\" è stato aperto solo in parte: %2 non contiene i dati che non è "
              u"stato possibile leggere.\n"_s.arg(nome, Risultato(uso)));
    return 0;
}

int RegolaFileDaFirmare(const QString& file)
{
    // suffix() is the part after the last dot: "atto.dtp" is opened and checked, "atto.DTP.p7m" is
    // not.
    if (QFileInfo(file).suffix().compare(u"DTP"_s, Qt::CaseInsensitive) != 0)
        return 0;
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    TDocumento doc(opzioni);
    doc.Dati().SetDefaultSoloLettura(true);
    TRaccolta messaggi;
    doc.Messaggi = &messaggi;
    const TDocumento::TEsito esito = doc.Apri(file);
    // Messages are held back until the outcome is known: they are shown only for a partial
    // document, since an unreadable one is no error when signing.
    doc.Messaggi = nullptr;
    // A file that is no document at all is still signed as it is: the
    // signature is of bytes, whatever they hold.
    if (esito != TDocumento::TEsito::CaricatoInParte)
        return 0;
    for (const QString& m : std::as_const(messaggi.elenco))
        ScriviErr(m + u"\n"_s);
    return RegolaApertura(esito, file, TUsoDocumento::Firma);
}

int StatoFinale(int stato)
{
    // Only success is lowered: 0 becomes 1 after a partial document, while 2 or 4 stay.
    return stato == 0 && g_parziale ? 1 : stato;
}
