// The main window's side of the firm's archive: the window, "Nuova da
// questa", and the indexer that keeps the local index current (the chosen
// folders at start, every file the program opens or saves at once). The
// database engines are loaded only when the archive is first used.
#include "app/UArchivioPratiche.h"
#include "app/UFrameDocumento.h"
#include "app/UImpostazioniArchivio.h"
#include "app/UMainAttesta.h"
#include "app/UMessaggi.h"
#include "app/UPaginaIniziale.h"
#include "archivio/TArchivio.h"
#include "archivio/TIndicizzatore.h"
#include "archivio/UNuovaDaQuesta.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/UCartellaPrivata.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QStatusBar>
#include <QTimer>

using namespace Qt::StringLiterals;

void TFMainAttesta::AvviaArchivio()
{
    const TImpostazioniArchivio imp = TImpostazioniArchivio::Leggi();
    if (imp.cartelle.isEmpty())
        return;
    // After the window is up and the first document is in place.
    QTimer::singleShot(2000, this, [this] {
        ArchivioFileUsato({});
        const QStringList cartelle = TImpostazioniArchivio::Leggi().cartelle;
        for (auto* i : findChildren<TIndicizzatore*>(QString(), Qt::FindDirectChildrenOnly))
            i->IndicizzaCartelle(cartelle);
    });
}

void TFMainAttesta::AggiungiRicercaArchivio()
{
    // Under the start page's commands: what the user types there goes on in
    // the archive window, which opens at the first key.
    QWidget* riquadro = PaginaIniziale()->findChild<QWidget*>(u"Riquadro"_s);
    auto* colonna = riquadro ? qobject_cast<QVBoxLayout*>(riquadro->layout()) : nullptr;
    if (!colonna)
        return;
    auto* campo = new QLineEdit(riquadro);
    campo->setObjectName(u"CercaArchivio"_s);
    campo->setPlaceholderText(u"Cerca nell'archivio pratiche (Ctrl+F)"_s);
    colonna->insertWidget(qMin(3, colonna->count()), campo);
    connect(campo, &QLineEdit::textEdited, this, [this, campo](const QString& testo) {
        campo->clear();
        MostraArchivio()->Cerca(testo);
    });
}

void TFMainAttesta::ArchivioFileUsato(const QString& percorso)
{
    if (m_distrutta)
        return;
    if (!m_indicizzatore) {
        // The local index always, so that a search works without the
        // network; the firm's shared archive too when there is one.
        m_indicizzatore = new TIndicizzatore(TArchivio::DatabaseLocale(), {}, this);
        const TImpostazioniArchivio imp = TImpostazioniArchivio::Leggi();
        if (imp.Condiviso())
            new TIndicizzatore([imp] { return imp.IndirizzoCondiviso(); }, imp.radice, this);
        for (auto* i : findChildren<TIndicizzatore*>(QString(), Qt::FindDirectChildrenOnly))
            connect(i, &TIndicizzatore::Errore, this,
                    [this](const QString& messaggio) { statusBar()->showMessage(messaggio, 10000); });
    }
    if (!percorso.isEmpty())
        for (auto* i : findChildren<TIndicizzatore*>(QString(), Qt::FindDirectChildrenOnly))
            i->IndicizzaFile(percorso);
}

TFArchivioPratiche* TFMainAttesta::MostraArchivio()
{
    if (!m_archivio) {
        ArchivioFileUsato({});
        m_archivio = new TFArchivioPratiche(m_indicizzatore, this);
        // Kept when closed: Ctrl+F brings back the last search.
        m_archivio->setObjectName(u"ArchivioPratiche"_s);
        connect(m_archivio, &TFArchivioPratiche::ApriRichiesto, this, [this](const QString& file) {
            // A tab that shows the file already comes to the front instead.
            m_archivio->hide();
            ApriDocumento(file);
            activateWindow();
        });
        connect(m_archivio, &TFArchivioPratiche::NuovaDaQuestaRichiesta, this, [this](const QString& file) {
            m_archivio->hide();
            NuovaDaQuesta(file);
            activateWindow();
        });
    }
    m_archivio->show();
    m_archivio->raise();
    m_archivio->activateWindow();
    m_archivio->Cerca();
    return m_archivio;
}

void TFMainAttesta::NuovaDaQuesta(const QString& file)
{
    EseguiProteggendo(
        [&] {
            std::unique_ptr<TDocumento> nuovo;
            if (file.isEmpty()) {
                TFrameDocumento* frame = FrameAttivo();
                if (!frame || !frame->Documento())
                    return;
                frame->PostaModifichePendenti();
                nuovo = ::NuovaDaQuesta(*frame->Documento());
            } else {
                // Read as the archive reads: no lock, nothing written beside it.
                TDati::TOpzioni opzioni;
                opzioni.caricaCataloghi = false;
                TDocumento origine(std::move(opzioni));
                origine.Dati().SetDefaultSoloLettura(true);
                if (origine.Apri(file) == TDocumento::TEsito::NonValido) {
                    MostraMessaggio(u"Il file \"%1\" non è un documento leggibile."_s.arg(QDir::toNativeSeparators(file)),
                                    this);
                    return;
                }
                nuovo = ::NuovaDaQuesta(origine);
            }
            // The new tab takes the document as a recovered copy of "Senza
            // Nome": a document with changes that was never saved.
            const QString copia = FileTemporaneoIn(CartellaPrivata(), u"DTP"_s);
            struct TTogli
            {
                QString p;
                ~TTogli()
                {
                    QFile::remove(p);
                    QFile::remove(QFileInfo(p).path() + u'/' + QFileInfo(p).completeBaseName() + u".tmp"_s);
                }
            } togli{copia};
            nuovo->Salva(copia, false);
            QFile::remove(copia + u".bak"_s);
            ApriRipristino(copia, TDocumento::SenzaNome);
        },
        this);
}
