// attesta-cli verifica: the document checks of "Controlla", as JSON.
// Opens the document as the inspection commands do: no catalogs, the
// installer defaults read-only, nothing written.
#include "cli/UComandi.h"
#include "docfile/IAvanzamento.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "verifica/UVerifica.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

class TMessaggiApertura : public IMessaggiDocumento
{
public:
    void Messaggio(const QString& testo) override { elenco.append(testo); }
    QStringList elenco;
};

QByteArray Stringa(const QString& s)
{
    const QByteArray a = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return a.mid(1, a.size() - 2);
}

// Keys in the documented order, as the other commands write them.
// A problem of the printed copy adds the page it prints on.
QByteArray Problema(const QString& tabella, const QString& campo, const QString& pagina, TGravita gravita,
                    const QString& messaggio, int paginaStampa = 0)
{
    return "{\"tabella\": " + Stringa(tabella) + ", \"campo\": " + Stringa(campo) +
           ", \"pagina\": " + Stringa(pagina) + ", \"gravita\": " + Stringa(NomeGravita(gravita)) +
           ", \"messaggio\": " + Stringa(messaggio) +
           (paginaStampa > 0 ? ", \"pagina_stampa\": " + QByteArray::number(paginaStampa) : QByteArray()) + "}";
}

int Verifica(const QStringList& a)
{
    if (a.size() != 1) {
        ScriviErr(u"Uso: attesta-cli verifica FILE\n"_s);
        return 3;
    }
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    TDocumento doc(opzioni);
    TDati& dati = doc.Dati();
    dati.SetDefaultSoloLettura(true);
    TMessaggiApertura messaggi;
    doc.Messaggi = &messaggi;
    if (doc.Apri(a[0]) == TDocumento::TEsito::NonValido) {
        for (const QString& m : messaggi.elenco)
            ScriviErr(m + u"\n"_s);
        return 3;
    }

    TElencoProvince province;
    province.Carica(TElencoProvince::PercorsoPredefinito());
    QByteArrayList problemi;
    bool errori = false;
    // A table that did not load is a problem of the document itself.
    for (const QString& m : messaggi.elenco) {
        problemi.append(Problema({}, {}, {}, TGravita::Errore, m));
        errori = true;
    }
    for (const TProblema& p : TVerificaDocumento(province).Verifica(dati)) {
        problemi.append(Problema(p.Tabella, p.Campo, TitoloPagina(p.Pagina), p.Gravita, p.Messaggio, p.PaginaStampa));
        errori = errori || p.Gravita == TGravita::Errore;
    }
    QByteArray out = "{\"file\": " + Stringa(a[0]) + ",\n\"problemi\": [";
    if (!problemi.isEmpty())
        out += "\n  " + problemi.join(",\n  ") + "\n";
    out += "]}\n";
    ScriviOut(QString::fromUtf8(out));
    return errori ? 2 : problemi.isEmpty() ? 0 : 1;
}

TRegistraComando
    regVerifica(u"verifica"_s,
                {u"verifica FILE"_s,
                 u"controlla i dati del documento e stampa i problemi in JSON: uscita 0 se non ce "
                 u"ne sono, 1 se solo avvisi, 2 se c'è un errore, 3 se il file non è un documento "
                 u"leggibile; non scrive nulla"_s,
                 Verifica});

} // namespace
