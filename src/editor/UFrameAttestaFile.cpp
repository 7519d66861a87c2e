// Save, save as and open from the frame: dialogs, progress window, messages.
#include "editor/UFrameAttesta.h"

#include "app/UDomandaFileCambiato.h"
#include "app/UDomandaInUso.h"
#include "app/UMessaggi.h"
#include "app/UPreferenze.h"
#include "app/UProgressBar.h"
#include "docfile/IAvanzamento.h"
#include "docfile/TDocumento.h"
#include "editor/TDBCheckBox.h"
#include "editor/TPager.h"
#include "editor/UPaginaMateriali.h"
#include "editor/UTabDettagliata.h"
#include "editor/UTabSemplificata.h"
#include "model/UDati.h"
#include "platform/UUtilita.h"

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
    void Errore(const QString& testo) override { MostraErrore(testo, m_frame); }

private:
    QWidget* m_frame;
    std::unique_ptr<TFProgress> m_progress;
};

QString TFrameAttesta::CartellaProposta(bool salva) const
{
    // The document's own folder, else the last one used in this tab, else
    // the last one this user chose in that dialog (kept between runs), else
    // the user's documents: never the folder the program was started from.
    if (m_documento && m_documento->HaNome() && QFileInfo(NomeFile()).isAbsolute())
        return QFileInfo(NomeFile()).absolutePath();
    if (!m_ultimaCartella.isEmpty())
        return m_ultimaCartella;
    const QString recente = CartellaRecente(salva ? u"Salva"_s : u"Apri"_s);
    if (!recente.isEmpty())
        return recente;
    const QString documenti = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documenti).isDir() ? documenti : QDir::homePath();
}

QString TFrameAttesta::Scegli(const TImpostazioniDialogo& dialogo)
{
    TImpostazioniDialogo d = dialogo;
    d.Cartella = CartellaProposta(dialogo.Salva);
    const QString scelto = m_sceltaFile ? m_sceltaFile(d, this) : QString();
    if (!scelto.isEmpty()) {
        m_ultimaCartella = QFileInfo(scelto).absolutePath();
        SetCartellaRecente(dialogo.Salva ? u"Salva"_s : u"Apri"_s, m_ultimaCartella);
    }
    return ConEstensione(scelto, dialogo.Estensione);
}

bool TFrameAttesta::ConfermaSovrascritturaParziale(const QString& percorso)
{
    if (!m_documento->SalvataggioPerdeDati(percorso))
        return true;
    return DomandaConferma(u"Il documento è stato aperto solo in parte: salvandolo sul file originale si perdono i "
                           u"dati che non è stato possibile leggere. Salvare comunque?"_s,
                           TRisposta::No, this) == TRisposta::Si;
}

bool TFrameAttesta::FileSalvaExecute()
{
    if (m_documento->HaNome() && m_solaLettura) {
        MostraMessaggio(u"Il documento è aperto in sola lettura perché è in uso da un altro utente: per salvare le "
                        u"modifiche usare \"Salva come\" e scegliere un altro nome."_s,
                        this);
        return false;
    }
    if (m_documento->HaNome()) {
        // Someone who opened it anyway since then would lose their work.
        if (const auto altro = m_blocco.PresoDaAltri();
            altro && DomandaConferma(u"Nel frattempo %1 ha aperto questo documento scegliendo \"Apri comunque\": "
                                     u"se lo salvate entrambi, chi salva per ultimo cancella le modifiche "
                                     u"dell'altro. Salvare ora?"_s.arg(altro->Descrizione()),
                                     TRisposta::No, this) != TRisposta::Si)
            return false;
        // Another program's changes since the open are not overwritten
        // without the user's word ("Salva come..." keeps both).
        if (m_documento->CambiatoSulDisco()) {
            switch (DomandaFileCambiato(NomeFile(), this)) {
            case TSceltaFileCambiato::Sovrascrivi:
                break;
            case TSceltaFileCambiato::SalvaCome:
                return FileSalvaComeExecute();
            case TSceltaFileCambiato::Annulla:
                return false;
            }
        }
        // A file that was read only in part keeps what could not be read
        // unless the user agrees to lose it; otherwise a new name is asked.
        if (!ConfermaSovrascritturaParziale(NomeFile()))
            return FileSalvaComeExecute();
        Salva(NomeFile(), true);
        return true;
    }
    SaveDialog.NomeFile = NomeDocumentoProposto();
    const QString percorso = Scegli(SaveDialog);
    if (percorso.isEmpty())
        return false;
    return SalvaConNome(percorso);
}

QString TFrameAttesta::NomeDocumentoProposto() const
{
    QString nome = NomeDaFrontespizio();
    if (nome.isEmpty())
        nome = TDocumento::SenzaNome;
    return UnisciPercorso(CartellaProposta(true), nome + u'.' + SaveDialog.Estensione);
}

bool TFrameAttesta::FileSalvaComeExecute()
{
    SaveDialog.NomeFile = m_documento->HaNome() ? NomeFile() : NomeDocumentoProposto();
    const QString percorso = Scegli(SaveDialog);
    if (percorso.isEmpty())
        return false;
    return SalvaConNome(percorso);
}

bool TFrameAttesta::SalvaConNome(const QString& percorso)
{
    // Two tabs on one file would overwrite each other's work.
    if (ApertoAltrove && ApertoAltrove(percorso, false)) {
        MostraMessaggio(u"Il file \"%1\" è aperto in un'altra scheda: sceglierne un altro o chiudere prima "
                        u"quella scheda."_s.arg(QDir::toNativeSeparators(percorso)),
                        this);
        return false;
    }
    if (!ConfermaSovrascritturaParziale(percorso))
        return false;
    // A file another user has open is theirs to save.
    if (const auto titolare = TBloccoDocumento::Titolare(percorso)) {
        MostraMessaggio(u"Il file \"%1\" è in uso da %2: sceglierne un altro."_s.arg(
                            QDir::toNativeSeparators(percorso), titolare->Descrizione()),
                        this);
        return false;
    }
    // The tab takes the new name only once the file is written: a save that
    // fails leaves the caption naming the file that really holds the document.
    Salva(percorso, true);
    // The new file is this tab's now: locked, and no longer read-only.
    TBloccoDocumento blocco;
    blocco.Prendi(percorso);
    m_blocco = std::move(blocco);
    SetSolaLettura(false);
    return true;
}

bool TFrameAttesta::FileApriExecute()
{
    // Opening replaces the tab's document: its changes are saved or given up
    // by the user's choice, never dropped without a word.
    if (Modificato()) {
        switch (DomandaSalvareModifiche(this)) {
        case TRisposta::Si:
            if (!FileSalvaExecute())
                return false;
            break;
        case TRisposta::No:
            break;
        case TRisposta::Nessuna:
            return false;
        }
    }
    OpenDialog.Titolo = u"File documento Quarvo_Attesta"_s;
    OpenDialog.Estensione = u"DTP"_s;
    OpenDialog.Filtro = u"Documento DTP|*.DTP|Tutti i Files|*.*"_s;
    OpenDialog.NomeFile.clear();
    const QString percorso = Scegli(OpenDialog);
    if (percorso.isEmpty())
        return false;
    // A file another tab shows comes to the front there: one tab per file.
    // Nothing is opened in this tab then.
    if (ApertoAltrove && ApertoAltrove(percorso, true))
        return false;
    return Apri(percorso);
}

void TFrameAttesta::Salva(const QString& percorso, bool aggiornaStato)
{
    PostaRelazioni();
    TAvanzamentoFrame avanzamento(this);
    m_documento->Avanzamento = &avanzamento;
    m_documento->Messaggi = &avanzamento;
    struct TStacca
    {
        TDocumento* d;
        ~TStacca() { d->Avanzamento = nullptr, d->Messaggi = nullptr; }
    } stacca{m_documento.get()};
    m_documento->Salva(percorso, aggiornaStato);
    if (aggiornaStato) {
        DimenticaEliminazione();
        emit FileUsato(m_documento->NomeFile());
    }
}

bool TFrameAttesta::BloccaPerApertura(const QString& percorso, TBloccoDocumento& blocco, bool& solaLettura)
{
    if (!QFileInfo(percorso).isFile())
        return true; // the open says why it cannot be read
    if (const auto titolare = TBloccoDocumento::Titolare(percorso)) {
        switch (DomandaDocumentoInUso(percorso, *titolare, this)) {
        case TSceltaInUso::SolaLettura:
            solaLettura = true;
            return true;
        case TSceltaInUso::Comunque:
            blocco.Prendi(percorso, true);
            return true;
        case TSceltaInUso::Annulla:
            return false;
        }
    }
    // A folder where the lock cannot be written does not stop the open.
    blocco.Prendi(percorso);
    return true;
}

bool TFrameAttesta::Apri(const QString& percorso)
{
    TBloccoDocumento blocco;
    bool solaLettura = false;
    if (!BloccaPerApertura(percorso, blocco, solaLettura) || !Leggi(percorso))
        return false;
    m_blocco = std::move(blocco);
    SetSolaLettura(solaLettura);
    emit FileUsato(m_documento->NomeFile());
    return true;
}

bool TFrameAttesta::ApriRipristino(const QString& copia, const QString& nome)
{
    const bool haNome = nome != TDocumento::SenzaNome && QFileInfo(nome).isAbsolute();
    TBloccoDocumento blocco;
    bool solaLettura = false;
    if ((haNome && !BloccaPerApertura(nome, blocco, solaLettura)) || !Leggi(copia))
        return false;
    // The copy stands for the user's file: "Salva" writes there, and asks
    // first if another program changes that file from now on.
    m_documento->SetNomeFile(haNome ? nome : TDocumento::SenzaNome);
    m_documento->RicordaFileSulDisco();
    m_documento->SetModificato(true);
    m_blocco = std::move(blocco);
    SetSolaLettura(solaLettura);
    return true;
}

bool TFrameAttesta::Leggi(const QString& percorso)
{
    // The file is read into a document of its own, so that a file that is
    // not a document leaves the tab exactly as it was.
    std::unique_ptr<TDocumento> nuovo = NuovoDocumento();
    {
        TAvanzamentoFrame avanzamento(this);
        nuovo->Avanzamento = &avanzamento;
        nuovo->Messaggi = &avanzamento;
        const TDocumento::TEsito esito = nuovo->Apri(percorso);
        nuovo->Avanzamento = nullptr;
        nuovo->Messaggi = nullptr;
        if (esito == TDocumento::TEsito::NonValido)
            return false;
    }
    ChiudiRelazioni();
    Adotta(std::move(nuovo));
    DopoApertura();
    return true;
}

void TFrameAttesta::DopoApertura()
{
    // The display rules of the opened document: the logo fit, the
    // "Altra documentazione" box with the material sub-page, the
    // correspondence pages and the report pages.
    cbAdattaClick();
    // A material page not built yet takes them when it is.
    PageTipologieDeiMateriali.QuandoCostruita(this, [this](TPaginaMateriali* m) {
        if (!Dati())
            return;
        DBAdvOfficeCheckBox7Click(m->TabSemplificata->ui.cbAltra);
        TTabella& t = Dati()->TMateriale;
        const bool semplificata = !t.IsEmpty() && t.FieldByName(u"Semplificata"_s).AsBoolean();
        m->AdvOfficePager2->setCurrentWidget(semplificata ? static_cast<QWidget*>(m->TabSemplificata)
                                                          : static_cast<QWidget*>(m->TabDettagliata));
    });
    ImpostaPagineRispondenza();
    RiapriRelazioni();
    AggiornaPagineBloccate();
}

void TFrameAttesta::SetSolaLettura(bool si)
{
    m_solaLettura = si;
    // The tab and the title say it.
    emit NomeFileCambiato(NomeFile());
}
