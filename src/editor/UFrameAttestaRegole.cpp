// Rules of the declaration pages and of the attached-document boxes.
#include "editor/UFrameAttesta.h"

#include "app/UMessaggi.h"
#include "editor/TDBCheckBox.h"
#include "editor/TDBMemo.h"
#include "editor/TDataSource.h"
#include "editor/TPager.h"
#include "editor/UPaginaFrontespizio.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UTabSemplificata.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"

#include <QTabBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Ticks on the cover decide which pages of the frame exist, show or can be entered, and what text
// goes into the cover record. AggiornaDocumentiAllegati is the centre: it settles the declaration
// of correspondence, rewrites the list of attached documents, opens or closes the report page of
// the clicked box and last refreshes the locked tabs. After a document is opened, the same helpers
// rebuild the pages from its stored flags instead of from a click. A report page is found again
// only by its object name, this prefix plus the name of its box.
const auto kPrefissoPagina = u"AdvPage_"_s;

// Report pages re-created at open take the group titles of the report lines.
const QString kTitoliRiapertura[8] = {
    u"Relazione tecnica"_s,
    u"Relazione di rispondenza"_s,
    u"Verifiche e prove funzionali di idoneità"_s,
    u"Scadenziario delle verifiche e prove funzionali"_s,
    u"Manutenzione del impianto"_s,
    u"Relazione di progetto"_s,
    u"Specifiche tecniche"_s,
    u"Piano Operativo di Sicurezza"_s,
};

QChar Gruppo(int tag)
{
    // Tag 1 gives 'A', tag 3 gives 'C' and tag 8 gives 'H'; callers pass only tags 1 to 8.
    return QChar(u'A' + tag - 1);
}
} // namespace

// --- exclusive groups of the declaration of conformity ---

void TFrameAttesta::Esclusivo(const QList<TDBCheckBox*>& gruppo, TDBCheckBox* cliccato)
{
    // The clicked box is cleared too if it is in the group and ticked, then set again below.
    // Clicking a ticked box therefore leaves it ticked: a choice is changed by clicking another
    // box, not taken away.
    for (TDBCheckBox* b : gruppo)
        if (b->isChecked())
            b->Imposta(false);
    cliccato->Imposta(true);
}

void TFrameAttesta::DBAdvOfficeCheckBox9Click(TDBCheckBox* sender)
{
    Esclusivo(GruppoTipoLavoro(), sender);
}

void TFrameAttesta::DBAdvOfficeCheckBox14Click(TDBCheckBox* sender)
{
    Esclusivo(GruppoUso(), sender);
}

void TFrameAttesta::DBAdvOfficeCheckBox7Click(TDBCheckBox* sender)
{
    auto& s = PageTipologieDeiMateriali->TabSemplificata->ui;
    // A null sender counts as unticked, so the label and memo are hidden.
    const bool visibile = sender && sender->isChecked();
    s.Label13->setVisible(visibile);
    s.mmDocumentazione->setVisible(visibile);
}

void TFrameAttesta::AdvOfficePager2Change(int pagina)
{
    if (!Dati())
        return;
    const bool semplificata =
        PageTipologieDeiMateriali->AdvOfficePager2->widget(pagina) == PageTipologieDeiMateriali->TabSemplificata;
    TTabella& m = Dati()->TMateriale;
    // An empty note reads as "Dettagliata": choosing that adds no record.
    const bool attuale = !m.IsEmpty() || m.Modificabile() ? m.FieldByName(u"Semplificata"_s).AsBoolean() : false;
    // A tab that already matches the record writes nothing, so showing the stored choice, as
    // DopoApertura does, does not put the note in edit.
    if (!m.Active() || attuale == semplificata)
        return;
    ApriInModifica(DSMateriale);
    m.FieldByName(u"Semplificata"_s).SetAsBoolean(semplificata);
}

// --- attached documents ---

bool TFrameAttesta::FlagFrontespizio(const QString& campo) const
{
    return Documento()->FlagFrontespizio(campo);
}

void TFrameAttesta::ImpostaPagineRispondenza()
{
    const bool perito = FlagFrontespizio(u"DichiarazioneDiRispondenzaPerito"_s);
    const bool ing = FlagFrontespizio(u"DichiarazioneDiRispondenzaIng"_s);
    // A page about to be hidden hands the focus back to the cover.
    const int attuale = AdvOfficePager1->currentIndex();
    // This must come before the tabs are hidden, while the current index still tells which page
    // the user is on.
    if ((attuale == PaginaRispondenzaPerito && !perito) || (attuale == PaginaRispondenzaIng && !ing))
        AdvOfficePager1->setCurrentIndex(PaginaFrontespizio);
    AdvOfficePager1->setTabVisible(PaginaRispondenzaPerito, perito);
    AdvOfficePager1->setTabVisible(PaginaRispondenzaIng, ing);
    // The record rules of the declaration of correspondence ask the document.
    Documento()->SetPagineRispondenza(perito, ing);
}

void TFrameAttesta::AggiornaDocumentiAllegati(QObject* sender)
{
    if (!Dati() || !sender)
        return;
    const auto caselle = CaselleAllegati();
    // A sender without the property reads as tag 0, the same as the first box; the test after the
    // list tells the two apart.
    const int tag = sender->property("tag").toInt();
    auto* box = qobject_cast<TDBCheckBox*>(sender);
    const bool spuntato = box && box->isChecked();
    TTabella& fr = Dati()->TFrontespizio;

    // 1. The two forms of the declaration of correspondence exclude each other;
    // choosing one starts a fresh record. The page is shown before the record
    // is appended, so that the record takes the defaults of its own form.
    if ((tag == 9 || tag == 10) && spuntato && box == caselle[tag]) {
        // A tick after an untick by mistake would wipe what was typed.
        if (Dati()->RispondenzaConDatiInseriti() &&
            DomandaConferma(u"I dati della dichiarazione di rispondenza già inseriti andranno persi. Continuare?"_s,
                            TRisposta::No, this) != TRisposta::Si) {
            // Refusing takes the tick back and leaves before the other form's flag, the record or
            // the list is touched.
            box->Imposta(false);
            return;
        }
        ApriInModifica(DSFrontespizio);
        // Tag 9 clears the Ing flag and tag 10 the Perito flag, so the page update that follows
        // can hide the other form.
        fr.FieldByName(tag == 9 ? u"DichiarazioneDiRispondenzaIng"_s : u"DichiarazioneDiRispondenzaPerito"_s)
            .SetAsBoolean(false);
        ImpostaPagineRispondenza();
        TTabella& r = Dati()->TRispondenza;
        r.Close();
        r.Open();
        r.Append();
    }
    // 2. Correspondence pages.
    ImpostaPagineRispondenza();

    // 3. The list of attached documents.
    QStringList righe;
    if (caselle[0]->isChecked())
        righe << u"- "_s + caselle[0]->text();
    if (caselle[9]->isChecked())
        righe << u"- Dichiarazione di rispondenza"_s;
    if (caselle[10]->isChecked())
        righe << u"- Dichiarazione di rispondenza"_s;
    // The order is fixed whatever the order of the clicks: box 0, the correspondence line, then
    // tags 1 to 8. With 0, 2 and 9 ticked, the lines are box 0, "Dichiarazione di rispondenza" and
    // box 2.
    for (int t = 1; t <= 8; ++t)
        if (caselle[t]->isChecked())
            righe << u"- "_s + caselle[t]->text();
    QString testo;
    // The last line ends with CR LF too; with no box ticked the text stored is empty.
    for (const QString& r : righe)
        testo += r + u"\r\n"_s;
    ApriInModifica(DSFrontespizio);
    fr.FieldByName(u"DocumentiAllegati"_s).SetAsString(testo);
    if (caselle[0]->isChecked())
        ApriInModifica(DSAttesta);

    if (tag == 0 && sender != caselle[0]) {
        MostraMessaggio(u"Errore."_s, this);
        return;
    }
    // 4. Report pages.
    if (tag < 1 || tag > 8 || box != caselle[tag]) {
        AggiornaPagineBloccate();
        return;
    }
    const QString nome = box->objectName();
    // Looking for the page first keeps a repeated call from adding a second one or closing one
    // that is gone.
    if (spuntato && !PaginaRelazione(nome))
        CreaPaginaRelazione(nome, box->text(), Gruppo(tag));
    else if (!spuntato && PaginaRelazione(nome))
        ChiudiPaginaRelazione(nome);
    AggiornaPagineBloccate();
}

QWidget* TFrameAttesta::PaginaRelazione(const QString& nomeBox) const
{
    const int i = AdvOfficePager3->PaginaPerNome(kPrefissoPagina + nomeBox);
    return i >= 0 ? AdvOfficePager3->widget(i) : nullptr;
}

void TFrameAttesta::CreaPaginaRelazione(const QString& nomeBox, const QString& titolo, QChar gruppo)
{
    auto* pagina = new QWidget;
    // Without this name PaginaRelazione could not find the page, and it could be neither closed
    // nor recognised as already open.
    pagina->setObjectName(kPrefissoPagina + nomeBox);
    pagina->setProperty("gruppo", QString(gruppo));
    auto* l = new QVBoxLayout(pagina);
    l->setContentsMargins(0, 0, 0, 0);
    AdvOfficePager3->addTab(pagina, titolo);
    // The editor hook is optional; without it the page stays empty. It runs when the page is
    // already in the pager but not yet made current.
    if (CreaEditoreRelazione)
        CreaEditoreRelazione(pagina, titolo, gruppo);
    AdvOfficePager3->setCurrentWidget(pagina);
}

void TFrameAttesta::ChiudiPaginaRelazione(const QString& nomeBox)
{
    QWidget* pagina = PaginaRelazione(nomeBox);
    if (!pagina)
        return;
    AdvOfficePager3->setCurrentWidget(pagina);
    // The editor is closed while its page still exists and is in the pager. Removing a tab does
    // not destroy its widget, hence the delete at the end.
    if (ChiudiEditoreRelazione)
        ChiudiEditoreRelazione(pagina);
    AdvOfficePager3->removeTab(AdvOfficePager3->indexOf(pagina));
    delete pagina;
}

// Leggi calls this before the new document is adopted, so the editors close while the old one is
// still in place. Boxes without a page are passed over.
void TFrameAttesta::ChiudiRelazioni()
{
    const auto caselle = CaselleAllegati();
    for (int t = 1; t <= 8; ++t)
        ChiudiPaginaRelazione(caselle[t]->objectName());
}

void TFrameAttesta::RiapriRelazioni()
{
    const auto caselle = CaselleAllegati();
    for (int t = 1; t <= 8; ++t) {
        const QString nome = caselle[t]->objectName();
        // The stored flag decides, not the state of the box. Tag 3, for example, takes the title
        // at index 2 and group 'C'. The last page created stays in front.
        if (FlagFrontespizio(caselle[t]->Legame().NomeCampo()) && !PaginaRelazione(nome))
            CreaPaginaRelazione(nome, kTitoliRiapertura[t - 1], Gruppo(t));
    }
}

void TFrameAttesta::AggiornaPagineBloccate()
{
    QTabBar* barra = AdvOfficePager1->tabBar();
    const auto& f = PageFrontespizio->ui;
    // The ampersand marks the shortcut letter in a box's text and would show up as a plain
    // character in the tooltip.
    const auto casella = [](const TDBCheckBox* b) { return QString(b->text()).remove(u'&'); };
    const std::pair<int, QString> pagine[] = {
        {PaginaConformita, u"Spunta «%1» nel Frontespizio per compilare questa pagina"_s.arg(
                               casella(f.cbDichiarazioneDiConformita))},
        {PaginaRelazioni, u"Spunta «%1» o un'altra relazione nel Frontespizio per compilare questa pagina"_s.arg(
                              casella(f.cbRelazioneTecnica))},
    };
    for (const auto& [pagina, suggerimento] : pagine) {
        // The same test that allows a page change decides the look, so a greyed tab is one that
        // cannot be entered. Run this after report pages are added or removed, since their number
        // counts.
        const bool bloccata = !AdvOfficePager1Changing(pagina);
        // An invalid colour gives the tab back its normal text colour.
        barra->setTabTextColor(pagina, bloccata ? palette().color(QPalette::Disabled, QPalette::WindowText)
                                                : QColor());
        barra->setTabToolTip(pagina, bloccata ? suggerimento : QString());
    }
}

bool TFrameAttesta::AdvOfficePager1Changing(int nuovaPagina) const
{
    if (nuovaPagina == PaginaConformita && !PageFrontespizio->ui.cbDichiarazioneDiConformita->isChecked())
        return false;
    // One open report page is enough to unlock the reports, whichever box it came from.
    if (nuovaPagina == PaginaRelazioni && AdvOfficePager3->count() == 0)
        return false;
    return true;
}
