// Save, save as and open from the frame: dialogs, progress window, messages.
#include "editor/UFrameAttesta.h"

#include "app/UMessaggi.h"
#include "app/UProgressBar.h"
#include "docfile/IAvanzamento.h"
#include "docfile/UFileDocumento.h"
#include "editor/TDBCheckBox.h"
#include "editor/TPager.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UTabDettagliata.h"
#include "editor/UTabSemplificata.h"
#include "model/UDati.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

// The progress window of one save or open, owned by the frame.
class TAvanzamentoFrame : public IAvanzamento, public IMessaggiDocumento
{
public:
    explicit TAvanzamentoFrame(QWidget* frame) : m_frame(frame) {}
    ~TAvanzamentoFrame() override { Nascondi(); }
    void Mostra(const QString& titolo, const QString& messaggio, int totale) override
    {
        m_progress = std::make_unique<TFProgress>(m_frame);
        m_progress->Mostra(titolo, messaggio, totale);
    }
    void Avanza() override
    {
        if (m_progress)
            m_progress->Incrementa(1);
    }
    void Nascondi() override
    {
        if (m_progress)
            m_progress->Nascondi();
        m_progress.reset();
    }
    void Messaggio(const QString& testo) override { MostraMessaggio(testo, m_frame); }

private:
    QWidget* m_frame;
    std::unique_ptr<TFProgress> m_progress;
};

QString TFrameAttesta::CartellaProposta() const
{
    // The document's own folder, else the last one used in this tab, else
    // the user's documents: never the folder the program was started from.
    if (NomeFile() != TFileDocumento::SenzaNome && QFileInfo(NomeFile()).isAbsolute())
        return QFileInfo(NomeFile()).absolutePath();
    if (!m_ultimaCartella.isEmpty())
        return m_ultimaCartella;
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documenti).isDir() ? documenti : QDir::homePath();
}

QString TFrameAttesta::Scegli(const TImpostazioniDialogo& dialogo)
{
    TImpostazioniDialogo d = dialogo;
    d.Cartella = CartellaProposta();
    const QString scelto = m_sceltaFile ? m_sceltaFile(d, this) : QString();
    if (!scelto.isEmpty())
        m_ultimaCartella = QFileInfo(scelto).absolutePath();
    return ConEstensione(scelto, dialogo.Estensione);
}

bool TFrameAttesta::FileSalvaExecute()
{
    if (NomeFile() != TFileDocumento::SenzaNome) {
        Salva(NomeFile(), true);
        return true;
    }
    SaveDialog.NomeFile.clear();
    const QString percorso = Scegli(SaveDialog);
    if (percorso.isEmpty())
        return false;
    SalvaConNome(percorso);
    return true;
}

bool TFrameAttesta::FileSalvaComeExecute()
{
    SaveDialog.NomeFile = NomeFile();
    const QString percorso = Scegli(SaveDialog);
    if (percorso.isEmpty())
        return false;
    SalvaConNome(percorso);
    return true;
}

void TFrameAttesta::SalvaConNome(const QString& percorso)
{
    if (u'.' + QFileInfo(percorso).suffix().toUpper() == u".DTP"_s)
        SetNomeFile(percorso);
    Salva(percorso, true);
}

bool TFrameAttesta::FileApriExecute()
{
    OpenDialog.Titolo = u"File documento Quarvo_Attesta"_s;
    OpenDialog.Estensione = u"DTP"_s;
    OpenDialog.Filtro = u"Documento DTP|*.DTP|Tutti i Files|*.*"_s;
    OpenDialog.NomeFile.clear();
    const QString percorso = Scegli(OpenDialog);
    if (percorso.isEmpty())
        return false;
    ChiudiRelazioni();
    Apri(percorso);
    ImpostaPagineRispondenza();
    RiapriRelazioni();
    return true;
}

TFileDocumento TFrameAttesta::FileDocumento(TAvanzamentoFrame& avanzamento)
{
    TFileDocumento doc(*Dati);
    doc.SetNomeFile(m_nomeFile);
    doc.Avanzamento = &avanzamento;
    doc.Messaggi = &avanzamento;
    doc.NomeFileCambiato = [this](const QString& nome) { SetNomeFile(nome); };
    doc.DopoFrontespizio = [this] { cbAdattaClick(); };
    doc.DopoMateriale = [this] {
        auto* m = PageTipologieDeiMateriali;
        DBAdvOfficeCheckBox7Click(m->TabSemplificata->ui.cbAltra);
        TTabella& t = Dati->TMateriale;
        const bool semplificata = !t.IsEmpty() && t.FieldByName(u"Semplificata"_s).AsBoolean();
        m->AdvOfficePager2->setCurrentWidget(semplificata ? static_cast<QWidget*>(m->TabSemplificata)
                                                          : static_cast<QWidget*>(m->TabDettagliata));
    };
    return doc;
}

void TFrameAttesta::Salva(const QString& percorso, bool aggiornaStato)
{
    PostaRelazioni();
    TAvanzamentoFrame avanzamento(this);
    FileDocumento(avanzamento).Salva(percorso, aggiornaStato);
    if (aggiornaStato)
        m_modificheUtente = false;
}

void TFrameAttesta::Apri(const QString& percorso)
{
    TAvanzamentoFrame avanzamento(this);
    m_modificheUtente = false; // the tables are replaced, whatever was typed
    FileDocumento(avanzamento).Apri(percorso);
}
