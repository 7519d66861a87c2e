// The standards wizard of the declaration page and the material list read
// from a file.
#include "editor/UFrameAttesta.h"

#include "app/UMessaggi.h"
#include "editor/TDataSource.h"
#include "editor/UAnteprimaMateriali.h"
#include "editor/UFrameAttestaAnnulla.h"
#include "editor/UPaginaConformita.h"
#include "model/UDati.h"
#include "model/TTabella.h"
#include "model/UListaMateriali.h"
#include "wizard/UWizardNorme.h"

using namespace Qt::StringLiterals;

void TFrameAttesta::AdvToolButton1Click()
{
    if (!Dati())
        return;
    // Tested in this order, the last checked box wins.
    const auto& c = PageDichiarazioneDiConformita->ui;
    QString uso;
    if (c.cbIndustriale->isChecked())
        uso = u"INDUSTRIALE"_s;
    if (c.cbCivile->isChecked())
        uso = u"CIVILE"_s;
    if (c.cbCommercio->isChecked())
        uso = u"COMMERCIO"_s;
    if (c.cbAltriUsi->isChecked())
        uso = u"ALTRI USI"_s;
    if (uso.isEmpty()) {
        MostraMessaggio(u"Selezionare almeno un uso dell'impianto."_s, this);
        return;
    }
    TFWizardNorme wizard(this);
    Dati()->AssicuraCataloghi();
    wizard.SetCatalogo(&Dati()->Norme);
    wizard.Uso = uso;
    if (wizard.exec() != QDialog::Accepted)
        return;
    ApriInModifica(DSAttesta);
    TCampo norme = Dati()->TAttesta.FieldByName(u"DescrNorme"_s);
    if (!norme.AsString().trimmed().isEmpty() &&
        DomandaConferma(u"Vuoi sostituire le norme dell'impianto?"_s, TRisposta::No, this) == TRisposta::Si)
        norme.SetAsString(wizard.Norme);
    else
        norme.SetAsString(AccodaNorme(norme.AsString(), wizard.Norme));
    // Standards written are standards followed: the box that declares them.
    if (!norme.AsString().trimmed().isEmpty())
        Dati()->TAttesta.FieldByName(u"Norme"_s).SetAsBoolean(true);
}

void TFrameAttesta::ImportaMaterialiExecute()
{
    if (!Dati())
        return;
    TImpostazioniDialogo dialogo;
    dialogo.Titolo = u"Importa materiali"_s;
    dialogo.Filtro = u"Liste di materiali (CSV, Excel 97-2003)|*.CSV;*.XLS;*.TXT|Tutti i Files|*.*"_s;
    const QString percorso = Scegli(dialogo);
    if (percorso.isEmpty())
        return;
    TTabella& elenco = Dati()->TArticoliNota;
    // A row being typed in the grid is part of the list the import adds to.
    elenco.CheckBrowseMode();
    Dati()->AssicuraCataloghi();
    TFAnteprimaMateriali anteprima(LeggiListaMateriali(percorso), Dati()->Generi, elenco.RecordCount(), this);
    if (anteprima.exec() != QDialog::Accepted)
        return;
    const int n = anteprima.Articoli().RecordCount();
    const int presenti = elenco.RecordCount();
    const bool sostituisci = anteprima.Sostituisci() && presenti > 0;
    auto articoli = [](int k) { return k == 1 ? u"1 articolo"_s : u"%1 articoli"_s.arg(k); };
    const QString domanda =
        sostituisci ? u"Sostituire %1 dell'elenco dei materiali con %2 letti dal file?"_s.arg(
                          presenti == 1 ? u"l'articolo"_s : u"i %1 articoli"_s.arg(presenti),
                          n == 1 ? u"l'articolo"_s : u"i %1 articoli"_s.arg(n))
                    : u"Aggiungere %1 all'elenco dei materiali?"_s.arg(articoli(n));
    if (DomandaConferma(domanda + u"\nSi può tornare indietro con \"Annulla importazione\" (Ctrl+Z)."_s,
                        TRisposta::Si, this, u"Importa materiali"_s) != TRisposta::Si)
        return;
    // The import is one step: the list as it was comes back whole with
    // Ctrl+Z; the deletion before it can no longer be put back.
    DimenticaEliminazione();
    auto* annulla = findChild<TAnnullaImportazione*>(u"AnnullaImportazione"_s);
    annulla->Ricorda(elenco);
    AggiungiArticoli(*Dati(), anteprima.Articoli(), sostituisci);
    annulla->Segui();
}
