// Report pages: what the frame does with the editors they hold.
#include "editor/UFrameAttesta.h"

#include "editor/TPager.h"
#include "model/TTabella.h"

// A line being edited on a report page lives in the page's own view of the
// report lines; posting the document's tables does not reach it.
void TFrameAttesta::PostaRelazioni()
{
    if (!AdvOfficePager3)
        return;
    for (int i = 0; i < AdvOfficePager3->count(); ++i)
        for (TTabella* vista : AdvOfficePager3->widget(i)->findChildren<TTabella*>())
            if (vista->Modificabile())
                vista->Post();
}
