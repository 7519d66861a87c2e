#include "editor/TDBGrid.h"

#include "app/UMessaggi.h"
#include "editor/TDelegatoColonne.h"
#include "editor/TModelloTabella.h"
#include "editor/TNavigatore.h"

#include <QHeaderView>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

void TVistaGriglia::paintEvent(QPaintEvent* e)
{
    QTableView::paintEvent(e);
    if (model() && model()->rowCount() == 0) {
        QPainter p(viewport());
        p.setPen(palette().color(QPalette::PlaceholderText));
        p.drawText(viewport()->rect().adjusted(0, 8, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                   u"<Nessun dato da visualizzare>"_s);
    }
}

TDBGrid::TDBGrid(TDataSource* sorgente, TColonneDB colonne, QWidget* parent)
    : QWidget(parent), m_sorgente(sorgente), m_vista(new TVistaGriglia(this)),
      m_modello(new TModelloTabella(sorgente, colonne, this)), m_navigatore(new TNavigatore(sorgente, this))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_vista, 1);
    l->addWidget(m_navigatore);
    m_vista->setModel(m_modello);
    m_vista->setItemDelegate(new TDelegatoColonne(m_modello, m_vista));
    m_vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_vista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_vista->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::AnyKeyPressed);
    m_vista->horizontalHeader()->setStretchLastSection(true);
    m_vista->horizontalHeader()->resizeSections(QHeaderView::ResizeToContents);
    for (int c = 0; c < m_modello->columnCount(); ++c)
        m_vista->setColumnWidth(c, std::max(m_vista->columnWidth(c) + 16, 90));
    m_vista->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_vista->verticalHeader()->setDefaultSectionSize(m_vista->fontMetrics().height() + 8);
    m_vista->setAlternatingRowColors(true);
    // Tab walks the cells as in a spreadsheet; Ctrl+Tab leaves the grid.
    m_vista->setTabKeyNavigation(true);
    // Columns follow what they hold: fitted when the rows are loaded, and
    // widened (never narrowed under the user's eyes) as longer text comes.
    connect(m_modello, &QAbstractItemModel::modelReset, this, [this] { AdattaColonne(false); });
    connect(m_modello, &QAbstractItemModel::rowsInserted, this, [this] { AdattaColonne(true); });
    connect(m_modello, &QAbstractItemModel::dataChanged, this, [this] { AdattaColonne(true); });
    connect(m_modello, &TModelloTabella::CursoreCambiato, this, &TDBGrid::SeguiCursore);
    connect(m_vista->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& nuovo) {
                TTabella* t = m_sorgente->Pronto() ? m_sorgente->DataSet() : nullptr;
                if (t && nuovo.isValid() && nuovo.row() != t->RecNo())
                    EseguiProteggendo([&] { t->MoveTo(nuovo.row()); }, this);
            });
}

void TDBGrid::AdattaColonne(bool soloAllarga)
{
    if (m_adattamentoInAttesa)
        return;
    m_adattamentoInAttesa = true;
    // Once per burst of changes (a whole list imported row by row).
    QTimer::singleShot(0, this, [this, soloAllarga] {
        m_adattamentoInAttesa = false;
        const int ultima = m_modello->columnCount() - 1;
        for (int c = 0; c < ultima; ++c) {
            const int contenuto = std::clamp(std::max(m_vista->LarghezzaContenuto(c),
                                                      m_vista->horizontalHeader()->sectionSizeHint(c)) + 12,
                                             90, 480);
            if (!soloAllarga || contenuto > m_vista->columnWidth(c))
                m_vista->setColumnWidth(c, contenuto);
        }
    });
}

void TDBGrid::SeguiCursore(int riga)
{
    const QModelIndex attuale = m_vista->currentIndex();
    if (riga >= 0 && riga < m_modello->rowCount() && attuale.row() != riga)
        m_vista->setCurrentIndex(m_modello->index(riga, attuale.isValid() ? attuale.column() : 0));
}
