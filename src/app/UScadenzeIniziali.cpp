/*
 * Lists the periodic checks that fall due within kGiorni days. Each show calls Aggiorna, which
 * reads the archive on a worker thread and posts the result back to the GUI thread, where Mostra
 * rebuilds the rows. m_inCorso and m_ancora are touched only on the GUI thread, so they need no
 * lock, and they keep a page to one read at a time. A row holds its document's path and its state
 * under Qt::UserRole in columns 0 and 1, which activation, reselection and Mostrati rely on.
 */
#include "app/UScadenzeIniziali.h"

#include "app/UScadenzeArchivio.h"
#include "archivio/TFilo.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <functional>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Joins address and town, with a comma only when both are there: "Via Roma 1" and "Lodi" give "Via
// Roma 1, Lodi", the town alone gives "Lodi". With neither, the file name without its last
// extension stands in, so the cell still identifies the document.
QString Impianto(const TScadenza& s)
{
    QString t = s.indirizzo;
    if (!s.comune.isEmpty())
        t += (t.isEmpty() ? QString() : u", "_s) + s.comune;
    return t.isEmpty() ? QFileInfo(s.file).completeBaseName() : t;
}

} // namespace

TScadenzeIniziali::TScadenzeIniziali(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"ScadenzeIniziali"_s);
    auto* colonna = new QVBoxLayout(this);
    colonna->setContentsMargins(0, 6, 0, 0);
    auto* testa = new QHBoxLayout;
    auto* titolo = new QLabel(u"&Scadenze dei prossimi %1 giorni"_s.arg(kGiorni), this);
    m_scadenziario = new QPushButton(u"Scaden&ziario..."_s, this);
    m_scadenziario->setObjectName(u"ApriScadenziario"_s);
    m_scadenziario->setAutoDefault(false);
    testa->addWidget(titolo, 1);
    testa->addWidget(m_scadenziario);
    colonna->addLayout(testa);
    m_elenco = new QTreeWidget(this);
    m_elenco->setObjectName(u"Scadenze"_s);
    m_elenco->setRootIsDecorated(false);
    m_elenco->setUniformRowHeights(true);
    m_elenco->setAlternatingRowColors(true);
    m_elenco->setHeaderLabels({u"Impianto"_s, u"Committente"_s, u"Verifica"_s, u"Data"_s});
    m_elenco->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_elenco->header()->setStretchLastSection(false);
    for (int c = 1; c < 4; ++c)
        m_elenco->header()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    m_elenco->setMaximumHeight(170);
    // The mnemonic in the title needs a buddy: Alt+S moves the focus to the list.
    titolo->setBuddy(m_elenco);
    colonna->addWidget(m_elenco);
    m_nessuna = new QLabel(this);
    m_nessuna->setEnabled(false);
    m_nessuna->setWordWrap(true);
    colonna->addWidget(m_nessuna);
    // Until the first result arrives only the text line is visible, so an empty list is not
    // mistaken for an answer.
    m_elenco->hide();
    m_nessuna->setText(u"Lettura dell'archivio..."_s);

    connect(m_elenco, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* voce) {
        if (voce)
            emit DocumentoRichiesto(voce->data(0, Qt::UserRole).toString());
    });
    connect(m_scadenziario, &QPushButton::clicked, this, &TScadenzeIniziali::ScadenziarioRichiesto);
}

void TScadenzeIniziali::showEvent(QShowEvent* evento)
{
    QWidget::showEvent(evento);
    Aggiorna();
}

void TScadenzeIniziali::Aggiorna()
{
    // A request made during a read is remembered, not started: three of them lead to one further
    // read, which begins after the current one and so sees the later state.
    if (m_inCorso) {
        m_ancora = true;
        return;
    }
    m_inCorso = true;
    // The page may be destroyed while the thread reads. The worker only carries this pointer
    // along; it is tested and used back on the GUI thread, where the page cannot vanish between
    // the test and the use.
    QPointer<TScadenzeIniziali> io(this);
    // Its own thread and connection: a shared archive that does not answer
    // never holds up the start page.
    QThread* t = new TFilo([io] {
        TEsitoScadenze esito = LeggiScadenze();
        // Posted to the application object rather than the page, which may no longer exist; the
        // call then runs on the application's thread.
        QMetaObject::invokeMethod(
            qApp,
            [io, esito = std::move(esito)] {
                if (!io)
                    return;
                // Cleared before the repeat below, otherwise Aggiorna would only set m_ancora
                // again and no read would start.
                io->m_inCorso = false;
                io->Mostra(esito.scadenze, esito.avviso);
                if (std::exchange(io->m_ancora, false))
                    io->Aggiorna();
            },
            Qt::QueuedConnection);
    });
    t->setObjectName(u"Scadenze"_s);
    // The thread object is given no parent and deletes itself when finished, so closing the page
    // does not have to wait for a slow archive.
    connect(t, &QThread::finished, t, &QObject::deleteLater);
    t->start(QThread::LowPriority);
}

void TScadenzeIniziali::Mostra(const QList<TScadenza>& tutte, const QString& avviso, const QDate& oggi)
{
    // Taken before clear() destroys the rows. The document's path is kept rather than the row
    // number, since a new reading can reorder or drop rows.
    const QString corrente =
        m_elenco->currentItem() ? m_elenco->currentItem()->data(0, Qt::UserRole).toString() : QString();
    m_elenco->clear();
    for (const TScadenza& s : TScadenzario::Entro(tutte, oggi, kGiorni)) {
        auto* voce = new QTreeWidgetItem(m_elenco);
        voce->setData(0, Qt::UserRole, s.file);
        voce->setData(1, Qt::UserRole, s.stato);
        voce->setText(0, Impianto(s));
        voce->setText(1, s.committente);
        // Each entry must have a rule: the pointer is used here and in the tooltip without a test.
        voce->setText(2, s.regola->nome);
        voce->setText(3, s.scadenza.toString(u"dd/MM/yyyy"_s) +
                             (s.stato == TScadenza::Scaduta ? u" (scaduta)"_s : QString()));
        // 24 months read "ogni 2 anni", 18 read "ogni 18 mesi". The four texts go in with a single
        // arg() call, so a "%1" inside a rule's text or a path is not taken for a placeholder.
        const QString suggerimento = u"%1\n%2 (%3)\n%4"_s.arg(
            s.regola->testo, s.regola->riferimento,
            s.mesi % 12 == 0 ? u"ogni %1 anni"_s.arg(s.mesi / 12) : u"ogni %1 mesi"_s.arg(s.mesi),
            QDir::toNativeSeparators(s.file));
        for (int c = 0; c < 4; ++c) {
            voce->setToolTip(c, suggerimento);
            if (s.stato == TScadenza::Scaduta)
                voce->setForeground(c, QColor(0xC0, 0x00, 0x00));
        }
        if (s.file == corrente)
            m_elenco->setCurrentItem(voce);
    }
    const int n = m_elenco->topLevelItemCount();
    m_elenco->setVisible(n > 0);
    // The line can appear along with rows: when the shared archive fails, the local due dates are
    // listed and the notice stays below them.
    m_nessuna->setVisible(n == 0 || !avviso.isEmpty());
    // The notice comes first, because an empty list after a failed read does not mean that nothing
    // is due. Next, an archive with no checks at all is told apart from one whose checks all lie
    // outside the period.
    m_nessuna->setText(!avviso.isEmpty() ? avviso
                       : tutte.isEmpty()
                           ? u"Nessuna scadenza: le verifiche periodiche degli impianti dell'archivio "
                             u"compaiono qui (Archivio pratiche, Ctrl+F)."_s
                           : u"Nessuna scadenza nei prossimi %1 giorni."_s.arg(kGiorni));
    // Reached when the document selected before is no longer listed or none was; the keyboard then
    // has a row to start from.
    if (n > 0 && !m_elenco->currentItem())
        m_elenco->setCurrentItem(m_elenco->topLevelItem(0));
}

QStringList TScadenzeIniziali::Mostrati() const
{
    QStringList r;
    // Each string is the path, a space and the state as text, in row order, so two checks of one
    // document give two entries.
    for (int i = 0; i < m_elenco->topLevelItemCount(); ++i)
        r << m_elenco->topLevelItem(i)->data(0, Qt::UserRole).toString() + u' ' +
                 m_elenco->topLevelItem(i)->data(1, Qt::UserRole).toString();
    return r;
}
