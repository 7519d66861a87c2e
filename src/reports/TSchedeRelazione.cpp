/*
 * Shows the records of a data set as a column of editable cards and writes the edits back. A
 * change notice from the source leads to Aggiorna, which matches the number of cards to the
 * records, or to AggiornaScheda for the current one. Edits go the other way: VaiA makes the card's
 * record current, then the field is written. Card index and record index are the same number,
 * while the Id finds a line again after a reorder. While m_aggiornando is set, signals from the
 * cards are not written back.
 */
#include "reports/TSchedeRelazione.h"

#include "app/UMessaggi.h"
#include "editor/TDataSource.h"
#include "editor/TNavigatore.h"
#include "platform/UAnsi.h"
#include "reports/TMemoRiga.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

const QString TSchedeRelazione::kMimeTesto = u"application/x-quarvo-testo-relazione"_s;

namespace {
const char* const kTipi[3] = {"Normale", "Capitolo", "Sottocapitolo"};

// Byte values are decoded from ANSI, and CR LF becomes LF so that the result can be compared with
// toPlainText in AggiornaScheda. ScriviTesto converts the line ends back.
QString TestoCampo(const QVariant& v)
{
    QString s = v.typeId() == QMetaType::QByteArray ? TestoDaAnsi(v.toByteArray()) : v.toString();
    s.replace(u"\r\n"_s, u"\n"_s);
    return s;
}
} // namespace

TSchedeRelazione::TSchedeRelazione(QWidget* parent)
    : QWidget(parent), m_barra(new QHBoxLayout), m_scorrimento(new QScrollArea(this)),
      m_contenuto(new QWidget), m_lista(new QVBoxLayout(m_contenuto))
{
    setAcceptDrops(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    m_barra->setContentsMargins(0, 0, 0, 0);
    l->addLayout(m_barra);
    l->addWidget(m_scorrimento, 1);
    m_scorrimento->setWidgetResizable(true);
    m_scorrimento->setWidget(m_contenuto);
    m_vuoto = new QLabel(u"<Nessun dato da visualizzare>"_s, m_contenuto);
    m_vuoto->setAlignment(Qt::AlignHCenter);
    m_vuoto->setEnabled(false);
    // The label and the stretch stay below the cards, because Aggiorna inserts a new card at the
    // index equal to the number of cards, ahead of both.
    m_lista->addWidget(m_vuoto);
    m_lista->addStretch();
}

void TSchedeRelazione::Collega(TDataSource* sorgente)
{
    m_sorgente = sorgente;
    m_navigatore = new TNavigatore(sorgente, this);
    m_navigatore->setObjectName(u"Navigatore"_s);
    // The nine buttons of the report cards: no refresh, "Primo" for the first.
    m_navigatore->Bottone(TNavigatore::Aggiorna)->hide();
    m_navigatore->Bottone(TNavigatore::Inizio)->setToolTip(u"Primo"_s);
    m_navigatore->Bottone(TNavigatore::Inizio)->setAccessibleName(u"Primo"_s);
    // A new line is stored at once, so that it shows as a card ready for its text.
    m_navigatore->SetDopoInserimento([this] {
        TTabella* t = Tabella();
        if (t && t->Modificabile())
            t->Post();
        // Post may have sorted the new line into another place, so its card is looked up by RecNo
        // only after it.
        if (t && t->RecNo() >= 0 && t->RecNo() < m_schede.size())
            m_schede[t->RecNo()].testo->setFocus();
    });
    m_barra->insertWidget(0, m_navigatore, 1);
    connect(sorgente, &TDataSource::Cambiato, this, &TSchedeRelazione::Notifica);
    Aggiorna();
}

// Null until a source is connected and ready. The write methods that use the table without a test
// of their own rely on VaiA, which fails when it is null.
TTabella* TSchedeRelazione::Tabella() const
{
    return m_sorgente && m_sorgente->Pronto() ? m_sorgente->DataSet() : nullptr;
}

QLineEdit* TSchedeRelazione::Numero(int scheda) const
{
    return scheda >= 0 && scheda < m_schede.size() ? m_schede[scheda].numero : nullptr;
}

QRadioButton* TSchedeRelazione::Tipo(int scheda, int tipo) const
{
    return scheda >= 0 && scheda < m_schede.size() && tipo >= 0 && tipo < 3 ? m_schede[scheda].radio[tipo]
                                                                            : nullptr;
}

TMemoRiga* TSchedeRelazione::Testo(int scheda) const
{
    return scheda >= 0 && scheda < m_schede.size() ? m_schede[scheda].testo : nullptr;
}

QFrame* TSchedeRelazione::Cornice(int scheda) const
{
    return scheda >= 0 && scheda < m_schede.size() ? m_schede[scheda].cornice : nullptr;
}

// Builds the card for the next free index; Aggiorna puts it into the layout and into m_schede. The
// handlers capture the index for good. That holds because cards are added and removed only at the
// end, and a reorder of the records refills the cards instead of moving them.
TSchedeRelazione::TScheda TSchedeRelazione::CreaScheda()
{
    const int indice = int(m_schede.size());
    TScheda s;
    s.cornice = new QFrame(m_contenuto);
    s.cornice->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(s.cornice);
    s.numero = new QLineEdit(s.cornice);
    s.numero->setObjectName(u"NumeroRiga"_s);
    s.numero->setFixedWidth(150);
    // Eighteen digits always fit a qint64. An empty text and a lone "-" pass too; ScriviNumero
    // clears the field for both.
    s.numero->setValidator(new QRegularExpressionValidator(QRegularExpression(u"-?[0-9]{0,18}"_s), s.numero));
    auto* etNumero = new QLabel(u"NumeroRiga"_s, s.cornice);
    etNumero->setBuddy(s.numero);
    g->addWidget(etNumero, 0, 0);
    auto* riga = new QHBoxLayout;
    riga->addWidget(s.numero);
    riga->addSpacing(16);
    riga->addWidget(new QLabel(u"Tipo"_s, s.cornice));
    s.tipo = new QButtonGroup(s.cornice);
    for (int k = 0; k < 3; ++k) {
        s.radio[k] = new QRadioButton(QString::fromLatin1(kTipi[k]), s.cornice);
        s.radio[k]->setObjectName(QString::fromLatin1(kTipi[k]));
        s.tipo->addButton(s.radio[k], k);
        riga->addWidget(s.radio[k]);
    }
    riga->addStretch();
    g->addLayout(riga, 0, 1);
    s.testo = new TMemoRiga(s.cornice);
    s.testo->setObjectName(u"Testo"_s);
    auto* etTesto = new QLabel(u"Testo"_s, s.cornice);
    etTesto->setBuddy(s.testo);
    g->addWidget(etTesto, 1, 0, Qt::AlignTop);
    g->addWidget(s.testo, 1, 1);
    g->setColumnStretch(1, 1);

    for (QWidget* w :
         std::initializer_list<QWidget*>{s.cornice, s.numero, s.radio[0], s.radio[1], s.radio[2], s.testo}) {
        // The property lets RigaDi get from a widget to its card, and the filter makes that card's
        // line current on focus or click.
        w->setProperty("scheda", indice);
        w->installEventFilter(this);
    }
    // textEdited and idClicked come only from the user, not from setText or setChecked. The text
    // box's textChanged also fires when AggiornaScheda fills it, so ScriviTesto depends on
    // m_aggiornando to ignore that.
    connect(s.numero, &QLineEdit::textEdited, this,
            [this, indice](const QString& t) { ScriviNumero(indice, t); });
    connect(s.numero, &QLineEdit::editingFinished, this, [this, indice] { ConfermaNumero(indice); });
    connect(s.tipo, &QButtonGroup::idClicked, this, [this, indice](int k) { ScriviTipo(indice, k); });
    connect(s.testo, &QTextEdit::textChanged, this, [this, indice] { ScriviTesto(indice); });
    TMemoRiga* memo = s.testo;
    connect(memo, &QTextEdit::cursorPositionChanged, this, [this, memo] {
        // Typing at the end of a long line keeps the cursor in sight.
        if (!memo->hasFocus())
            return;
        const QRect r = memo->cursorRect();
        const QPoint p = memo->viewport()->mapTo(m_contenuto, r.center());
        m_scorrimento->ensureVisible(p.x(), p.y(), 20, r.height());
    });
    return s;
}

void TSchedeRelazione::Notifica(TCambio tipo, int)
{
    switch (tipo) {
    case TCambio::Struttura:
    case TCambio::Dati:
        Aggiorna();
        break;
    case TCambio::Record:
        // Only the current record's card is refilled; a record that has no card is skipped.
        if (TTabella* t = Tabella(); t && t->RecNo() >= 0 && t->RecNo() < m_schede.size())
            AggiornaScheda(t->RecNo());
        break;
    case TCambio::Cursore:
    case TCambio::Stato:
        Evidenzia();
        break;
    }
}

void TSchedeRelazione::Aggiorna()
{
    TTabella* t = Tabella();
    const int n = t ? t->RecordCount() : 0;
    // The line being typed in keeps the focus even when the cards reorder.
    QWidget* fuoco = focusWidget();
    const int rigaFuoco = fuoco && isAncestorOf(fuoco) ? RigaDi(fuoco) : -1;
    // The Id is kept besides the index, since after the refresh the same card may show another
    // line.
    const int idFuoco = rigaFuoco >= 0 ? m_schede[rigaFuoco].id : -1;
    const QString nomeFuoco = fuoco ? fuoco->objectName() : QString();

    const bool nuove = m_schede.size() < n;
    while (m_schede.size() < n) {
        TScheda s = CreaScheda();
        m_lista->insertWidget(int(m_schede.size()), s.cornice);
        m_schede.append(s);
    }
    if (nuove) {
        // Tab goes through a card's fields and on to the next card, in the
        // order they show, however late a card was made.
        QWidget* prima = nullptr;
        for (const TScheda& s : m_schede)
            for (QWidget* w : std::initializer_list<QWidget*>{s.numero, s.radio[0], s.radio[1], s.radio[2], s.testo}) {
                if (prima)
                    QWidget::setTabOrder(prima, w);
                prima = w;
            }
    }
    while (m_schede.size() > n) {
        TScheda s = m_schede.takeLast();
        // The deletion waits for the event loop, so the card is hidden now to leave the view at
        // once.
        s.cornice->hide();
        s.cornice->deleteLater(); // it may hold the editor whose signal led here
    }
    for (int r = 0; r < n; ++r)
        AggiornaScheda(r);
    m_vuoto->setVisible(n == 0);

    // If the line with Id 7 had the focus in card 2 and now shows in card 0, the focus goes to the
    // widget of the same name in card 0. A line that kept its place needs nothing. The flag stops
    // eventFilter from answering the focus change with VaiA, and ConfermaNumero from posting.
    if (idFuoco >= 0) {
        for (int r = 0; r < n; ++r) {
            if (m_schede[r].id != idFuoco || r == rigaFuoco)
                continue;
            QWidget* nuovo = m_schede[r].cornice->findChild<QWidget*>(nomeFuoco);
            if (nuovo) {
                m_aggiornando = true;
                nuovo->setFocus();
                m_aggiornando = false;
            }
            break;
        }
    }
    Evidenzia();
}

// Fills a card from its record but sets the number and the text only where they differ, since
// setting them again would disturb the cursor of a box being typed in.
void TSchedeRelazione::AggiornaScheda(int riga)
{
    TTabella* t = Tabella();
    if (!t || riga < 0 || riga >= m_schede.size() || riga >= t->RecordCount())
        return;
    TScheda& s = m_schede[riga];
    // The earlier value is restored at the end, not plain false, so a call made while the flag is
    // set does not clear it for the caller.
    const bool prima = m_aggiornando;
    m_aggiornando = true;
    s.id = t->ValoreRiga(riga, t->FindFieldIndex(u"Id"_s)).toInt();
    const QVariant numero = t->ValoreRiga(riga, t->FindFieldIndex(u"NumeroRiga"_s));
    bool ok = false;
    const qint64 scritto = s.numero->text().toLongLong(&ok);
    // Numbers are compared by value: a typed "007" stays while the record holds 7, and a lone "-"
    // stays while the field has no value.
    if (numero.isValid() != ok || (ok && scritto != numero.toLongLong()))
        s.numero->setText(numero.isValid() ? QString::number(numero.toLongLong()) : QString());
    const QVariant tipo = t->ValoreRiga(riga, t->FindFieldIndex(u"Tipo"_s));
    // A missing kind counts as 0, the "Normale" button.
    const int k = tipo.isValid() ? tipo.toInt() : 0;
    if (k >= 0 && k < 3) {
        s.radio[k]->setChecked(true);
    } else {
        // An exclusive group does not let its checked button be cleared, so exclusivity is lifted
        // for a moment to show a kind outside 0 to 2 with no button checked.
        s.tipo->setExclusive(false);
        for (QRadioButton* b : s.radio)
            b->setChecked(false);
        s.tipo->setExclusive(true);
    }
    const QString testo = TestoCampo(t->ValoreRiga(riga, t->FindFieldIndex(u"Testo"_s)));
    if (s.testo->toPlainText() != testo)
        s.testo->setPlainText(testo);
    // Headings read as headings.
    QFont f = s.testo->font();
    if (f.bold() != (k > 0)) {
        f.setBold(k > 0);
        s.testo->setFont(f);
        // Bold text may wrap into more lines, so the height is worked out again.
        s.testo->Adatta();
    }
    m_aggiornando = prima;
}

void TSchedeRelazione::Evidenzia()
{
    TTabella* t = Tabella();
    const int corrente = t ? t->RecNo() : -1;
    for (int r = 0; r < m_schede.size(); ++r) {
        QFrame* c = m_schede[r].cornice;
        const bool si = r == corrente;
        c->setFrameShadow(si ? QFrame::Raised : QFrame::Plain);
        c->setLineWidth(si ? 2 : 1);
        c->setBackgroundRole(si ? QPalette::AlternateBase : QPalette::Window);
        c->setAutoFillBackground(si);
    }
    // A line that becomes current (one just added, say) is brought into
    // sight once the cards are laid out; typing in it does not scroll.
    const int id = corrente >= 0 && corrente < m_schede.size() ? m_schede[corrente].id : -1;
    // The Id is compared, not the row, so a line that a post moves to another card is not scrolled
    // to again. With no current line the stored Id falls back to -1, and the next current line
    // scrolls into sight even if it is the same as before.
    if (id == m_idEvidenziato)
        return;
    m_idEvidenziato = id;
    if (id < 0)
        return;
    // The card may be gone before the timer fires, hence the QPointer; isHidden catches one that
    // Aggiorna has removed but Qt has not deleted yet.
    QPointer<QFrame> cornice = m_schede[corrente].cornice;
    QTimer::singleShot(0, this, [this, cornice] {
        if (!cornice || cornice->isHidden())
            return;
        // New cards: let the scroll area take their height first.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        m_scorrimento->ensureWidgetVisible(cornice, 0, 0);
    });
}

// Climbs from the object to the first ancestor with the index property, so a label inside a card
// finds its card through the frame. Gives -1 outside the cards and for an index past the present
// number of cards.
int TSchedeRelazione::RigaDi(QObject* o) const
{
    for (; o && o != this; o = o->parent()) {
        const QVariant v = o->property("scheda");
        if (v.isValid())
            return v.toInt() < m_schede.size() ? v.toInt() : -1;
    }
    return -1;
}

// Makes the line of card `riga` current. A pending edit of another line is
// posted first, which may reorder the cards: the line is found again by Id.
bool TSchedeRelazione::VaiA(int riga)
{
    TTabella* t = Tabella();
    if (!t || riga < 0 || riga >= m_schede.size() || riga >= t->RecordCount())
        return false;
    // The row alone is not enough: after a reorder that the cards do not show yet, this card may
    // still hold another line than the record at its index.
    if (t->RecNo() == riga && m_schede[riga].id == t->ValoreRiga(riga, t->FindFieldIndex(u"Id"_s)).toInt())
        return true;
    // Read before CheckBrowseMode, because its post may refill this card with another line.
    const int id = m_schede[riga].id;
    return EseguiProteggendo(
        [&] {
            t->CheckBrowseMode();
            const int campo = t->FindFieldIndex(u"Id"_s);
            for (int r = 0; r < t->RecordCount(); ++r)
                if (t->ValoreRiga(r, campo).toInt() == id) {
                    if (t->RecNo() != r)
                        t->MoveTo(r);
                    return;
                }
        },
        this);
}

void TSchedeRelazione::ScriviNumero(int riga, const QString& testo)
{
    if (m_aggiornando || !VaiA(riga))
        return;
    TTabella* t = Tabella();
    EseguiProteggendo(
        [&] {
            if (!t->Modificabile())
                t->Edit();
            bool ok = false;
            const qint64 n = testo.toLongLong(&ok);
            if (ok)
                t->FieldByName(u"NumeroRiga"_s).SetAsLargeInt(n);
            else
                t->FieldByName(u"NumeroRiga"_s).Clear();
        },
        this);
    // The number stays in the edit buffer here; ConfermaNumero posts it when the editing of the
    // box finishes.
    emit ModificaInSospeso();
}

void TSchedeRelazione::ConfermaNumero(int riga)
{
    TTabella* t = Tabella();
    // editingFinished also comes when nothing was typed, or after the move to another card has
    // already posted the line. The RecNo test keeps this card from posting an edit that belongs to
    // another line.
    if (m_aggiornando || !t || !t->Modificabile() || riga >= m_schede.size() || t->RecNo() != riga)
        return;
    EseguiProteggendo([&] { t->Post(); }, this);
}

void TSchedeRelazione::ScriviTipo(int riga, int tipo)
{
    if (m_aggiornando || !VaiA(riga))
        return;
    TTabella* t = Tabella();
    EseguiProteggendo(
        [&] {
            // A number typed in this line may still be pending. The table is then already in edit,
            // and the Post below stores both values.
            if (!t->Modificabile())
                t->Edit();
            t->FieldByName(u"Tipo"_s).SetAsInteger(tipo);
            t->Post();
        },
        this);
}

void TSchedeRelazione::ScriviTesto(int riga)
{
    if (m_aggiornando || riga >= m_schede.size())
        return;
    // Taken before VaiA, which may post another line and so refresh the cards, putting the stored
    // text back over what was just typed.
    QString testo = m_schede[riga].testo->toPlainText();
    if (!VaiA(riga))
        return;
    TTabella* t = Tabella();
    // The field keeps CR LF line ends; TestoCampo turns them into LF for the box.
    testo.replace(u'\n', u"\r\n"_s);
    EseguiProteggendo(
        [&] {
            if (!t->Modificabile())
                t->Edit();
            t->FieldByName(u"Testo"_s).SetAsString(testo);
            t->Post();
        },
        this);
}

bool TSchedeRelazione::eventFilter(QObject* o, QEvent* e)
{
    // The mouse press is needed for the frame, which takes no focus. The event is not consumed, so
    // the widget still handles it after its line has become current.
    if (!m_aggiornando && (e->type() == QEvent::FocusIn || e->type() == QEvent::MouseButtonPress)) {
        const int riga = RigaDi(o);
        if (riga >= 0)
            VaiA(riga);
    }
    return QWidget::eventFilter(o, e);
}

void TSchedeRelazione::dragEnterEvent(QDragEnterEvent* e)
{
    // A drag from another program has no source widget, so only drags begun in this one are
    // accepted.
    if (e->source() && e->mimeData()->hasFormat(kMimeTesto))
        e->acceptProposedAction();
}

void TSchedeRelazione::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->source() && e->mimeData()->hasFormat(kMimeTesto))
        e->acceptProposedAction();
}

void TSchedeRelazione::dropEvent(QDropEvent* e)
{
    bool ok = false;
    // Reads back the decimal Id that TAlberoCatalogo::mimeData wrote. Data that is no number
    // leaves the drop unaccepted; what a valid Id leads to is up to the TestoRilasciato callback.
    const int id = QString::fromLatin1(e->mimeData()->data(kMimeTesto)).toInt(&ok);
    if (!ok || !e->source())
        return;
    e->acceptProposedAction();
    if (TestoRilasciato)
        TestoRilasciato(id);
}
