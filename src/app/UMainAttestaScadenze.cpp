// The main window's side of the due dates: the list on the start page, the
// "Scadenziario" window and the calendar export, placed in the File menu
// after the archive's entries.
#include "app/UMainAttesta.h"
#include "app/UPaginaIniziale.h"
#include "app/UScadenzeArchivio.h"
#include "app/UScadenzeIniziali.h"
#include "app/UScadenziario.h"

#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

// Needs the start page already made, since m_paginaIniziale is used unchecked, and the menus built
// by CreaMenu. Without a File menu only the list on the start page is set up.
void TFMainAttesta::PreparaScadenze()
{
    auto* scadenze = new TScadenzeIniziali(m_paginaIniziale);
    if (auto* colonna = m_paginaIniziale->findChild<QWidget*>(u"Riquadro"_s); colonna && colonna->layout())
        colonna->layout()->addWidget(scadenze);
    connect(scadenze, &TScadenzeIniziali::DocumentoRichiesto, this,
            [this](const QString& f) { ApriDocumento(f); });
    connect(scadenze, &TScadenzeIniziali::ScadenziarioRichiesto, this, [this] { MostraScadenziario(); });

    QMenu* file = menuBar()->findChild<QMenu*>(u"MenuFile"_s);
    if (!file)
        return;
    QAction* dopo = menuBar()->findChild<QAction*>(u"MenuNuovaDaQuesta"_s);
    const QList<QAction*> azioni = file->actions();
    const int i = int(azioni.indexOf(dopo));
    // insertActions places entries before a given one, so the entry after "Nuova da questa" is
    // wanted: with that at index 4, the separator at 5. When there is none, null makes them go to
    // the end.
    QAction* prima = i >= 0 && i + 1 < azioni.size() ? azioni[i + 1] : nullptr;
    auto* scadenziario = new QAction(u"Scaden&ziario..."_s, file);
    scadenziario->setObjectName(u"MenuScadenziario"_s);
    connect(scadenziario, &QAction::triggered, this, [this] { MostraScadenziario(); });
    auto* calendario = new QAction(u"Esporta ca&lendario..."_s, file);
    calendario->setObjectName(u"MenuEsportaCalendario"_s);
    connect(calendario, &QAction::triggered, this, [this] {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const TEsitoScadenze esito = LeggiScadenze();
        // The wait cursor covers only the reading and is gone before ScriviCalendario takes over.
        QGuiApplication::restoreOverrideCursor();
        TFScadenziario::ScriviCalendario(esito.scadenze, this);
    });
    file->insertActions(prima, {scadenziario, calendario});
}

TFScadenziario* TFMainAttesta::MostraScadenziario()
{
    // The window deletes itself on closing, which resets the QPointer, so the next call builds a
    // new one. One that is still open is refreshed and brought forward instead.
    if (!m_scadenziario) {
        m_scadenziario = new TFScadenziario(this);
        m_scadenziario->setAttribute(Qt::WA_DeleteOnClose);
        m_scadenziario->setObjectName(u"FinestraScadenziario"_s);
        connect(m_scadenziario, &TFScadenziario::ApriRichiesto, this,
                [this](const QString& f) { ApriDocumento(f); });
    } else {
        m_scadenziario->Aggiorna();
    }
    m_scadenziario->show();
    m_scadenziario->raise();
    m_scadenziario->activateWindow();
    return m_scadenziario;
}
