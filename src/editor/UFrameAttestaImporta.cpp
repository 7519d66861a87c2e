// The standards wizard of the declaration page and the material list read
// from a file.
#include "editor/UFrameAttesta.h"

#include "app/UMessaggi.h"
#include "editor/TDataSource.h"
#include "editor/UAnteprimaMateriali.h"
#include "editor/UPaginaConformita.h"
#include "model/UDati.h"
#include "model/UImportaOspite.h"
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
        norme.SetAsString(norme.AsString() + wizard.Norme);
    m_modificheUtente = true;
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
    TTabella articoli(u"ListaMateriali"_s);
    const TListaMateriali lista = LeggiListaMateriali(percorso, articoli);
    TFAnteprimaMateriali anteprima(percorso, lista, articoli, this);
    if (anteprima.exec() != QDialog::Accepted)
        return;
    if (DomandaConferma(u"La seguente procedura cancellerà tutte le modifiche apportate a questa pagina.\n"
                        u"Vuoi veramente risincronizzare?"_s,
                        TRisposta::No, this) != TRisposta::Si)
        return;
    ImportaMateriali(*Dati(), articoli);
}
