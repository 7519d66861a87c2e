/*
 * Checks the document in two ways that share m_verifica. While the user types, Segna judges one
 * field and puts the red frame on it or takes it off; on request, Controlla checks all the data,
 * lists the problems and hands the chosen one to VaiAlCampo. Fields are matched to tables through
 * the "sorgente" and "campo" properties of the controls, so a control without them is neither
 * marked nor found.
 */
#include "editor/UControlloDocumento.h"

#include "app/UIcone.h"
#include "app/UMessaggi.h"
#include "editor/TDBCardView.h"
#include "editor/TDBEdit.h"
#include "editor/TDBGrid.h"
#include "editor/TDataSource.h"
#include "editor/TModelloTabella.h"
#include "editor/TPager.h"
#include "editor/UDialogoVerifica.h"
#include "editor/UFrameAttesta.h"
#include "editor/UPaginaCertificato.h"
#include "editor/UPaginaMateriali.h"
#include "model/UDati.h"

#include <QAction>
#include <QScrollArea>
#include <QStyle>
#include <QTableView>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

TElencoProvince ProvincePredefinite()
{
    TElencoProvince p;
    p.Carica(TElencoProvince::PercorsoPredefinito());
    return p;
}

// "DSAttesta" -> "TAttesta": the frame's data sources are named after their tables.
QString TabellaDaSorgente(const QString& sorgente)
{
    // Link is the one table without the leading T. DSQuadri gives TQuadri, and a name that does
    // not begin with DS gives an empty string, which the callers treat as no table.
    if (sorgente == u"DSLink"_s)
        return u"Link"_s;
    return sorgente.startsWith(u"DS"_s) ? u"T"_s + sorgente.mid(2) : QString();
}

const char* const kStileErrore = "QLineEdit { border: 1px solid #c62828; border-radius: 2px; padding: 1px; }";

} // namespace

TControlloDocumento::TControlloDocumento(TFrameAttesta* frame)
    : QObject(frame), m_frame(frame), m_verifica(ProvincePredefinite())
{
    setObjectName(u"ControlloDocumento"_s);
    m_azione = new QAction(IconaStandard(QStyle::SP_DialogApplyButton), u"Controlla"_s, frame);
    m_azione->setObjectName(u"FileControlla"_s);
    m_azione->setToolTip(u"Controlla"_s);
    m_azione->setStatusTip(u"Controlla i dati del documento prima di stamparlo"_s);
    // Before "Stampa": check first, then print.
    frame->BarraStrumenti->insertAction(frame->FileStampa, m_azione);
    frame->addAction(m_azione);
    connect(m_azione, &QAction::triggered, this,
            [this] { EseguiProteggendo([this] { Controlla(); }, m_frame); });

    // Goes through PerOgniPagina because pages may be built late: the fields of each page are
    // connected when the page is there.
    frame->PerOgniPagina(this, [this](QWidget* pagina) {
        const QList<TDBEdit*> edit = pagina->findChildren<TDBEdit*>();
        for (TDBEdit* e : edit) {
            const QString sorgente = e->property("sorgente").toString();
            const QString tabella = TabellaDaSorgente(sorgente);
            const QString campo = e->property("campo").toString();
            if (tabella.isEmpty() || !m_verifica.ControllaDigitando(tabella, campo))
                continue;
            // A province is judged with the town beside it (Sardinia's new
            // provinces have no abbreviation yet): typing either re-marks it.
            QLineEdit* comune = nullptr;
            if (const QString c = m_verifica.CampoComune(tabella, campo); !c.isEmpty())
                for (TDBEdit* altro : edit)
                    if (altro->property("sorgente").toString() == sorgente &&
                        altro->property("campo").toString().compare(c, Qt::CaseInsensitive) == 0)
                        comune = altro;
            // Kept before the first mark, since Segna replaces the tooltip with the error text and
            // needs the original to put it back.
            e->setProperty("suggerimentoOriginale", e->toolTip());
            auto segna = [this, e, tabella, campo, comune] { Segna(e, tabella, campo, comune); };
            connect(e, &QLineEdit::textChanged, this, segna);
            if (comune)
                connect(comune, &QLineEdit::textChanged, this, segna);
            // A page built after its fields were filled shows their marks at once.
            if (!e->text().isEmpty())
                segna();
        }
    });
}

void TControlloDocumento::Segna(QLineEdit* edit, const QString& tabella, const QString& campo,
                                const QLineEdit* comune)
{
    // Without a town field beside it the value is judged with an empty town.
    const auto errore =
        m_verifica.ErroreDiCampo(tabella, campo, edit->text(), comune ? comune->text() : QString());
    const bool segnato = edit->property("erroreVerifica").toBool();
    if (errore) {
        edit->setProperty("erroreVerifica", true);
        edit->setStyleSheet(QString::fromLatin1(kStileErrore));
        edit->setToolTip(*errore);
    } else if (segnato) {
        // Only a field marked earlier is reset. One that was never wrong keeps its style sheet and
        // tooltip untouched, and is not styled again at every key.
        edit->setProperty("erroreVerifica", false);
        edit->setStyleSheet(QString());
        edit->setToolTip(edit->property("suggerimentoOriginale").toString());
    }
}

void TControlloDocumento::Controlla()
{
    if (!m_frame->Dati())
        return;
    TDialogoVerifica dialogo(m_verifica.Verifica(*m_frame->Dati()), TDialogoVerifica::TModo::Elenco, m_frame);
    dialogo.exec();
    // Moves only after exec() has returned: while the modal dialog is open the frame cannot take
    // the focus.
    if (const auto scelto = dialogo.Scelto())
        VaiAlCampo(*m_frame, *scelto);
}

namespace {

QWidget* EditorDelCampo(QWidget* pagina, const QString& tabella, const QString& campo)
{
    // Takes the first match that would show if the page did: isVisibleTo leaves out fields in
    // hidden panels, yet works when the page itself is not on screen.
    for (QWidget* w : pagina->findChildren<QWidget*>()) {
        if (TabellaDaSorgente(w->property("sorgente").toString()) == tabella &&
            w->property("campo").toString().compare(campo, Qt::CaseInsensitive) == 0 &&
            w->isVisibleTo(pagina))
            return w;
    }
    return nullptr;
}

int Colonna(const TModelloTabella* modello, const QString& campo)
{
    const TColonneDB& colonne = modello->Colonne();
    for (int c = 0; c < colonne.size(); ++c)
        if (colonne[c].Campo.compare(campo, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void Mostra(QWidget* w)
{
    // Only the nearest scroll area is scrolled, and before the focus is given, so the field is in
    // view when it gets the cursor.
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* scorri = qobject_cast<QScrollArea*>(p)) {
            scorri->ensureWidgetVisible(w);
            break;
        }
    w->setFocus(Qt::OtherFocusReason);
}

} // namespace

void VaiAlCampo(TFrameAttesta& frame, const TProblema& problema)
{
    TPager* pager = frame.AdvOfficePager1;
    // The values of TPaginaVerifica are used as indexes of the pager, so the two orders have to
    // agree.
    const int indice = int(problema.Pagina);
    if (pager->currentIndex() != indice)
        pager->setCurrentIndex(indice);
    // Asked again because TPager may refuse the change: it goes back to the old page before
    // setCurrentIndex returns.
    if (pager->currentIndex() != indice)
        return; // the page is not open to the user now
    QWidget* pagina = pager->widget(indice);

    if (problema.Tabella == u"TArticoliNota"_s || problema.Tabella == u"TQuadri"_s) {
        TDataSource* ds = problema.Tabella == u"TQuadri"_s ? frame.DSQuadri : frame.DSArticoliNota;
        TTabella* t = ds->DataSet();
        // Riga counts from 0 and is checked against the table as it is now: with 3 records, 0 to 2
        // move the cursor and 3 or -1 leave it where it was.
        if (t && problema.Riga >= 0 && problema.Riga < t->RecordCount())
            t->MoveTo(problema.Riga);
        if (problema.Tabella == u"TQuadri"_s) {
            TDBCardView* schede = frame.PageCertificato->Schede;
            QWidget* editor = schede->Editor(problema.Riga, Colonna(schede->Modello(), problema.Campo));
            // With no editor for that card and field, the focus goes to the cards as a whole.
            Mostra(editor ? editor : schede);
            return;
        }
        TPaginaMateriali* m = frame.PageTipologieDeiMateriali;
        // The grid of the articles is on the first inner page, which has to be in front before the
        // grid can take the focus.
        if (m->AdvOfficePager2->currentIndex() != 0)
            m->AdvOfficePager2->setCurrentIndex(0);
        QTableView* vista = m->GrigliaArticoli->Vista();
        const int colonna = Colonna(m->GrigliaArticoli->Modello(), problema.Campo);
        // An unknown row or column leaves the current cell alone; the grid still gets the focus.
        if (problema.Riga >= 0 && colonna >= 0)
            vista->setCurrentIndex(vista->model()->index(problema.Riga, colonna));
        Mostra(vista);
        return;
    }
    if (problema.Pagina == TPaginaVerifica::Relazioni) {
        // The page of a report is found by the name "cb" plus the field; when there is none, the
        // user stays on the main page just opened.
        if (QWidget* rel = frame.PaginaRelazione(u"cb"_s + problema.Campo))
            frame.AdvOfficePager3->setCurrentWidget(rel);
        return;
    }
    if (problema.Tabella == u"TMateriale"_s) {
        TPaginaMateriali* m = frame.PageTipologieDeiMateriali;
        // Searches only the inner page now in front and does not switch to another, so a field
        // elsewhere leaves the focus where it was.
        QWidget* e = EditorDelCampo(m->AdvOfficePager2->currentWidget(), problema.Tabella, problema.Campo);
        if (e)
            Mostra(e);
        return;
    }
    if (QWidget* e = EditorDelCampo(pagina, problema.Tabella, problema.Campo))
        Mostra(e);
}
