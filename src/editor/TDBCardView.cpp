#include "editor/TDBCardView.h"

#include "app/UMessaggi.h"
#include "editor/TDBDateEdit.h"
#include "editor/TModelloTabella.h"
#include "editor/TNavigatore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDBCardView::TDBCardView(TDataSource* sorgente, TColonneDB colonne, QWidget* parent)
    : QWidget(parent), m_sorgente(sorgente),
      m_modello(new TModelloTabella(sorgente, std::move(colonne), this)),
      m_navigatore(new TNavigatore(sorgente, this)), m_scorrimento(new QScrollArea(this)),
      m_contenuto(new QWidget), m_lista(new QVBoxLayout(m_contenuto))
{
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(m_navigatore);
    l->addWidget(m_scorrimento, 1);
    m_scorrimento->setWidgetResizable(true);
    m_scorrimento->setWidget(m_contenuto);
    m_vuoto = new QLabel(u"<Nessun dato da visualizzare>"_s, m_contenuto);
    m_vuoto->setAlignment(Qt::AlignHCenter);
    m_vuoto->setEnabled(false);
    m_lista->addWidget(m_vuoto);
    m_lista->addStretch();
    // A new card is stored at once, so that it shows with its defaults.
    m_navigatore->SetDopoInserimento([this] {
        if (m_sorgente->DataSet() && m_sorgente->DataSet()->Modificabile())
            m_sorgente->DataSet()->Post();
    });
    connect(m_modello, &QAbstractItemModel::modelReset, this, &TDBCardView::Ricostruisci);
    connect(m_modello, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& a, const QModelIndex& b) { AggiornaRighe(a.row(), b.row()); });
    connect(m_modello, &TModelloTabella::CursoreCambiato, this, &TDBCardView::EvidenziaCorrente);
    Ricostruisci();
}

QWidget* TDBCardView::Editor(int scheda, int colonna) const
{
    if (scheda < 0 || scheda >= m_schede.size())
        return nullptr;
    const auto& e = m_schede[scheda].editor;
    return colonna >= 0 && colonna < e.size() ? e[colonna] : nullptr;
}

void TDBCardView::Ricostruisci()
{
    // The old cards may hold the editor whose signal led here: drop them later.
    for (TScheda& s : m_schede) {
        s.cornice->hide();
        s.cornice->deleteLater();
    }
    m_schede.clear();
    const int righe = m_modello->rowCount();
    for (int r = 0; r < righe; ++r) {
        TScheda s;
        s.cornice = new QFrame(m_contenuto);
        s.cornice->setFrameShape(QFrame::StyledPanel);
        s.cornice->setProperty("riga", r);
        s.cornice->installEventFilter(this);
        auto* form = new QFormLayout(s.cornice);
        form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
        for (int c = 0; c < m_modello->columnCount(); ++c) {
            QWidget* ed = CreaEditor(r, c, s.cornice);
            ed->setProperty("riga", r);
            ed->installEventFilter(this);
            s.editor.append(ed);
            form->addRow(m_modello->Colonne()[c].Titolo, ed);
        }
        m_lista->insertWidget(r, s.cornice);
        m_schede.append(s);
    }
    m_vuoto->setVisible(righe == 0);
    AggiornaRighe(0, righe - 1);
    TTabella* t = m_sorgente->Pronto() ? m_sorgente->DataSet() : nullptr;
    EvidenziaCorrente(t ? t->RecNo() : -1);
}

QWidget* TDBCardView::CreaEditor(int riga, int colonna, QWidget* padre)
{
    const TColonnaDB& col = m_modello->Colonne()[colonna];
    switch (col.Modo) {
    case TColonnaDB::Scelta:
    case TColonnaDB::Elenco: {
        auto* c = new QComboBox(padre);
        c->setFocusPolicy(Qt::StrongFocus); // see the wheel in eventFilter
        c->addItems(col.Voci);
        c->setEditable(col.Modo == TColonnaDB::Scelta);
        if (col.Modo == TColonnaDB::Elenco) {
            connect(c, &QComboBox::activated, this,
                    [this, riga, colonna](int i) { Scrivi(riga, colonna, i); });
        } else {
            c->setInsertPolicy(QComboBox::NoInsert);
            connect(c, &QComboBox::textActivated, this,
                    [this, riga, colonna](const QString& s) { Scrivi(riga, colonna, s); });
            connect(c->lineEdit(), &QLineEdit::editingFinished, this,
                    [this, riga, colonna, c] { Scrivi(riga, colonna, c->currentText()); });
        }
        return c;
    }
    case TColonnaDB::Casella: {
        auto* b = new QCheckBox(padre);
        connect(b, &QCheckBox::clicked, this, [this, riga, colonna](bool v) { Scrivi(riga, colonna, v); });
        return b;
    }
    case TColonnaDB::Data: {
        // Typed like the date boxes of the pages; an empty box is no date.
        auto* d = new QLineEdit(padre);
        d->setPlaceholderText(u"gg/mm/aaaa"_s);
        d->setMaximumWidth(140);
        d->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9/.\\- ]{0,10}"_s), d));
        connect(d, &QLineEdit::editingFinished, this,
                [this, riga, colonna, d] { ScriviData(riga, colonna, d); });
        return d;
    }
    case TColonnaDB::Immagine: {
        auto* l = new QLabel(padre);
        l->setMinimumHeight(1);
        return l;
    }
    case TColonnaDB::Testo:
        break;
    }
    auto* e = new QLineEdit(padre);
    e->setReadOnly(col.SoloLettura);
    connect(e, &QLineEdit::editingFinished, this,
            [this, riga, colonna, e] { Scrivi(riga, colonna, e->text()); });
    return e;
}

void TDBCardView::Scrivi(int riga, int colonna, const QVariant& valore)
{
    if (m_aggiornando || m_modello->Colonne()[colonna].SoloLettura)
        return;
    const QModelIndex i = m_modello->index(riga, colonna);
    if (i.data(Qt::EditRole) == valore)
        return;
    m_modello->setData(i, valore, Qt::EditRole);
}

void TDBCardView::ScriviData(int riga, int colonna, QLineEdit* casella)
{
    if (m_aggiornando)
        return;
    const QString testo = casella->text();
    const QDate d = TDBDateEdit::Interpreta(testo);
    if (testo.trimmed().isEmpty() || d.isValid()) {
        if (d != m_modello->Valore(riga, colonna).toDate())
            Scrivi(riga, colonna, d);
        casella->setText(TDBDateEdit::Testo(d));
        return;
    }
    casella->setText(TDBDateEdit::Testo(m_modello->Valore(riga, colonna).toDate()));
    MostraErrore(u"\"%1\" non è una data valida: scriverla come 14/12/2026."_s.arg(testo), this);
}

void TDBCardView::AggiornaRighe(int da, int a)
{
    for (int r = std::max(da, 0); r <= a && r < m_schede.size(); ++r)
        AggiornaScheda(r);
}

void TDBCardView::AggiornaScheda(int riga)
{
    m_aggiornando = true;
    const auto& colonne = m_modello->Colonne();
    for (int c = 0; c < colonne.size(); ++c) {
        QWidget* w = m_schede[riga].editor[c];
        const QVariant v = m_modello->Valore(riga, c);
        const QString testo = m_modello->index(riga, c).data(Qt::EditRole).toString();
        if (colonne[c].Modo == TColonnaDB::Data) {
            static_cast<QLineEdit*>(w)->setText(TDBDateEdit::Testo(v.toDate()));
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->text() != testo)
                e->setText(testo);
        } else if (auto* cb = qobject_cast<QComboBox*>(w)) {
            if (colonne[c].Modo == TColonnaDB::Elenco)
                cb->setCurrentIndex(v.toInt());
            else if (cb->currentText() != testo)
                cb->setEditText(testo);
        } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
            b->setChecked(v.toBool());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            QPixmap p;
            // Shown whole, fitted into the 150 x 212 of a linked file's picture;
            // the card grows to hold it and the view scrolls.
            if (v.isValid() && p.loadFromData(v.toByteArray())) {
                l->setPixmap(p.width() > 150 || p.height() > 212
                                 ? p.scaled(150, 212, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 : p);
                l->setMinimumHeight(l->pixmap().height());
            } else {
                l->clear();
                l->setMinimumHeight(1);
            }
        }
    }
    m_aggiornando = false;
}

void TDBCardView::EvidenziaCorrente(int riga)
{
    for (int r = 0; r < m_schede.size(); ++r)
        m_schede[r].cornice->setFrameShadow(r == riga ? QFrame::Raised : QFrame::Plain);
    if (riga >= 0 && riga < m_schede.size())
        m_scorrimento->ensureWidgetVisible(m_schede[riga].cornice, 0, 0);
}

bool TDBCardView::eventFilter(QObject* o, QEvent* e)
{
    // Scrolling the cards past a drop-down scrolls them, never changes it.
    if (e->type() == QEvent::Wheel) {
        auto* c = qobject_cast<QComboBox*>(o);
        if (c && !c->hasFocus()) {
            QCoreApplication::sendEvent(m_scorrimento->verticalScrollBar(), e);
            return true;
        }
    }
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress ||
        e->type() == QEvent::MouseButtonDblClick) {
        const int riga = o->property("riga").toInt();
        TTabella* t = m_sorgente->Pronto() ? m_sorgente->DataSet() : nullptr;
        if (t && riga < t->RecordCount() && riga != t->RecNo())
            EseguiProteggendo([&] { t->MoveTo(riga); }, this);
        if (e->type() == QEvent::MouseButtonDblClick)
            emit DoppioClickScheda(riga);
    }
    return QWidget::eventFilter(o, e);
}
