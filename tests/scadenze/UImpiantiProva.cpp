/*
 * Writes a generated document with the asked use and date, then, when report lines are wanted,
 * reopens it through TDocumento, appends them and saves it over the same path.
 */
#include "UImpiantiProva.h"

#include "docfile/TDocumento.h"
#include "model/UDati.h"

using namespace Qt::StringLiterals;

QString ScriviImpianto(const QString& cartella, const TImpiantoProva& i, int numero)
{
    TPratica p = PraticaNumero(numero);
    p.uso = i.uso;
    p.data = i.data;
    p.tipo = u"NuovoImpianto"_s;
    p.rispondenza = false;
    p.quadri = 0;
    // The generated lines go, so that the report holds the test's own words alone.
    p.righeRelazione.clear();
    p.articoli = {u"Interruttore magnetotermico differenziale 1P+N C16 30mA tipo A"_s};
    const QString percorso = cartella + u'/' + i.nome + u".DTP"_s;
    ScriviPratica(percorso, p);
    if (i.righe.isEmpty())
        return percorso;
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    TDocumento doc(std::move(opzioni));
    doc.Dati().SetDefaultSoloLettura(true);
    doc.Apri(percorso);
    TTabella& r = doc.Dati().TRelazione;
    int riga = 0;
    for (const auto& [gruppo, testo] : i.righe) {
        r.Append();
        r.FieldByName(u"Gruppo"_s).SetAsString(gruppo);
        // Numbers start at 1 and run on across the groups, so no two lines share one.
        r.FieldByName(u"NumeroRiga"_s).SetAsLargeInt(++riga);
        r.FieldByName(u"Tipo"_s).SetAsInteger(0);
        r.FieldByName(u"Testo"_s).SetAsString(testo);
        r.Post();
    }
    doc.Salva(percorso, false);
    return percorso;
}
