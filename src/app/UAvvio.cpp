/*
 * Runs the program from its arguments to its exit code, letting one process per mutex name own the
 * main window. The name comes from the instance file, so later starts find the same one and either
 * pass their documents on or bring the recorded window forward. The first process builds the
 * window, prepares it for handed-over documents and autosave, shows it, and only then enters the
 * event loop.
 */
#include "app/UAvvio.h"

#include "app/TApplicazione.h"
#include "app/TAutosalvataggio.h"
#include "app/UIcone.h"
#include "app/UConsegnaDocumenti.h"
#include "app/UIstanza.h"
#include "app/UMainAttesta.h"
#include "app/UMessaggi.h"
#include "app/UMisuraAvvio.h"
#include "app/UPrimoDisegno.h"
#include "platform/TFileIni.h"
#include "platform/TMutexNominato.h"
#include "platform/UFinestre.h"
#include "platform/UUtilita.h"

#include <QDir>
#include <QUuid>

using namespace Qt::StringLiterals;

int AvviaAttesta(int& argc, char** argv, const TCreaFrame& creaFrame,
                 const std::function<void(TFMainAttesta&)>& creata)
{
    TApplicazione app(argc, argv);
    QApplication::setApplicationName(u"Quarvo Attesta"_s);
    QApplication::setStyle(NuovoStileFusion());
    // Relative names are resolved here, against this process's own folder, because the running
    // instance that may receive them can have a different one.
    const QStringList documenti = DocumentiDaArgomenti(app.arguments().mid(1), QDir::currentPath());
    const bool misura = app.arguments().contains(QLatin1StringView(MisuraAvvio::Opzione));

    TFileIni istanza(FileIstanza());
    const QString& sezione = SezioneIstanza;
    QString identificatore;
    qint64 finestraRegistrata = 0;
    if (EsistePercorso(istanza.Percorso())) {
        identificatore = istanza.LeggiStringa(sezione, ChiaveIstanza, IstanzaPredefinita);
        finestraRegistrata = istanza.LeggiIntero(sezione, ChiaveHandle, 0);
    } else {
        // With no instance file yet, a fresh name is written before the mutex is made, so a start
        // that comes after reads this same name.
        identificatore = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        istanza.ScriviStringa(sezione, ChiaveIstanza, identificatore);
    }

    // Held for the life of the process; the kernel frees it at the end.
    static TMutexNominato mutex;
    switch (mutex.Crea(identificatore)) {
    case TMutexNominato::TEsito::Errore:
        MostraErrore(mutex.MessaggioErrore());
        return 1;
    case TMutexNominato::TEsito::GiaEsistente:
        if (!documenti.isEmpty())
            return ConsegnaDocumenti(documenti) ? 0 : 1;
        // Without documents there is nothing to hand over: a window that is not visible is posted
        // WM_USER first, then brought forward.
        if (!FinestraVisibile(finestraRegistrata))
            PostaMessaggio(finestraRegistrata, WM_USER, 0, 0);
        PortaInPrimoPiano(finestraRegistrata);
        return 0;
    case TMutexNominato::TEsito::Creato:
        break;
    }

    TFMainAttesta principale(creaFrame);
    principale.DocumentiIniziali = documenti;
    RiceviDocumenti(principale);
    auto* autosalvataggio = new TAutosalvataggio(principale); // a child of the window
    if (creata)
        creata(principale);
    principale.show();
    if (misura)
        MisuraAvvio::EsciAlPrimoDisegno(principale);
    // What a run that ended badly left behind is offered once the window
    // and its first documents are painted.
    DopoPrimoDisegno(&principale, autosalvataggio, [autosalvataggio] { autosalvataggio->OffriRipristino(); });
    app.exec();
    return 0;
}
