// attesta-cli catalogs: the three catalogs as a new document loads them.
#include "cli/UComandi.h"
#include "cli/UJsonDump.h"
#include "model/TTabella.h"
#include "model/UCataloghi.h"
#include "platform/EErrore.h"
#include "platform/UCartelle.h"

using namespace Qt::StringLiterals;

namespace {

int Cataloghi(const QStringList& argomenti)
{
    if (!argomenti.isEmpty()) {
        ScriviErr(u"Uso: attesta-cli catalogs\n"_s);
        return 2;
    }
    const QString cartella = CartellaProgramma();
    TTabella norme(u"Norme"_s), relazioni(u"Relazioni"_s), generi(u"Generi"_s);
    QStringList messaggi;
    int esito = 0;
    try {
        CaricaCataloghi(norme, relazioni, generi, cartella);
    } catch (const EErrore& e) {
        // A new document shows the error and keeps what loaded before it.
        messaggi << e.Messaggio();
        esito = 1;
    }
    ScriviOut(QString::fromUtf8(DocumentoInJson(cartella, messaggi, {&norme, &relazioni, &generi})));
    return esito;
}

TRegistraComando reg(u"catalogs"_s,
                     {u"catalogs"_s,
                      u"carica i cataloghi Norme, Relazioni e Generi dalla cartella del programma (scrivendo le "
                      u"cache che mancano) e li stampa in JSON"_s,
                      Cataloghi});

} // namespace
