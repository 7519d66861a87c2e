/*
 * Drives a dialog of two pages over one catalog. FormShow fills the first grid from Q1, Avanti
 * keeps the chosen kind in `Tipo` and fills the second grid from Q2, and Fine writes `Norme` and
 * accepts. Buttons and double clicks end in the same two steps. The catalog and `Uso` must be set
 * before the dialog is shown, because the first list is read at that moment. An accepted dialog
 * can still leave `Norme` empty, when no row or no standard was there to take.
 */
#include "wizard/UWizardNorme.h"

#include "ui_UWizardNorme.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStandardItemModel>

using namespace Qt::StringLiterals;

namespace {

QStandardItem* Voce(const QString& testo)
{
    // Owned by nobody until appendRow hands it to a model, which then deletes it.
    auto* v = new QStandardItem(testo);
    v->setEditable(false);
    return v;
}

// The grid's current row, the first one when none was chosen; -1 when empty.
int RigaCorrente(const QAbstractItemView* vista)
{
    if (vista->model()->rowCount() == 0)
        return -1;
    const QModelIndex i = vista->currentIndex();
    return i.isValid() ? i.row() : 0;
}

void VaiAllaPrima(QAbstractItemView* vista)
{
    if (vista->model()->rowCount() > 0)
        vista->setCurrentIndex(vista->model()->index(0, 0));
}

} // namespace

TFWizardNorme::TFWizardNorme(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TFWizardNorme>()), m_q1(new QStandardItemModel(this)),
      m_q2(new QStandardItemModel(this))
{
    ui->setupUi(this);
    setFixedSize(634, 350);
    for (QLabel* titolo : {ui->lbGeneralita, ui->lbDescrizione}) {
        QFont f = titolo->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.4);
        titolo->setFont(f);
    }
    m_q1->setHorizontalHeaderLabels({u"Descrizione"_s});
    m_q2->setHorizontalHeaderLabels({u"Descrizione"_s});
    ui->DBGrid1->setModel(m_q1);
    ui->DBGrid2->setModel(m_q2);
    // Rows as tall as the text, so that a long list shows more of itself.
    for (QTableView* g : {ui->DBGrid1, ui->DBGrid2})
        g->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);

    // A double click anywhere on a grid, below its rows too, acts on the
    // current row (the first when none was chosen).
    for (QTableView* g : {ui->DBGrid1, ui->DBGrid2})
        g->viewport()->installEventFilter(this);
    connect(ui->bAvanti, &QPushButton::clicked, this, [this] { bAvantiClick(); });
    connect(ui->bIndietro, &QPushButton::clicked, this, [this] { bIndietroClick(); });
    connect(ui->bFine, &QPushButton::clicked, this, [this] { bFineClick(); });
    connect(ui->bAnnulla, &QPushButton::clicked, this, [this] { bAnnullaClick(); });
    connect(ui->AdvOfficePager1, &QStackedWidget::currentChanged, this,
            [this](int p) { AdvOfficePager1Change(p); });
    FormCreate();
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
TFWizardNorme::~TFWizardNorme() = default;

bool TFWizardNorme::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (evento->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        // The filter sits on the viewports, since these receive the mouse events of a table view.
        // Returning true stops the event, so the grid does not handle the double click as well.
        if (oggetto == ui->DBGrid1->viewport()) {
            DBGrid1DblClick();
            return true;
        }
        if (oggetto == ui->DBGrid2->viewport()) {
            DBGrid2DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TFWizardNorme::FormCreate()
{
    ui->AdvOfficePager1->setCurrentIndex(0);
    // Called directly because setCurrentIndex emits no signal when page 0 is already current, and
    // the buttons would then keep the state from the form.
    AdvOfficePager1Change(0);
    Norme.clear();
}

void TFWizardNorme::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Refilling the list then would lose the user's choice.
    if (!e->spontaneous())
        FormShow();
}

void TFWizardNorme::FormShow()
{
    if (const QScreen* schermo = screen())
        move(schermo->availableGeometry().center() - rect().center());
    // removeRows leaves the header labels set in the constructor; clear() would drop them too.
    m_q1->removeRows(0, m_q1->rowCount());
    if (m_norme)
        for (const QString& tipo : Q1(*m_norme, Uso))
            m_q1->appendRow(Voce(tipo));
    VaiAllaPrima(ui->DBGrid1);
    ui->DBGrid1->setFocus();
}

void TFWizardNorme::Avanti()
{
    const int riga = RigaCorrente(ui->DBGrid1);
    Tipo = riga >= 0 ? m_q1->item(riga)->text() : QString();
    // Kept in the same order as the rows of m_q2, so a grid row is also an index into this list.
    // Fine relies on that, and both must be refilled together.
    m_righeQ2 = m_norme ? Q2(*m_norme, Uso, Tipo) : QVector<TRigaNorme>();
    m_q2->removeRows(0, m_q2->rowCount());
    for (const TRigaNorme& r : m_righeQ2)
        m_q2->appendRow(Voce(r.descrizione));
    VaiAllaPrima(ui->DBGrid2);
    ui->AdvOfficePager1->setCurrentIndex(1);
    ui->DBGrid2->setFocus();
}

void TFWizardNorme::DBGrid1DblClick()
{
    Avanti();
}

void TFWizardNorme::bAvantiClick()
{
    Avanti();
}

void TFWizardNorme::bIndietroClick()
{
    // Step two keeps its rows until the next "Avanti".
    ui->AdvOfficePager1->setCurrentIndex(0);
    ui->DBGrid1->setFocus();
}

void TFWizardNorme::AdvOfficePager1Change(int pagina)
{
    const bool prima = pagina == 0;
    ui->bIndietro->setEnabled(!prima);
    ui->bAvanti->setEnabled(prima);
    ui->bFine->setEnabled(!prima);
    // Enter moves on: to step two, then to the result.
    ui->bAvanti->setDefault(prima);
    ui->bFine->setDefault(!prima);
}

void TFWizardNorme::Fine()
{
    // Emptied first, so that accepting with no row in the grid does not hand back an earlier
    // result.
    Norme.clear();
    const int riga = RigaCorrente(ui->DBGrid2);
    if (riga >= 0 && riga < m_righeQ2.size())
        Norme = NormeDellaRiga(m_righeQ2[riga]);
    accept();
}

void TFWizardNorme::DBGrid2DblClick()
{
    Fine();
}

void TFWizardNorme::bFineClick()
{
    Fine();
}

void TFWizardNorme::bAnnullaClick()
{
    Norme.clear();
    reject();
}
