/*
 * Sets two callbacks on a document frame: one puts a report editor on a page and starts it, the
 * other closes and deletes it.
 */
#include "reports/UEditoriRelazione.h"

#include "editor/TDBEdit.h"
#include "editor/UFrameAttesta.h"
#include "reports/UFrameRelazione.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>

void CollegaEditoriRelazione(TFrameAttesta& frame)
{
    // The guarded pointer becomes null when the frame is destroyed, so a late call does nothing.
    QPointer<TFrameAttesta> f(&frame);
    frame.CreaEditoreRelazione = [f](QWidget* pagina, const QString& titolo, QChar gruppo) {
        if (!f)
            return;
        auto* editore = new TFrameRelazione(pagina); // owner and parent: the page
        if (pagina->layout())
            pagina->layout()->addWidget(editore);
        editore->DBAdvEdit2()->Collega(f->DSFrontespizio, QStringLiteral("Riferimento"));
        editore->Label7()->setText(titolo);
        editore->Filtro = QString(gruppo);
        // MyCreate comes last because the view it opens is filtered by Filtro.
        editore->MyCreate(pagina, f->Dati());
    };
    frame.ChiudiEditoreRelazione = [](QWidget* pagina) {
        // The first report editor among the page's components.
        if (auto* editore = pagina->findChild<TFrameRelazione*>()) {
            editore->Chiudi();
            delete editore;
        }
    };
}
