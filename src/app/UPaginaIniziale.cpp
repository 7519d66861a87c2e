/*
 * Keeps the start page's tree in step with the store of recent documents and turns clicks and keys
 * into signals or removals. Each row holds its unaltered path in column 0 under Qt::UserRole;
 * Mostrati reads those back, and the open and remove methods find their path by row number in that
 * result. So a row number is valid only until the next Aggiorna, which rebuilds the whole tree at
 * construction, on each show and after each removal. The page opens no document itself: it emits a
 * signal and leaves the work to whoever is connected.
 */
#include "app/UPaginaIniziale.h"

#include "app/TDocumentiRecenti.h"
#include "app/UMessaggi.h"
#include "ui_UPaginaIniziale.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>

using namespace Qt::StringLiterals;

TPaginaIniziale::TPaginaIniziale(TDocumentiRecenti& recenti, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TPaginaIniziale>()), m_recenti(recenti)
{
    ui->setupUi(this);
    setObjectName(u"PaginaIniziale"_s);
    QFont titolo = font();
    titolo.setPointSizeF(titolo.pointSizeF() * 2.2);
    titolo.setBold(true);
    ui->Titolo->setFont(titolo);
    ui->Sottotitolo->setEnabled(false); // the quiet grey of a secondary line
    ui->Recenti->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ui->Recenti->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    ui->Recenti->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    // With the last section stretched, the date column would take the spare width that is meant
    // for the folder column.
    ui->Recenti->header()->setStretchLastSection(false);
    ui->Nuova->setToolTip(u"Nuova dichiarazione (Ctrl+N)"_s);
    ui->Apri->setToolTip(u"Apri un documento (Ctrl+O)"_s);

    auto* rimuovi = new QAction(u"Rimuovi dall'elenco"_s, ui->Recenti);
    rimuovi->setShortcut(QKeySequence::Delete);
    // Delete then acts only while the list itself has the focus, not from elsewhere in the window.
    rimuovi->setShortcutContext(Qt::WidgetShortcut);
    ui->Recenti->addAction(rimuovi);

    connect(ui->Nuova, &QPushButton::clicked, this, &TPaginaIniziale::NuovaRichiesta);
    connect(ui->Apri, &QPushButton::clicked, this, &TPaginaIniziale::ApriRichiesto);
    connect(ui->Recenti, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* voce) { ApriRecente(ui->Recenti->indexOfTopLevelItem(voce)); });
    // Without a current item the index is -1, for which RimuoviRecente finds no path and returns,
    // so the action and the button need no check of their own.
    auto togli = [this] { RimuoviRecente(ui->Recenti->indexOfTopLevelItem(ui->Recenti->currentItem())); };
    connect(rimuovi, &QAction::triggered, this, togli);
    connect(ui->Rimuovi, &QPushButton::clicked, this, togli);
    connect(ui->Recenti, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* voce) { ui->Rimuovi->setEnabled(voce != nullptr); });
    Aggiorna();
}

TPaginaIniziale::~TPaginaIniziale() = default;

void TPaginaIniziale::showEvent(QShowEvent* evento)
{
    // Existence and dates are read again here, so a file moved while the page was hidden shows its
    // present state.
    Aggiorna();
    QWidget::showEvent(evento);
    // Enter starts a new declaration, the commonest errand; the recent
    // documents are a Tab (or a click) away, where Enter reopens one.
    ui->Nuova->setFocus();
}

void TPaginaIniziale::Aggiorna()
{
    // The row number is kept, not the path, so after a removal the selection falls on the entry
    // that moved up. With five rows, removing row 2 selects the new row 2, and removing row 4
    // selects row 3. No selection (-1) counts as row 0.
    const int riga = std::max(ui->Recenti->indexOfTopLevelItem(ui->Recenti->currentItem()), 0);
    ui->Recenti->clear();
    const QLocale locale;
    for (const QString& percorso : m_recenti.Elenco()) {
        const QFileInfo info(percorso);
        auto* voce = new QTreeWidgetItem(ui->Recenti);
        // The path as the store gave it, since RimuoviRecente hands it back to the store; the
        // forms with native separators are for display.
        voce->setData(0, Qt::UserRole, percorso);
        voce->setToolTip(0, QDir::toNativeSeparators(percorso));
        voce->setText(1, QDir::toNativeSeparators(info.absolutePath()));
        // A folder that now bears the document's name counts as not found too.
        if (info.isFile()) {
            voce->setText(0, info.fileName());
            voce->setText(2, locale.toString(info.lastModified(), u"dd/MM/yyyy HH:mm"_s));
        } else {
            voce->setText(0, u"%1 (non trovato)"_s.arg(info.fileName()));
            voce->setText(2, u"—"_s);
            for (int c = 0; c < 3; ++c)
                voce->setForeground(c, palette().brush(QPalette::Disabled, QPalette::Text));
        }
    }
    const int n = ui->Recenti->topLevelItemCount();
    ui->Recenti->setVisible(n > 0);
    ui->Nessuno->setVisible(n == 0);
    ui->Rimuovi->setVisible(n > 0);
    if (n > 0)
        ui->Recenti->setCurrentItem(ui->Recenti->topLevelItem(std::min(riga, n - 1)));
    ui->Rimuovi->setEnabled(n > 0);
}

QStringList TPaginaIniziale::Mostrati() const
{
    QStringList percorsi;
    for (int i = 0; i < ui->Recenti->topLevelItemCount(); ++i)
        percorsi << ui->Recenti->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return percorsi;
}

void TPaginaIniziale::ApriRecente(int riga)
{
    // value() gives an empty string for a row out of range, -1 included, so a stale or missing row
    // does nothing.
    const QString percorso = Mostrati().value(riga);
    if (percorso.isEmpty())
        return;
    // Tested again at this point because the file may have gone since the row was drawn.
    if (!QFileInfo(percorso).isFile()) {
        // A document moved or deleted elsewhere: offer to tidy the list
        // rather than failing to open it again and again.
        if (DomandaConferma(u"Il documento \"%1\" non si trova più. Toglierlo dall'elenco dei documenti recenti?"_s
                                .arg(QDir::toNativeSeparators(percorso)),
                            TRisposta::Si, this) == TRisposta::Si)
            RimuoviRecente(riga);
        return;
    }
    emit RecenteScelto(percorso);
}

void TPaginaIniziale::RimuoviRecente(int riga)
{
    const QString percorso = Mostrati().value(riga);
    if (percorso.isEmpty())
        return;
    // The store changes first: Aggiorna reads it, and in the opposite order the removed row would
    // still be there.
    m_recenti.Rimuovi(percorso);
    Aggiorna();
}
