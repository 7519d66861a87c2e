/*
 * Shows a PDF held in memory in a window of its own, with a tool bar around a page view that comes
 * from a separate module. Commands go from the tool bar to m_vista; the view answers through two
 * callbacks, PagineCambiate and PaginaCambiata, which keep the page box and the total in step.
 * Pages count from 0 in the code and from 1 in the page box. Saving and signing work on m_pdf, the
 * same bytes that were given to the view.
 */
#include "editor/UAnteprimaPdf.h"

#include "app/UIcone.h"
#include "app/UMessaggi.h"
#include "editor/IVistaPdf.h"
#include "editor/UDialogoEsporta.h"
#include "editor/USalvaPdf.h"
#include "platform/UModuli.h"

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TFAnteprimaPdf::TFAnteprimaPdf(const QByteArray& pdf, const QString& titolo, const QString& nomeProposto,
                               QWidget* parent)
    : QWidget(parent, Qt::Window), m_pdf(pdf), m_nomeProposto(nomeProposto), m_scelta(SceltaFileQt)
{
    // The view's factory is looked up by name at run time, and the cast has to match the signature
    // of the function the module exports.
    const auto crea = reinterpret_cast<TCreaVistaPdfFn>(FunzioneModulo(u"anteprima"_s, kFunzioneVistaPdf));
    m_vista = crea(m_pdf, this);
    m_barra = new QToolBar(this);
    m_pagina = new QSpinBox(this);
    m_totale = new QLabel(this);
    setObjectName(u"AnteprimaPdf"_s);
    // The window deletes itself when closed, so it has to be created with new and a pointer to it
    // is not to be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(titolo + u" - Anteprima"_s);
    // As tall as the screen allows: the pages are portrait.
    if (const QScreen* schermo = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        // Nine tenths of the free area, but no wider than 900: 1920 x 1080 gives 900 x 972, and a
        // width of 960 gives 864.
        const QRect area = schermo->availableGeometry();
        resize(std::min(900, area.width() * 9 / 10), area.height() * 9 / 10);
        move(area.center() - rect().center());
    }

    auto azione = [this](const QString& testo, QStyle::StandardPixmap icona, const QKeySequence& tasto,
                         auto&& funzione) {
        QAction* a = m_barra->addAction(IconaStandard(icona), testo);
        a->setShortcut(tasto);
        a->setToolTip(tasto.isEmpty() ? testo
                                      : u"%1 (%2)"_s.arg(testo, tasto.toString(QKeySequence::NativeText)));
        connect(a, &QAction::triggered, this, funzione);
        return a;
    };
    // The command users come for first, with its caption; the rest as icons.
    auto conTesto = [this](QAction* a) {
        // The button exists only once the action is in the tool bar, so this runs on what azione
        // returns.
        if (auto* b = qobject_cast<QToolButton*>(m_barra->widgetForAction(a)))
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    };
    m_salva = azione(u"Salva PDF..."_s, QStyle::SP_DialogSaveButton, QKeySequence::Save,
                     [this] { EseguiProteggendo([this] { SalvaPdfExecute(); }, this); });
    conTesto(m_salva);
    conTesto(azione(u"Firma PDF..."_s, QStyle::SP_DialogApplyButton, QKeySequence(),
                    [this] { EseguiProteggendo([this] { FirmaPdfExecute(); }, this); }));
    m_barra->addSeparator();
    azione(u"Prima pagina"_s, QStyle::SP_MediaSkipBackward, QKeySequence(Qt::Key_Home),
           [this] { VaiAPagina(0); });
    azione(u"Pagina precedente"_s, QStyle::SP_MediaSeekBackward, QKeySequence(Qt::Key_PageUp),
           [this] { VaiAPagina(PaginaCorrente() - 1); });
    m_pagina->setObjectName(u"NumeroPagina"_s);
    // The range never falls below 1..1, even while the view reports no pages; PagineCambiate sets
    // it again when the count changes.
    m_pagina->setRange(1, std::max(1, NumeroPagine()));
    m_barra->addWidget(m_pagina);
    m_totale->setText(u" di %1 "_s.arg(NumeroPagine()));
    m_barra->addWidget(m_totale);
    azione(u"Pagina successiva"_s, QStyle::SP_MediaSeekForward, QKeySequence(Qt::Key_PageDown),
           [this] { VaiAPagina(PaginaCorrente() + 1); });
    azione(u"Ultima pagina"_s, QStyle::SP_MediaSkipForward, QKeySequence(Qt::Key_End),
           [this] { VaiAPagina(NumeroPagine() - 1); });
    m_barra->addSeparator();
    // The two factors are inverse (0.8 and 1.25), so one step in and one step out multiply to 1.
    azione(u"Riduci"_s, QStyle::SP_ArrowDown, QKeySequence::ZoomOut, [this] { Zoom(1 / 1.25); });
    azione(u"Ingrandisci"_s, QStyle::SP_ArrowUp, QKeySequence::ZoomIn, [this] { Zoom(1.25); });
    conTesto(azione(u"Adatta larghezza"_s, QStyle::SP_TitleBarMaxButton, QKeySequence(Qt::CTRL | Qt::Key_0),
                    [this] { m_vista->AdattaLarghezza(); }));

    m_vista->PagineCambiate = [this](int pagine) {
        m_pagina->setRange(1, std::max(1, pagine));
        m_totale->setText(u" di %1 "_s.arg(pagine));
    };
    // Waits for the end of the editing: with valueChanged, typing 12 would go to page 1 on the
    // way.
    connect(m_pagina, &QSpinBox::editingFinished, this, [this] { VaiAPagina(m_pagina->value() - 1); });
    m_vista->PaginaCambiata = [this](int pagina) { AggiornaPagina(pagina); };

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(m_barra);
    l->addWidget(m_vista->Widget(), 1);
    AggiornaPagina(0);
}

TFAnteprimaPdf::~TFAnteprimaPdf()
{
    // The view goes first: its callbacks reach this window's controls.
    m_vista->PagineCambiate = nullptr;
    m_vista->PaginaCambiata = nullptr;
    // Left to ~QWidget, the view would be deleted after the members of this class, m_pdf included,
    // were already gone.
    delete m_vista->Widget();
}

int TFAnteprimaPdf::NumeroPagine() const
{
    return m_vista->NumeroPagine();
}

int TFAnteprimaPdf::PaginaCorrente() const
{
    return m_vista->PaginaCorrente();
}

void TFAnteprimaPdf::VaiAPagina(int pagina)
{
    m_vista->VaiAPagina(pagina);
}

void TFAnteprimaPdf::AggiornaPagina(int pagina)
{
    // Follows the view, so the box changes without sending signals of its own; page 0 is shown as
    // 1.
    const QSignalBlocker blocco(m_pagina);
    m_pagina->setValue(pagina + 1);
}

void TFAnteprimaPdf::Zoom(double fattore)
{
    m_vista->Zoom(fattore);
}

void TFAnteprimaPdf::FirmaPdfExecute()
{
    // The bytes shown: the joined file in the temporary folder may already
    // belong to a later print.
    FirmaPdfInterattiva(m_pdf, this);
}

void TFAnteprimaPdf::SalvaPdfExecute()
{
    SalvaPdfConNome(m_pdf, m_nomeProposto, m_scelta, this);
}
