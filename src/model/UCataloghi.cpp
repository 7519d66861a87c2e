/*
 * Fills the three catalog tables, each by one of two routes: a binary cache if the file exists,
 * otherwise an import from workbooks that names the cache as its output. Norme and Generi take
 * their fields from their single workbook. Relazioni gets its fields in code, because six
 * workbooks go into the one table. Nothing here catches an exception, so a failed step ends the
 * whole sequence.
 */
#include "model/UCataloghi.h"

#include "model/TTabella.h"
#include "model/UBinFormat.h"
#include "model/UImportExcel.h"
#include "platform/UCartelle.h"

#include <QFile>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

QString Percorso(const QString& cartella, const QString& file)
{
    QString c = cartella;
    // Every trailing slash goes before one is added back: "C:/prog//" and "Norme.xls" give
    // "C:/prog/Norme.xls".
    while (c.endsWith(u'/'))
        c.chop(1);
    return c + u'/' + file;
}

void DefinisciRelazioni(TTabella& t)
{
    // A table that already has fields keeps them. It only gains the CID index when no index has
    // that name, in whatever case, and a CID field exists.
    if (t.FieldCount() > 0) {
        const auto& ix = t.IndexDefs();
        const bool ce = std::any_of(ix.begin(), ix.end(), [](const TDefIndice& d) {
            return d.Nome.compare(u"RelazioniIndex1"_s, Qt::CaseInsensitive) == 0;
        });
        if (!ce && t.FindFieldIndex(u"CID"_s) >= 0)
            t.AddIndex(u"RelazioniIndex1"_s, u"CID"_s);
        return;
    }
    t.AddField(u"Id"_s, TTipoCampo::AutoInc);
    for (const QString& nome : {u"Argomento"_s, u"Tipo"_s, u"Categoria"_s, u"Oggetto"_s, u"Specifica"_s, u"Temp"_s})
        t.AddField(nome, TTipoCampo::String, 255);
    t.AddField(u"Testo"_s, TTipoCampo::Memo);
    t.AddField(u"Titoli"_s, TTipoCampo::String, 20);
    t.AddField(u"CID"_s, TTipoCampo::String, 20);
    t.AddField(u"Codice"_s, TTipoCampo::String, 1024);
    t.AddField(u"Padre"_s, TTipoCampo::String, 1024);
    t.AddIndex(u"RelazioniIndex1"_s, u"CID"_s);
}

// A catalog built from the columns of its one workbook (Norme, Generi).
void CaricaSemplice(TTabella& t, const QString& cartella, const QString& nome)
{
    const QString bin = FileProgrammaDaLeggere(cartella, nome + u".bin"_s);
    if (QFile::exists(bin))
        CaricaTabellaBin(t, bin);
    else
        ImportFromExcel(Percorso(cartella, nome + u".xls"_s), t, 1, false, true, 255, 1, false,
                        FileProgrammaDaScrivere(cartella, nome + u".bin"_s));
}

} // namespace

const QStringList& CartelleRelazioni()
{
    static const QStringList nomi = {
        u"Dichiarazione di rispondenza.xls"_s, u"Manutenzione.xls"_s,           u"Piano operativo sicurezza.xls"_s,
        u"Relazione tecnica.xls"_s,            u"Scadenziario verifiche.xls"_s, u"Verifiche idoneita.xls"_s};
    return nomi;
}

void CaricaCataloghi(TTabella& norme, TTabella& relazioni, TTabella& generi, const QString& cartellaProgramma)
{
    CaricaSemplice(norme, cartellaProgramma, u"Norme"_s);

    const QString bin = FileProgrammaDaLeggere(cartellaProgramma, u"Relazioni.bin"_s);
    // Existence is the only test: while the cache is there, a changed workbook is not read.
    if (QFile::exists(bin)) {
        CaricaTabellaBin(relazioni, bin);
    } else {
        DefinisciRelazioni(relazioni);
        relazioni.Open();
        // Current from the start, so that the cache stores it too.
        if (relazioni.IndexName().isEmpty() && relazioni.FindFieldIndex(u"CID"_s) >= 0)
            relazioni.SetIndexName(u"RelazioniIndex1"_s);
        const QStringList& cartelle = CartelleRelazioni();
        for (int i = 0; i < cartelle.size(); ++i) {
            // Only the last import, i = 5, receives the cache path; those before it pass an empty
            // one. An exception in an earlier workbook therefore leaves before the cache is named,
            // and no partial catalog is stored as if complete.
            const bool ultima = i == cartelle.size() - 1;
            ImportFromExcel(Percorso(cartellaProgramma, cartelle[i]), relazioni, 1, i > 0, false, 255, 1, true,
                            ultima ? FileProgrammaDaScrivere(cartellaProgramma, u"Relazioni.bin"_s) : QString());
        }
    }

    CaricaSemplice(generi, cartellaProgramma, u"Generi"_s);
}
