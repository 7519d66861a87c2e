#include "app/UAvvio.h"

#include "app/TApplicazione.h"
#include "app/UIstanza.h"
#include "app/UMainAttesta.h"
#include "app/UMessaggi.h"
#include "platform/TFileIni.h"
#include "platform/TMutexNominato.h"
#include "platform/UFinestre.h"
#include "platform/UUtilita.h"

#include <QUuid>

using namespace Qt::StringLiterals;

int AvviaAttesta(int& argc, char** argv, const TCreaFrame& creaFrame,
                 const std::function<void(TFMainAttesta&)>& creata)
{
    TApplicazione app(argc, argv);
    QApplication::setApplicationName(u"Quarvo Attesta"_s);
    QApplication::setStyle(u"Fusion"_s);

    TFileIni istanza(FileIstanza());
    const QString& sezione = SezioneIstanza;
    QString identificatore;
    qint64 finestraRegistrata = 0;
    if (EsistePercorso(istanza.Percorso())) {
        identificatore = istanza.LeggiStringa(sezione, ChiaveIstanza, IstanzaPredefinita);
        finestraRegistrata = istanza.LeggiIntero(sezione, ChiaveHandle, 0);
    } else {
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
        if (!FinestraVisibile(finestraRegistrata))
            PostaMessaggio(finestraRegistrata, WM_USER, 0, 0);
        PortaInPrimoPiano(finestraRegistrata);
        return 0;
    case TMutexNominato::TEsito::Creato:
        break;
    }

    TFMainAttesta principale(creaFrame);
    if (creata)
        creata(principale);
    principale.show();
    app.exec();
    return 0;
}
