/*
 * Lists recovery copies in a table and lets the user restore or delete the chosen ones. The table
 * is rebuilt from m_voci after entries are removed, so row r shows m_voci[r] and selected row
 * numbers serve directly as list indexes. The work on the copies themselves is left to the
 * OnRipristina and OnElimina callbacks; this class decides which entries leave the list. It
 * accepts itself once a restore or delete leaves the list empty.
 */
#include "app/UDialogoRipristino.h"
#include "ui_UDialogoRipristino.h"

#include "app/UMessaggi.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QLocale>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <algorithm>

using namespace Qt::StringLiterals;

TFDialogoRipristino::TFDialogoRipristino(QList<TVoceRipristino> voci, const QStringList& messiDaParte,
                                         QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFDialogoRipristino>()), m_voci(std::move(voci))
{
    ui->setupUi(this);
    ui->tDocumenti->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->tDocumenti->horizontalHeader()->setStretchLastSection(true);
    // A folder longer than the screen keeps both of its ends in sight.
    ui->tDocumenti->setTextElideMode(Qt::ElideMiddle);
    if (messiDaParte.isEmpty()) {
        ui->lMessiDaParte->hide();
    } else {
        ui->lMessiDaParte->setText(
            u"Queste copie non si possono leggere: sono state messe da parte, non eliminate.\n"_s +
            messiDaParte.join(u'\n'));
    }
    connect(ui->bRipristina, &QPushButton::clicked, this, &TFDialogoRipristino::RipristinaClick);
    connect(ui->bElimina, &QPushButton::clicked, this, &TFDialogoRipristino::EliminaClick);
    connect(ui->bChiudi, &QPushButton::clicked, this, &QDialog::reject);
    Riempi();
    if (!m_voci.isEmpty())
        ui->tDocumenti->selectRow(0);
}

// Only a show asked for by the program measures the table; one from the window system, such as
// after minimising, keeps the size the user chose.
void TFDialogoRipristino::showEvent(QShowEvent* evento)
{
    // Measured once the style has given the table its final font.
    if (!evento->spontaneous())
        AdattaLarghezza();
    QDialog::showEvent(evento);
}

void TFDialogoRipristino::AdattaLarghezza()
{
    // Every name and folder shown whole: the dialog grows to its table, up
    // to most of the screen.
    QTableWidget* t = ui->tDocumenti;
    ensurePolished();
    t->ensurePolished();
    t->horizontalHeader()->ensurePolished();
    t->resizeColumnsToContents();
    // Frame, room for a vertical scroll bar and a little slack, then the columns: frame 1, bar 16
    // and columns totalling 820 give 2 + 16 + 4 + 820 = 842.
    int tabella = 2 * t->frameWidth() + t->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 4;
    for (int c = 0; c < t->columnCount(); ++c)
        tabella += t->columnWidth(c);
    const QMargins m = layout()->contentsMargins();
    // The dialog gets narrower here only to fit the screen: on one 1920 wide the limit is 1728.
    int larghezza = std::max(width(), tabella + m.left() + m.right());
    if (const QScreen* schermo = screen())
        larghezza = std::min(larghezza, schermo->availableGeometry().width() * 9 / 10);
    resize(larghezza, height());
}

TFDialogoRipristino::~TFDialogoRipristino() = default;

void TFDialogoRipristino::Riempi()
{
    ui->tDocumenti->setRowCount(int(m_voci.size()));
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    for (int r = 0; r < m_voci.size(); ++r) {
        const TVoceRipristino& v = m_voci[r];
        const QFileInfo f(v.Nome);
        // A name that is not an absolute path, such as "Senza Nome", is shown as it stands with an
        // empty folder.
        const bool senzaNome = !f.isAbsolute();
        auto* nome = new QTableWidgetItem(senzaNome ? v.Nome : f.fileName());
        nome->setToolTip(v.Nome);
        ui->tDocumenti->setItem(r, 0, nome);
        ui->tDocumenti->setItem(r, 1, new QTableWidgetItem(italiano.toString(v.Ora, u"dd/MM/yyyy HH:mm"_s)));
        auto* cartella = new QTableWidgetItem(senzaNome ? QString() : f.absolutePath());
        cartella->setToolTip(cartella->text());
        ui->tDocumenti->setItem(r, 2, cartella);
    }
    const bool vuoto = m_voci.isEmpty();
    ui->bRipristina->setEnabled(!vuoto);
    ui->bElimina->setEnabled(!vuoto);
    ui->tDocumenti->setVisible(!vuoto);
    ui->lIntroduzione->setVisible(!vuoto);
}

void TFDialogoRipristino::Seleziona(const QList<int>& righe)
{
    ui->tDocumenti->clearSelection();
    // The Select flag adds each row to the earlier ones instead of replacing them.
    for (int r : righe)
        ui->tDocumenti->selectionModel()->select(ui->tDocumenti->model()->index(r, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QList<int> TFDialogoRipristino::Scelte() const
{
    QList<int> righe;
    for (const QModelIndex& i : ui->tDocumenti->selectionModel()->selectedRows())
        righe << i.row();
    // The selection model promises no order; both callers need ascending rows so that they can
    // remove from the end.
    std::sort(righe.begin(), righe.end());
    return righe;
}

void TFDialogoRipristino::RipristinaClick()
{
    const QList<int> righe = Scelte();
    // Rows are collected here and removed after the loop, so the indexes stay true while copies
    // are opened; a copy that fails stays listed.
    QList<int> tolte;
    for (int r : righe)
        if (OnRipristina && OnRipristina(m_voci[r]))
            tolte << r;
    // From last to first, because a removal shifts what follows: taking 0 and then 2 out of four
    // entries would remove the former row 3.
    for (auto it = tolte.crbegin(); it != tolte.crend(); ++it)
        m_voci.removeAt(*it);
    Riempi();
    if (m_voci.isEmpty())
        accept();
}

void TFDialogoRipristino::EliminaClick()
{
    const QList<int> righe = Scelte();
    if (righe.isEmpty())
        return;
    const QString testo =
        righe.size() == 1
            ? u"Eliminare la copia di ripristino di \"%1\"? Le modifiche che contiene andranno perse."_s.arg(
                  m_voci[righe.first()].Nome)
            : u"Eliminare le %1 copie di ripristino scelte? Le modifiche che contengono andranno perse."_s.arg(
                  righe.size());
    if (DomandaConferma(testo, TRisposta::No, this) != TRisposta::Si)
        return;
    for (auto it = righe.crbegin(); it != righe.crend(); ++it) {
        // The callback gets the entry while it is still in the list, since the removal below ends
        // the reference.
        if (OnElimina)
            OnElimina(m_voci[*it]);
        m_voci.removeAt(*it);
    }
    Riempi();
    if (m_voci.isEmpty())
        accept();
}
