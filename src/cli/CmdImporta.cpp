// attesta-cli importa: what the host program Quarvo would send, or a
// material list from a file, applied to a document with the program's own
// import code, the result saved to another file. The installer defaults are
// read but not written, as by the other subcommands.
#include "cli/UComandi.h"
#include "cli/UDocumentoParziale.h"
#include "docfile/IAvanzamento.h"
#include "docfile/TDocumento.h"
#include "model/UBinFormat.h"
#include "model/UDati.h"
#include "model/UImportExcel.h"
#include "model/UImportaOspite.h"
#include "model/TTabella.h"
#include "model/UListaMateriali.h"
#include "platform/EErrore.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kUso =
    u"importa DOC --tipo frontespizio|materiali|dichiarazione (--testo FILE | --da FILE.csv|FILE.xls "
    u"[--sostituisci]) -o OUT"_s;

class TMessaggiErrore : public IMessaggiDocumento
{
public:
    void Messaggio(const QString& testo) override { ScriviErr(testo + u"\n"_s); }
};

// Generi as a new document loads it, without writing its cache: the
// companion leaves the program folder as it is.
void CaricaGeneri(TTabella& generi)
{
    const QDir cartella(CartellaProgramma());
    const QString bin = cartella.filePath(u"Generi.bin"_s);
    // The .bin is used whenever it exists, with no comparison of dates against the .xls, which is
    // read only when the .bin is absent.
    if (QFile::exists(bin))
        CaricaTabellaBin(generi, bin);
    else
        ImportFromExcel(cartella.filePath(u"Generi.xls"_s), generi, 1, false, true, 255, 1, false, QString());
}

// Throws if the file cannot be opened, so the caller never mistakes a missing file for an empty
// text.
QByteArray LeggiFile(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw EErrore(u"Impossibile leggere il file \"%1\": %2."_s.arg(percorso, f.errorString()));
    return f.readAll();
}

// Reads the arguments, opens DOC, changes it in memory and saves it as OUT. The import and the
// save have separate try blocks: a failed import returns 2 before OUT is touched, a failed save
// returns 3.
int Importa(const QStringList& a)
{
    QString doc, tipo, testo, da, out;
    bool sostituisci = false;
    for (int i = 0; i < a.size(); ++i) {
        const QString& x = a[i];
        if (x == u"--sostituisci"_s) {
            sostituisci = true;
            continue;
        }
        // Points at the variable that the option fills, or is null when x is not an option with a
        // value.
        QString* valore = x == u"--tipo"_s    ? &tipo
                          : x == u"--testo"_s ? &testo
                          : x == u"--da"_s    ? &da
                          : x == u"-o"_s      ? &out
                                              : nullptr;
        // An option at the end without its value, an unknown option or a second document reaches
        // the last branch, which empties doc and out and moves i past the end; the check after the
        // loop then prints the usage. An option given twice keeps the last value.
        if (valore && i + 1 < a.size())
            *valore = a[++i];
        else if (!valore && doc.isEmpty() && !x.startsWith(u'-'))
            doc = x;
        else
            doc.clear(), out.clear(), i = a.size();
    }
    const QStringList tipi = {u"frontespizio"_s, u"materiali"_s, u"dichiarazione"_s};
    // The place in the list plus one: frontespizio 1, materiali 2, dichiarazione 3, and 0 for an
    // unknown type because indexOf gives -1. The number is compared with TTipoOspite and passed to
    // ImportaRisposta, so the order of the list must follow that enumeration.
    const int kind = int(tipi.indexOf(tipo)) + 1;
    // The two isEmpty results are equal when both sources or neither were given, so exactly one of
    // --testo and --da is accepted. A list file goes only with materiali, and --sostituisci only
    // with a list file.
    if (doc.isEmpty() || out.isEmpty() || kind == 0 || testo.isEmpty() == da.isEmpty() ||
        (!da.isEmpty() && kind != int(TTipoOspite::Materiali)) || (sostituisci && da.isEmpty())) {
        ScriviErr(u"Uso: attesta-cli %1\n"_s.arg(kUso));
        return 2;
    }

    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    TDocumento file(opzioni);
    TDati* dati = &file.Dati();
    dati->SetDefaultSoloLettura(true);
    TMessaggiErrore messaggi;
    file.Messaggi = &messaggi;
    if (const int stato = RegolaApertura(file.Apri(doc), doc, TUsoDocumento::Salva))
        return stato;
    // Stays empty with --testo, which is how the end of the function knows that there is no
    // summary to print.
    QByteArray riepilogo;
    bool daScegliere = false;
    try {
        // The document was created without catalogs, so the one table that materials are matched
        // against is loaded here, before either source is read.
        if (kind == int(TTipoOspite::Materiali))
            CaricaGeneri(dati->Generi);
        if (!da.isEmpty()) {
            // As "Importa materiali...": every row added, none dropped.
            const TListaMateriali lista = LeggiListaMateriali(da);
            // The rows are prepared in this working table first and enter the document only with
            // AggiungiArticoli, so a list that cannot be read or prepared throws before the
            // document's materials change.
            TTabella articoli(u"Lista"_s);
            const TArticoliPreparati preparati = PreparaArticoli(lista, dati->Generi, articoli);
            const int aggiunti = AggiungiArticoli(*dati, articoli, sostituisci);
            QJsonArray righe;
            for (int n : preparati.daScegliere)
                righe.append(n);
            // Remembered for the exit code only: rows still to be chosen do not stop the import or
            // the save.
            daScegliere = !preparati.daScegliere.isEmpty();
            riepilogo = QJsonDocument(QJsonObject{
                                          {u"aggiunti"_s, aggiunti},
                                          {u"da_scegliere"_s, righe},
                                          {u"colonne"_s, QJsonObject{{u"riconosciute"_s,
                                                                      QJsonArray::fromStringList(lista.Riconosciute())},
                                                                     {u"ignorate"_s,
                                                                      QJsonArray::fromStringList(lista.Ignorate())}}},
                                      })
                            .toJson(QJsonDocument::Compact);
        } else {
            // What the import left out is reported on standard error; it does not change the exit
            // code.
            QStringList scartati;
            ImportaRisposta(*dati, quint64(kind), LeggiFile(testo), &scartati);
            for (const QString& s : scartati)
                ScriviErr(u"Non importato: %1\n"_s.arg(s));
        }
        // The host's cover stays in edit in the program; a file holds it posted.
        if (dati->TFrontespizio.Modificabile())
            dati->TFrontespizio.Post();
    } catch (const std::exception& e) {
        // Returning here skips the save, so OUT is left as it was.
        ScriviErr(QString::fromUtf8(e.what()) + u"\n"_s);
        return 2;
    }
    try {
        file.Salva(out, true);
    } catch (const std::exception& e) {
        ScriviErr(QString::fromUtf8(e.what()) + u"\n"_s);
        return 3;
    }
    // Printed after the save, so a summary on standard output means that OUT has been written.
    if (!riepilogo.isEmpty())
        ScriviOut(QString::fromUtf8(riepilogo) + u"\n"_s);
    // 1 also means that OUT was written, but that some rows listed under "da_scegliere" still need
    // a choice; with --testo the result is 0.
    return daScegliere ? 1 : 0;
}

TRegistraComando
    reg(u"importa"_s,
        {kUso,
         u"applica a DOC ciò che manderebbe Quarvo (--testo: un testo di tabella) o una lista di "
         u"materiali da un file (--da: aggiunge all'elenco ogni riga del file, --sostituisci per "
         u"rimpiazzarlo; stampa il riepilogo in JSON) e salva il risultato in OUT (uscita 1 se alcune "
         u"tipologie sono da scegliere; 2 se l'importazione non riesce, senza scrivere OUT; 3 se OUT non "
         u"si può scrivere)"_s,
         Importa});

} // namespace
