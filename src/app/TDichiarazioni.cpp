/*
 * Builds the tabbed pager of open documents and turns the user's gestures into signals; nothing
 * here adds or removes a page, which is left to whoever receives them. Only moving between tabs is
 * done directly, with setCurrentIndex. A request to detach comes from the tab's context menu or
 * from a drag, which the event filter on the tab bar follows through m_trascinata and m_inizio.
 * Indexes shift as tabs come and go, so actions that run later remember the page widget and look
 * up its index again.
 */
#include "app/TDichiarazioni.h"

#include "app/UIcone.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

TDichiarazioni::TDichiarazioni(QWidget* parent) : QTabWidget(parent)
{
    setObjectName(u"Dichiarazioni"_s);
    setTabsClosable(true);
    setDocumentMode(false);
    setUsesScrollButtons(true);
    // Captions are full paths: the file name at the end is what tells tabs apart.
    setElideMode(Qt::ElideLeft);
    tabBar()->setExpanding(false);
    tabBar()->installEventFilter(this);
    tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tabBar(), &QWidget::customContextMenuRequested, this, &TDichiarazioni::MenuScheda);
    connect(this, &QTabWidget::tabCloseRequested, this, &TDichiarazioni::ChiusuraRichiesta);

    m_lista = new QMenu(this);
    m_lista->setObjectName(u"ListAttesta"_s);
    // Rebuilt each time it is about to open, so the list follows tabs that were added, closed or
    // renamed since.
    connect(m_lista, &QMenu::aboutToShow, this, &TDichiarazioni::RiempiLista);

    auto* angolo = new QWidget(this);
    auto* riga = new QHBoxLayout(angolo);
    riga->setContentsMargins(2, 0, 2, 0);
    riga->setSpacing(1);
    QToolButton* prima = Pulsante(u"|<"_s, u"Prima"_s, QStyle::SP_MediaSkipBackward);
    QToolButton* precedente = Pulsante(u"<"_s, u"Precedente"_s, QStyle::SP_ArrowLeft);
    QToolButton* successiva = Pulsante(u">"_s, u"Next"_s, QStyle::SP_ArrowRight);
    QToolButton* ultima = Pulsante(u">|"_s, u"Ultima"_s, QStyle::SP_MediaSkipForward);
    m_pulsanteLista = Pulsante(u"v"_s, u"Lista dichiarazioni"_s, QStyle::SP_TitleBarUnshadeButton);
    m_pulsanteLista->setMenu(m_lista);
    m_pulsanteLista->setPopupMode(QToolButton::InstantPopup);
    m_inserisci = Pulsante(u"+"_s, u"Nuova dichiarazione"_s, QStyle::SP_FileIcon);
    m_chiudi = Pulsante(u"x"_s, u"Chiudi"_s, QStyle::SP_TitleBarCloseButton);
    m_chiudiTutte = Pulsante(u"xx"_s, u"Chiudi dichiarazioni"_s, QStyle::SP_DialogCloseButton);
    // Pulsante makes the buttons children of the pager; addWidget moves them under the corner
    // widget.
    for (QToolButton* b :
         {prima, precedente, successiva, ultima, m_pulsanteLista, m_inserisci, m_chiudi, m_chiudiTutte})
        riga->addWidget(b);
    setCornerWidget(angolo, Qt::TopRightCorner);

    // The buttons need no disabling at the ends: on the last of three tabs Next asks for min(3, 2)
    // = 2 and stays there. With no tabs the indexes asked for are 0 or -1, which the tab bar
    // ignores.
    connect(prima, &QToolButton::clicked, this, [this] { setCurrentIndex(0); });
    connect(precedente, &QToolButton::clicked, this,
            [this] { setCurrentIndex(std::max(currentIndex() - 1, 0)); });
    connect(successiva, &QToolButton::clicked, this,
            [this] { setCurrentIndex(std::min(currentIndex() + 1, count() - 1)); });
    connect(ultima, &QToolButton::clicked, this, [this] { setCurrentIndex(count() - 1); });
    connect(m_inserisci, &QToolButton::clicked, this, &TDichiarazioni::InserimentoRichiesto);
    connect(m_chiudi, &QToolButton::clicked, this, [this] {
        if (currentIndex() >= 0)
            emit ChiusuraRichiesta(currentIndex());
    });
    connect(m_chiudiTutte, &QToolButton::clicked, this, &TDichiarazioni::ChiusuraTutteRichiesta);

    // The bar's own scroll arrows get the same hints.
    const auto frecce = tabBar()->findChildren<QToolButton*>();
    // These buttons are internals of QTabBar, so the hints are set only when exactly two are
    // found; otherwise the bar is left as it is.
    if (frecce.size() == 2) {
        frecce[0]->setToolTip(u"Precedente"_s);
        frecce[1]->setToolTip(u"Next"_s);
    }
}

// The button keeps its default style, which shows the icon alone; the text appears only if the
// icon is null. The hint doubles as the accessible name.
QToolButton* TDichiarazioni::Pulsante(const QString& testo, const QString& suggerimento,
                                      QStyle::StandardPixmap icona)
{
    auto* b = new QToolButton(this);
    b->setText(testo);
    b->setIcon(IconaStandard(icona));
    b->setToolTip(suggerimento);
    b->setAutoRaise(true);
    b->setAccessibleName(suggerimento);
    return b;
}

void TDichiarazioni::RiempiLista()
{
    m_lista->clear();
    for (int i = 0; i < count(); ++i) {
        // A single "&" in a menu marks a shortcut letter, so "A & B" is passed as "A && B" to be
        // shown as written.
        QAction* voce = m_lista->addAction(tabText(i).replace(u'&', u"&&"_s));
        voce->setCheckable(true);
        voce->setChecked(i == currentIndex());
        QWidget* pagina = widget(i);
        // The entry keeps the page, not its index: if tabs have moved it still finds the right
        // one, and if the page is gone indexOf gives -1 and nothing happens.
        connect(voce, &QAction::triggered, this, [this, pagina] {
            const int indice = indexOf(pagina);
            if (indice >= 0)
                setCurrentIndex(indice);
        });
    }
}

void TDichiarazioni::tabInserted(int indice)
{
    // The base class goes first. Each tab has a close button of its own, so the hint is set at
    // every insertion; a style that puts the button on the left gives null here and no hint.
    QTabWidget::tabInserted(indice);
    if (QWidget* chiudi = tabBar()->tabButton(indice, QTabBar::RightSide))
        chiudi->setToolTip(u"Chiudi"_s);
}

void TDichiarazioni::MenuScheda(const QPoint& punto)
{
    const int indice = tabBar()->tabAt(punto);
    if (indice < 0)
        return;
    QMenu menu(this);
    QAction* sgancia = menu.addAction(u"Sposta in una finestra"_s);
    QAction* chiudi = menu.addAction(u"Chiudi"_s);
    QWidget* pagina = widget(indice);
    QAction* scelta = menu.exec(tabBar()->mapToGlobal(punto));
    // The menu runs an event loop of its own, in which tabs can move or close, so the index is
    // looked up again. A menu dismissed without a choice returns null and matches neither action.
    const int ora = indexOf(pagina);
    if (ora < 0)
        return;
    if (scelta == sgancia)
        emit SgancioRichiesto(ora);
    else if (scelta == chiudi)
        emit ChiusuraRichiesta(ora);
}

bool TDichiarazioni::eventFilter(QObject* oggetto, QEvent* evento)
{
    if (oggetto != tabBar())
        return QTabWidget::eventFilter(oggetto, evento);
    if (evento->type() == QEvent::MouseButtonPress) {
        auto* m = static_cast<QMouseEvent*>(evento);
        // -1 means no drag to follow: another button, or a press on the bar outside the tabs.
        m_trascinata = m->button() == Qt::LeftButton ? tabBar()->tabAt(m->position().toPoint()) : -1;
        m_inizio = m->position().toPoint();
    } else if (evento->type() == QEvent::MouseButtonRelease) {
        m_trascinata = -1;
    } else if (evento->type() == QEvent::MouseMove && m_trascinata >= 0) {
        auto* m = static_cast<QMouseEvent*>(evento);
        // Only vertical distance counts, so dragging sideways stays with the bar. With a bar 30
        // pixels high and a drag distance of 10, the pointer must go more than 60 pixels above or
        // below the press.
        const int fuori = tabBar()->height() + QApplication::startDragDistance() * 3;
        if (std::abs(m->position().toPoint().y() - m_inizio.y()) > fuori) {
            const int indice = m_trascinata;
            // Cleared at once, so that further moves of the same press do not ask again. The
            // queued call then checks that the page still has this index before it sends the
            // request.
            m_trascinata = -1;
            // Out of the bar's own mouse handling before the tab goes.
            QMetaObject::invokeMethod(
                this,
                [this, indice, pagina = widget(indice)] {
                    if (indexOf(pagina) == indice)
                        emit SgancioRichiesto(indice);
                },
                Qt::QueuedConnection);
            return true;
        }
    }
    return QTabWidget::eventFilter(oggetto, evento);
}
