/*
 * Builds a new document from an old one by way of a snapshot: the source's values are copied out,
 * the copy is changed, and a document is made from it.
 */
#include "archivio/UNuovaDaQuesta.h"

#include "docfile/TDocumento.h"
#include "docfile/UCopiaDocumento.h"

using namespace Qt::StringLiterals;

namespace {

enum { kFrontespizio, kAttesta, kRispondenza, kMateriale, kArticoli, kRelazione, kQuadri, kLink };

// Sets the field in every row of the table; an unknown field, or a row too short to hold it, is
// left alone.
void Imposta(TIstantaneaDocumento::TTabellaFoto& t, const QString& campo, const QVariant& valore)
{
    const int i = int(t.Campi.indexOf(campo));
    if (i < 0)
        return;
    for (QVariantList& riga : t.Righe)
        if (i < riga.size())
            riga[i] = valore;
}

} // namespace

TIstantaneaDocumento IstantaneaNuovaDaQuesta(const TIstantaneaDocumento& origine, const QDate& oggi)
{
    TIstantaneaDocumento nuova = origine;
    nuova.NomeFile = TDocumento::SenzaNome;
    auto& t = nuova.Tabelle;
    // The positions below reach up to kLink, so a snapshot with fewer than eight tables comes back
    // with only its name changed.
    if (t.size() <= kLink)
        return nuova;
    Imposta(t[kFrontespizio], u"Riferimento"_s, QVariant());
    for (int d : {kAttesta, kRispondenza}) {
        Imposta(t[d], u"Data"_s, oggi);
        Imposta(t[d], u"Responsabile"_s, QVariant());
        Imposta(t[d], u"Dichiarante"_s, QVariant());
    }
    Imposta(t[kQuadri], u"Data"_s, oggi);
    t[kLink].Righe.clear();
    return nuova;
}

std::unique_ptr<TDocumento> NuovaDaQuesta(TDocumento& origine, const QDate& oggi)
{
    auto doc = DocumentoDaIstantanea(IstantaneaNuovaDaQuesta(FotografaDocumento(origine), oggi));
    doc->SetNomeFile(TDocumento::SenzaNome);
    doc->SetModificato(true);
    return doc;
}
