// The exchange with the host design program Quarvo: the request from the
// page the user is on, and the import of whatever the host sends to the
// frame's own window.
#include "editor/UFrameAttesta.h"

#include "app/UMessaggi.h"
#include "editor/TPager.h"
#include "editor/UFrameAttestaAnnulla.h"
#include "editor/UPaginaConformita.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UTabDettagliata.h"
#include "model/UDati.h"
#include "model/UImportaOspite.h"
#include "platform/TFileIni.h"
#include "platform/TFinestraMessaggi.h"
#include "platform/UCartelle.h"
#include "platform/UFinestre.h"

#include <QAction>

using namespace Qt::StringLiterals;

void TFrameAttesta::CollegaImportazioni()
{
    Finestra = new TFinestraMessaggi(this);
    Finestra->setObjectName(u"Finestra"_s);
    Finestra->Gestore = [this](const TMessaggioFinestra& m) -> qint64 {
        return m.Messaggio == WM_COPYDATA ? WMCopyData(m) : 0;
    };
    Finestra->Visibile = [this] { return isVisible(); };
    connect(FileRecupera, &QAction::triggered, this,
            [this] { EseguiProteggendo([this] { FileRecuperaExecute(); }, this); });
    PageDichiarazioneDiConformita.QuandoCostruita(this, [this](TPaginaConformita* c) {
        connect(c->ui.AdvToolButton1, &QToolButton::clicked, this,
                [this] { EseguiProteggendo([this] { AdvToolButton1Click(); }, this); });
    });
    PageTipologieDeiMateriali.QuandoCostruita(this, [this](TPaginaMateriali* m) {
        connect(m->TabDettagliata->ui.bImportaMateriali, &QPushButton::clicked, this,
                [this] { EseguiProteggendo([this] { ImportaMaterialiExecute(); }, this); });
    });
}

qint64 TFrameAttesta::GetQuarvoHandle() const
{
    const TFileIni istanza(CartellaUtente() + u"/Istanza.txt"_s);
    const QString valore = istanza.LeggiStringa(u"Quarvo"_s, u"Handle"_s, QString()).trimmed();
    bool ok = false;
    const qint64 maniglia = valore.startsWith(u"0x"_s, Qt::CaseInsensitive)
                                ? valore.mid(2).toLongLong(&ok, 16)
                                : valore.toLongLong(&ok, 10);
    return ok && maniglia > 0 ? maniglia : 0;
}

void TFrameAttesta::FileRecuperaExecute()
{
    if (DomandaConferma(u"La seguente procedura cancellerà tutte le modifiche apportate a questa pagina.\n"
                        u"Vuoi veramente risincronizzare?"_s,
                        TRisposta::No, this) != TRisposta::Si)
        return;
    const qint64 ospite = GetQuarvoHandle();
    if (ospite == 0)
        return;
    TTipoOspite tipo;
    switch (AdvOfficePager1->currentIndex()) {
    case PaginaFrontespizio:
        tipo = TTipoOspite::Frontespizio;
        break;
    case PaginaMateriali:
        if (PageTipologieDeiMateriali->AdvOfficePager2->currentWidget() !=
            PageTipologieDeiMateriali->TabDettagliata)
            return;
        tipo = TTipoOspite::Materiali;
        break;
    case PaginaConformita:
        tipo = TTipoOspite::Dichiarazione;
        break;
    default:
        return;
    }
    if (!Finestra || Finestra->Maniglia() == 0)
        return;
    // The host may answer inside this call; the reply then lands in
    // WMCopyData before it returns. The result means nothing.
    InviaCopyData(ospite, Finestra->Maniglia(), quint64(tipo), QByteArray(1, '\0'));
}

qint64 TFrameAttesta::WMCopyData(const TMessaggioFinestra& messaggio)
{
    if (!Dati())
        return 0;
    QStringList scartati;
    EseguiProteggendo(
        [&] {
            // The cover stays in edit, unposted: the document counts it as a
            // change all the same.
            ImportaRisposta(*Dati(), messaggio.LParam, messaggio.Dati, &scartati);
        },
        this);
    // The articles the host import drops stay dropped: no undo brings one
    // back, and the list before a file import is not the one to go back to.
    if (messaggio.LParam == quint64(TTipoOspite::Materiali)) {
        if (auto* i = findChild<TAnnullaImportazione*>(u"AnnullaImportazione"_s))
            i->Dimentica();
        if (m_ultimaEliminata == &Dati()->TArticoliNota)
            DimenticaEliminazione();
    }
    if (!scartati.isEmpty()) {
        constexpr int kElencati = 15;
        QStringList righe = scartati.mid(0, kElencati);
        if (scartati.size() > kElencati)
            righe << u"... e altri %1."_s.arg(scartati.size() - kElencati);
        MostraMessaggio(
            (scartati.size() == 1 ? u"Un articolo ricevuto da Quarvo non è stato importato:\n"_s
                                  : u"%1 articoli ricevuti da Quarvo non sono stati importati:\n"_s.arg(
                                        scartati.size())) +
                righe.join(u'\n') +
                u"\n\nUn articolo senza Marca o di un genere che il catalogo non ha viene scartato; per "
                u"importarlo lo stesso, usare \"Importa materiali...\" con una lista da file."_s,
            this);
    }
    return 0;
}
