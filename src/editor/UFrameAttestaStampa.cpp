// Printing from the frame: the options dialog, the print run with its
// progress window, the result in the PDF viewer, and "Salva PDF...".
#include "editor/UFrameAttesta.h"

#include "app/UIcone.h"
#include "app/UMessaggi.h"
#include "app/UProgressBar.h"
#include "docfile/TDocumento.h"
#include "editor/UDialogoEsporta.h"
#include "editor/UPrintOption.h"
#include "editor/USalvaPdf.h"
#include "editor/UVisorePdf.h"
#include "model/UDati.h"
#include "platform/EErrore.h"
#include "platform/UUtilita.h"
#include "print/UStampa.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QStyle>
#include <QToolBar>

using namespace Qt::StringLiterals;

// Adds the save and sign actions to the toolbar and wires all three triggers. FileStampa must
// already exist, as it is dereferenced here; its place on the bar decides where the two new
// actions go. Both start disabled and are enabled together by the first print that can be read
// back.
void TFrameAttesta::CollegaStampa()
{
    FileSalvaPdf = new QAction(IconaStandard(QStyle::SP_DialogSaveButton), u"Salva PDF..."_s, this);
    FileSalvaPdf->setObjectName(u"FileSalvaPdf"_s);
    FileSalvaPdf->setToolTip(u"Salva PDF"_s);
    FileSalvaPdf->setStatusTip(u"Salva l'ultima stampa del documento come file PDF"_s);
    // Beside "Stampa"; nothing to save before the first print of this tab.
    const QList<QAction*> azioni = BarraStrumenti->actions();
    // With FileStampa last of 5 actions, dopo is 5, equal to the size, so the null anchor makes
    // insertAction append. If FileStampa is not on the bar, indexOf gives -1, dopo is 0 and the
    // new action goes first.
    const qsizetype dopo = azioni.indexOf(FileStampa) + 1;
    BarraStrumenti->insertAction(dopo < azioni.size() ? azioni[dopo] : nullptr, FileSalvaPdf);
    addAction(FileSalvaPdf);
    FileSalvaPdf->setEnabled(false);
    FileStampa->setEnabled(true);
    connect(FileStampa, &QAction::triggered, this,
            [this] { EseguiProteggendo([this] { FileStampaExecute(); }, this); });
    connect(FileSalvaPdf, &QAction::triggered, this,
            [this] { EseguiProteggendo([this] { FileSalvaPdfExecute(); }, this); });

    FileFirmaPdf = new QAction(IconaStandard(QStyle::SP_DialogApplyButton), u"Firma PDF..."_s, this);
    FileFirmaPdf->setObjectName(u"FileFirmaPdf"_s);
    FileFirmaPdf->setToolTip(u"Firma PDF"_s);
    FileFirmaPdf->setStatusTip(u"Salva l'ultima stampa del documento con la firma digitale (.pdf.p7m)"_s);
    // The list is read again because the earlier one was taken before FileSalvaPdf was inserted
    // and does not contain it.
    const QList<QAction*> dopoSalva = BarraStrumenti->actions();
    const qsizetype i = dopoSalva.indexOf(FileSalvaPdf) + 1;
    BarraStrumenti->insertAction(i < dopoSalva.size() ? dopoSalva[i] : nullptr, FileFirmaPdf);
    addAction(FileFirmaPdf);
    FileFirmaPdf->setEnabled(false);
    connect(FileFirmaPdf, &QAction::triggered, this,
            [this] { EseguiProteggendo([this] { FileFirmaPdfExecute(); }, this); });
}

bool TFrameAttesta::FileFirmaPdfExecute()
{
    // This tab's own last print: the joined file in the temporary folder
    // belongs to whichever tab printed last.
    if (m_ultimaStampa.isEmpty())
        return false;
    return FirmaPdfInterattiva(m_ultimaStampa, this);
}

void TFrameAttesta::FileStampaExecute()
{
    if (!Dati())
        return;
    // What is being typed belongs to the print: a new declaration is still
    // an unposted record, and the engine reads posted records only.
    PostaModifichePendenti();
    // The optional hook can veto the print. It runs after posting, so it judges the same records
    // that the engine will read.
    if (PrimaDiStampare && !PrimaDiStampare())
        return;

    QStringList copie;
    {
        // The inner block destroys the dialog before the progress window opens; only the chosen
        // captions outlive it.
        TFPrintOption dialogo(this);
        if (dialogo.exec() != QDialog::Accepted)
            return;
        copie = dialogo.CopieScelte();
    }

    TFProgress progresso;
    // Three chosen copies give 3 + 1 = 4 steps. With none ticked, max raises 0 to 1 and the total
    // is 2, so the range is never empty.
    progresso.Mostra(u"Stampa"_s, u"Stampa del documento in corso..."_s, std::max<int>(copie.size(), 1) + 1);
    TEventiStampa eventi;
    eventi.Messaggio = [this](const QString& testo) { MostraMessaggio(testo, this); };
    // The callback needs the TStampa that is built from these very events, so it goes through this
    // pointer, which is filled in before Esegui starts.
    TStampa* inCorso = nullptr;
    eventi.Mostra = [&](const QString& unito) {
        progresso.Nascondi();
        QFile file(unito);
        if (!file.open(QIODevice::ReadOnly))
            throw EErrore(u"Impossibile leggere il documento \"%1\": %2"_s.arg(unito, file.errorString()));
        // The bytes stay in memory, so saving and signing need no file on disk. A failed open
        // throws before this point and leaves the previous print and the state of both actions as
        // they were.
        m_ultimaStampa = file.readAll();
        file.close();
        FileSalvaPdf->setEnabled(true);
        FileFirmaPdf->setEnabled(true);
        // The pieces stay until the viewer has ended.
        QStringList daRimuovere;
        // Each piece adds two paths, its own and that of its reservation, so 3 pieces make 6
        // entries.
        for (const TPezzo& p : inCorso->CediPezzi())
            daRimuovere << p.Percorso << PrenotazioneDi(p.Percorso);
        MostraPdf({unito, daRimuovere, QFileInfo(NomeFile()).fileName(), NomePdfProposto(), m_sceltaFile},
                  this);
    };
    TStampa stampa(*Dati(), std::move(eventi));
    inCorso = &stampa;
    stampa.SetAvanzamento([&progresso] { progresso.Incrementa(1); });
    stampa.Esegui(copie);
}

// Tries Riferimento first and falls back to Committente when the first yields no usable file name.
// The result is empty if there is no data, no active record or neither field helps.
QString TFrameAttesta::NomeDaFrontespizio() const
{
    QString nome;
    // A new document's cover is a record being inserted, not yet posted.
    TTabella* t = Dati() ? &Dati()->TFrontespizio : nullptr;
    if (t && t->Active() && (t->Modificabile() || !t->IsEmpty())) {
        nome = NomeFilePdf(t->FieldByName(u"Riferimento"_s).AsString());
        if (nome.isEmpty())
            nome = NomeFilePdf(t->FieldByName(u"Committente"_s).AsString());
    }
    return nome;
}

// Takes the first non-empty name from the cover, then the document's own file name, then a fixed
// word. completeBaseName drops only the last suffix, so "casa.nord.abc" enters NomeFilePdf as
// "casa.nord".
QString TFrameAttesta::NomePdfProposto() const
{
    QString nome = NomeDaFrontespizio();
    if (nome.isEmpty() && m_documento->HaNome())
        nome = NomeFilePdf(QFileInfo(NomeFile()).completeBaseName());
    if (nome.isEmpty())
        nome = u"Dichiarazione"_s;
    return UnisciPercorso(CartellaProposta(true), nome + u".pdf"_s);
}

bool TFrameAttesta::FileSalvaPdfExecute()
{
    if (m_ultimaStampa.isEmpty())
        return false;
    const QString percorso = SalvaPdfConNome(m_ultimaStampa, NomePdfProposto(), m_sceltaFile, this);
    if (percorso.isEmpty())
        return false;
    // Reached only with a real path, so a save that returns none keeps the folder remembered
    // before.
    m_ultimaCartella = QFileInfo(percorso).absolutePath();
    return true;
}
