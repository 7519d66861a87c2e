// attesta-cli table-text FILE: one table text, as the host program sends it.
#include "cli/UComandi.h"
#include "cli/UJsonDump.h"
#include "model/TTabella.h"
#include "model/UCSVFormat.h"
#include "platform/EErrore.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

int TestoTabella(const QStringList& argomenti)
{
    if (argomenti.size() != 1) {
        ScriviErr(u"Uso: attesta-cli table-text FILE\n"_s);
        return 2;
    }
    const QString file = argomenti.first();
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        ScriviErr(u"Impossibile leggere il file \"%1\": %2.\n"_s.arg(file, f.errorString()));
        return 1;
    }
    QByteArray testo = f.readAll();
    // As in a reply, the text ends at the first zero byte.
    if (const qsizetype zero = testo.indexOf('\0'); zero >= 0)
        testo.truncate(zero);

    TTabella tabella(QFileInfo(file).completeBaseName());
    QStringList messaggi;
    QList<TTabella*> tabelle;
    int esito = 0;
    try {
        ConvertCSVToDataSet(testo, tabella, true, &messaggi);
        tabelle << &tabella;
    } catch (const EErroreLimite& e) {
        // Beyond the bounds nothing is printed: the reply would be refused.
        ScriviErr(e.Messaggio() + u"\n"_s);
        return 2;
    } catch (const EErrore& e) {
        messaggi << e.Messaggio();
        esito = 1;
    }
    ScriviOut(QString::fromUtf8(DocumentoInJson(file, messaggi, tabelle)));
    return esito;
}

TRegistraComando reg(u"table-text"_s,
                     {u"table-text FILE"_s,
                      u"legge un testo di tabella (come lo manda Quarvo) e lo stampa in JSON (uscita 1 se non "
                      u"si può leggere; 2 oltre i limiti di 1000 campi e 100000 righe, senza stampare nulla)"_s,
                      TestoTabella});

} // namespace
