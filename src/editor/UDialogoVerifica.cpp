/*
 * Lists the problems found in a document and lets the user go on, stop or jump to the field at
 * fault. Each row carries its index in m_problemi, and activating a row stores that problem as the
 * choice and closes the dialog as rejected. ConfermaStampaConProblemi is the gate before printing:
 * it runs the check, opens the dialog only when there are errors, and after a rejection takes the
 * user to the chosen field.
 */
#include "editor/UDialogoVerifica.h"

#include "app/UIcone.h"
#include "editor/UControlloDocumento.h"
#include "editor/UFrameAttesta.h"
#include "ui_UDialogoVerifica.h"

#include <QHeaderView>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

// Whatever is not an error counts as a warning: three problems with one error give "1 errore e 2
// avvisi". A count of zero is left out of the sentence.
QString Riepilogo(const QList<TProblema>& problemi)
{
    int errori = 0;
    for (const TProblema& p : problemi)
        errori += p.Gravita == TGravita::Errore ? 1 : 0;
    const int avvisi = int(problemi.size()) - errori;
    if (problemi.isEmpty())
        return u"Nessun problema: il documento è completo."_s;
    const QString e = errori == 1 ? u"1 errore"_s : u"%1 errori"_s.arg(errori);
    const QString a = avvisi == 1 ? u"1 avviso"_s : u"%1 avvisi"_s.arg(avvisi);
    // At least one count is above zero here, since the empty list has already returned. No final
    // stop is added, because the print mode continues the sentence with its own.
    return errori && avvisi ? e + u" e "_s + a : errori ? e : a;
}

} // namespace

TDialogoVerifica::TDialogoVerifica(const QList<TProblema>& problemi, TModo modo, QWidget* parent)
    : QDialog(parent), ui(new Ui::TDialogoVerifica), m_problemi(problemi)
{
    ui->setupUi(this);
    setObjectName(u"DialogoVerifica"_s);
    const QIcon errore = IconaStandard(QStyle::SP_MessageBoxCritical);
    const QIcon avviso = IconaStandard(QStyle::SP_MessageBoxWarning);
    for (int i = 0; i < problemi.size(); ++i) {
        const TProblema& p = problemi[i];
        auto* voce = new QTreeWidgetItem(ui->lvProblemi);
        const bool grave = p.Gravita == TGravita::Errore;
        voce->setIcon(0, grave ? errore : avviso);
        voce->setText(0, grave ? u"Errore"_s : u"Avviso"_s);
        // The printed page is named only when it is known, that is above zero; otherwise the title
        // of the page stands alone.
        voce->setText(1, p.PaginaStampa > 0
                             ? u"%1 (pagina %2 della stampa)"_s.arg(TitoloPagina(p.Pagina)).arg(p.PaginaStampa)
                             : TitoloPagina(p.Pagina));
        voce->setText(2, p.Messaggio);
        voce->setToolTip(2, p.Messaggio);
        // DoppioClick reads this index back to find the problem, so it must match the position in
        // m_problemi, the list copied when the dialog was built.
        voce->setData(0, Qt::UserRole, i);
    }
    ui->lvProblemi->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui->lvProblemi->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    ui->lvProblemi->header()->setStretchLastSection(true);
    // A current row from the start lets the keyboard act on the list without a click first.
    if (!problemi.isEmpty())
        ui->lvProblemi->setCurrentItem(ui->lvProblemi->topLevelItem(0));
    // A double click, or Enter on a row, goes to the field.
    connect(ui->lvProblemi, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* v) { DoppioClick(v); });
    ui->lbSuggerimento->setVisible(!problemi.isEmpty());

    const QString riepilogo = Riepilogo(problemi);
    if (modo == TModo::PrimaDiStampa) {
        setWindowTitle(u"Stampa"_s);
        ui->lbRiepilogo->setText(riepilogo + u". Un documento con errori può essere respinto: "
                                             u"stamparlo comunque?"_s);
        // The roles matter more than the captions: AcceptRole ends in accept() and lets the print
        // go on, RejectRole ends in reject().
        auto* stampa = ui->pulsanti->addButton(u"Stampa comunque"_s, QDialogButtonBox::AcceptRole);
        auto* annulla = ui->pulsanti->addButton(u"Annulla"_s, QDialogButtonBox::RejectRole);
        stampa->setObjectName(u"StampaComunque"_s);
        annulla->setObjectName(u"Annulla"_s);
        annulla->setDefault(true); // Enter does not print a faulty document by mistake
    } else {
        ui->lbRiepilogo->setText(riepilogo);
        auto* chiudi = ui->pulsanti->addButton(u"Chiudi"_s, QDialogButtonBox::RejectRole);
        chiudi->setObjectName(u"Chiudi"_s);
        chiudi->setDefault(true);
    }
    connect(ui->pulsanti, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->pulsanti, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TDialogoVerifica::~TDialogoVerifica()
{
    // ui is a plain owning pointer here, unlike a smart pointer, so it has to be deleted by hand.
    delete ui;
}

int TDialogoVerifica::Righe() const
{
    return ui->lvProblemi->topLevelItemCount();
}

// Gives the first problem for that table and field, or -1 if there is none. Rows are added in list
// order, so the index is also the row number at that point.
int TDialogoVerifica::RigaDi(const QString& tabella, const QString& campo) const
{
    for (int i = 0; i < m_problemi.size(); ++i)
        if (m_problemi[i].Tabella == tabella && m_problemi[i].Campo == campo)
            return i;
    return -1;
}

// Compares the whole caption exactly and returns null when no button has it.
QPushButton* TDialogoVerifica::Pulsante(const QString& testo) const
{
    for (QAbstractButton* b : ui->pulsanti->buttons())
        if (b->text() == testo)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

void TDialogoVerifica::DoppioClick(QTreeWidgetItem* voce)
{
    if (!voce)
        return;
    // Stored before done(), so the choice is ready when exec() returns to the caller.
    m_scelto = m_problemi.value(voce->data(0, Qt::UserRole).toInt());
    // Closing without "Stampa comunque": the print does not go on.
    done(QDialog::Rejected);
}

bool ConfermaStampaConProblemi(QWidget* padre, TDati& dati)
{
    TElencoProvince province;
    province.Carica(TElencoProvince::PercorsoPredefinito());
    const QList<TProblema> problemi = TVerificaDocumento(std::move(province)).Verifica(dati);
    // Warnings alone do not hold up the print; the dialog opens only if at least one problem is an
    // error.
    if (!CiSonoErrori(problemi))
        return true;
    TDialogoVerifica dialogo(problemi, TDialogoVerifica::TModo::PrimaDiStampa, padre);
    if (dialogo.exec() == QDialog::Accepted)
        return true;
    // A choice exists only when a row was activated; pressing "Annulla" just stops the print.
    if (const auto scelto = dialogo.Scelto()) {
        // padre may be the frame itself or a widget inside it, so the search starts there and
        // climbs. Without such a frame above, the choice is dropped and the print is still
        // refused.
        for (QWidget* w = padre; w; w = w->parentWidget())
            if (auto* frame = qobject_cast<TFrameAttesta*>(w)) {
                // Done after exec() has returned, when the modal dialog no longer holds the focus
                // that the field needs.
                VaiAlCampo(*frame, *scelto);
                break;
            }
    }
    return false;
}
