#pragma once
// The editor of one open document: the tool bar, the eight pages of
// data-bound controls and the rules behind them. One frame per tab; the
// document itself (data module, file name, modified flag) is a TDocumento
// that the frame owns and shows, and replaces when another file is opened.
#include "app/UFrameDocumento.h"
#include "docfile/TBloccoDocumento.h"
#include "editor/TPaginaPigra.h"
#include "editor/USceltaFile.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QToolBar;
class QWidget;
class TDati;
class TTabella;
class TDataSource;
class TDBCheckBox;
class TPager;
class TPaginaFrontespizio;
class TPaginaConformita;
class TPaginaRispondenzaPerito;
class TPaginaRispondenzaIng;
class TPaginaMateriali;
class TPaginaCertificato;
class TPaginaLink;
class TAvanzamentoFrame;
class TDocumento;
class TFinestraMessaggi;
struct TMessaggioFinestra;

// A logo file's bytes as stored in a document: a bitmap as it is, PNG or
// JPEG converted to a bitmap on white. Raises EErrore for anything else.
QByteArray LogoComeBmp(const QByteArray& contenuto, const QString& nome);

class TFrameAttesta : public TFrameDocumento
{
    Q_OBJECT
public:
    // Indexes of the main pager's pages.
    enum Pagina {
        PaginaFrontespizio = 0,
        PaginaConformita = 1,
        PaginaRispondenzaPerito = 2,
        PaginaRispondenzaIng = 3,
        PaginaMateriali = 4,
        PaginaRelazioni = 5,
        PaginaCertificato = 6,
        PaginaLink = 7
    };

    explicit TFrameAttesta(QWidget* parent = nullptr);
    ~TFrameAttesta() override;

    // --- TFrameDocumento ---
    void MyCreate(QWidget* pagina) override;
    void MyDestroy() override;
    bool Modificato() const override;
    QString NomeFile() const override;
    bool FileSalvaExecute() override;
    void PostaModifichePendenti() override;
    bool ApriFile(const QString& percorso) override { return Apri(percorso); }
    bool Intatto() const override;
    bool ApriRipristino(const QString& copia, const QString& nome) override;

    void SetModificato(bool valore);
    void SetNomeFile(const QString& nome);

    // The document shown; null only before MyCreate and after MyDestroy.
    TDocumento* Documento() const override { return m_documento.get(); }
    // Opened in read-only mode because another user holds the file: "Salva"
    // is refused, "Salva come" allowed.
    bool SolaLettura() const override { return m_solaLettura; }
    // The lock file held on the document's file (see docfile/TBloccoDocumento).
    const TBloccoDocumento& Blocco() const { return m_blocco; }
    TDati* Dati() const;

    // --- commands ---
    bool FileSalvaComeExecute();
    bool FileApriExecute();
    void FileStampaExecute();
    bool FileSalvaPdfExecute();
    bool FileFirmaPdfExecute(); // "Salva PDF...": the last print of this tab
    void FileRecuperaExecute();
    // Writes the document; raises EErrore when it cannot.
    void Salva(const QString& percorso, bool aggiornaStato);
    // Reads the file into a fresh document that replaces the shown one only
    // when the file could be read. False when it could not.
    bool Apri(const QString& percorso);

    // --- logo block ---
    void cbAdattaClick();
    void iLogoDblClick();
    void AdvGlowButton1Click(); // "Salva LOGO"
    void AdvGlowButton2Click(); // "Azzera LOGO"

    // --- page rules ---
    void AggiornaDocumentiAllegati(QObject* sender);
    bool AdvOfficePager1Changing(int nuovaPagina) const;
    void DBAdvOfficeCheckBox9Click(TDBCheckBox* sender);
    void DBAdvOfficeCheckBox14Click(TDBCheckBox* sender);
    void DBAdvOfficeCheckBox7Click(TDBCheckBox* sender);
    void AdvOfficePager2Change(int pagina);
    void ChiudiRelazioni();
    void RiapriRelazioni();
    void PostaRelazioni(); // pending edits of the report pages' lines
    void ImpostaPagineRispondenza();

    // --- standards wizard, host program, material lists (UFrameAttestaOspite.cpp) ---
    void AdvToolButton1Click();
    qint64 GetQuarvoHandle() const;
    qint64 WMCopyData(const TMessaggioFinestra& messaggio);
    void ImportaMaterialiExecute();
    // The frame's own window, to which the host sends its replies.
    TFinestraMessaggi* Finestra = nullptr;

    // The file dialogs of the frame go through this seam (tests answer it).
    void SetSceltaFile(TSceltaFile scelta) { m_sceltaFile = std::move(scelta); }

    // --- members named by the document's rules ---
    QWidget* MyParent = nullptr;
    TDataSource* DSFrontespizio = nullptr;
    TDataSource* DSAttesta = nullptr;
    TDataSource* DSRispondenza = nullptr;
    TDataSource* DSMateriale = nullptr;
    TDataSource* DSArticoliNota = nullptr;
    TDataSource* DSQuadri = nullptr;
    TDataSource* DSLink = nullptr;

    QToolBar* BarraStrumenti = nullptr;
    QAction* FileApri = nullptr;
    QAction* FileSalva = nullptr;
    QAction* FileSalvaCome = nullptr;
    QAction* FileStampa = nullptr;
    QAction* FileRecupera = nullptr;
    QAction* FileEsporta = nullptr;
    QAction* FileSalvaPdf = nullptr;
    QAction* FileFirmaPdf = nullptr;
    QAction* AnnullaEliminazione = nullptr;
    void AnnullaEliminazioneExecute();

    // Checks before a print, run after the pending edits are posted and
    // before the options dialog; returning false cancels the print.
    std::function<bool()> PrimaDiStampare;
    // The joined PDF of this tab's last print; empty before the first.
    const QByteArray& UltimaStampa() const { return m_ultimaStampa; }

    TPager* AdvOfficePager1 = nullptr;
    TPager* AdvOfficePager3 = nullptr; // report pages
    // The pages are built when first shown or reached (the cover at once):
    // `->` builds one on demand.
    TPaginaPigra<TPaginaFrontespizio> PageFrontespizio;
    TPaginaPigra<TPaginaConformita> PageDichiarazioneDiConformita;
    TPaginaPigra<TPaginaRispondenzaPerito> PageDichiarazioneDiRispondenzaPerito;
    TPaginaPigra<TPaginaRispondenzaIng> pageDichiarazioneDiRispondenzaIng;
    TPaginaPigra<TPaginaMateriali> PageTipologieDeiMateriali;
    QWidget* PageRelazioni = nullptr; // only the report pager, which the rules read at once
    TPaginaPigra<TPaginaCertificato> PageCertificato;
    TPaginaPigra<TPaginaLink> Pagelink;
    // Runs `fai` on every page of the main pager already built, and on each
    // other one once it is (controls that need wiring, whichever page).
    void PerOgniPagina(QObject* contesto, const std::function<void(QWidget* pagina)>& fai);

    TImpostazioniDialogo OpenDialog;
    TImpostazioniDialogo SaveDialog;

    // The technical-report editor of a report page is made by the report
    // editor's code: it fills `pagina` and is told before the page closes.
    std::function<void(QWidget* pagina, const QString& titolo, QChar gruppo)> CreaEditoreRelazione;
    std::function<void(QWidget* pagina)> ChiudiEditoreRelazione;

    // The eleven boxes in tag order, and the two exclusive groups.
    QList<TDBCheckBox*> CaselleAllegati() const;
    QList<TDBCheckBox*> GruppoTipoLavoro() const;
    QList<TDBCheckBox*> GruppoUso() const;
    // Greys the pages that a cover box unlocks while it is not ticked, with
    // the hint that says which box; shown again when such a page is clicked.
    void AggiornaPagineBloccate();
    const QString& UltimoSuggerimento() const { return m_ultimoSuggerimento; }
    QWidget* PaginaRelazione(const QString& nomeBox) const;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;
    void showEvent(QShowEvent* evento) override;

private:
    void CreaAzioni();
    void CollegaStampa();
    QString NomePdfProposto() const;
    // The reference of the cover, else its client, as a file name; empty
    // when neither gives one.
    QString NomeDaFrontespizio() const;
    // What "Salva" proposes for a new document: that name, else "Senza
    // Nome", with ".DTP", in the folder the dialog starts in.
    QString NomeDocumentoProposto() const;
    void CreaPagine();
    // The catalogs of the document shown, after the window's first paint.
    void CaricaCataloghiDopo();
    void CollegaRegole();
    std::unique_ptr<TDocumento> NuovoDocumento();
    void Adotta(std::unique_ptr<TDocumento> documento);
    void DopoApertura();
    void CollegaImportazioni();
    void ApriInModifica(TDataSource* ds);
    void CreaPaginaRelazione(const QString& nomeBox, const QString& titolo, QChar gruppo);
    void ChiudiPaginaRelazione(const QString& nomeBox);
    bool FlagFrontespizio(const QString& campo) const;
    bool SalvaConNome(const QString& percorso);
    bool ConfermaSovrascritturaParziale(const QString& percorso);
    bool Leggi(const QString& percorso);
    bool BloccaPerApertura(const QString& percorso, TBloccoDocumento& blocco, bool& solaLettura);
    void Esclusivo(const QList<TDBCheckBox*>& gruppo, TDBCheckBox* cliccato);
    QString Scegli(const TImpostazioniDialogo& dialogo);
    QString CartellaProposta(bool salva) const;

    void AggiornaStatoModifica();
    void MostraSuggerimento(const QString& testo);
    void CreaAnnullaEliminazione();
    void SetSolaLettura(bool si);
    void SeguiEliminazioni();
    void DimenticaEliminazione();

    TSceltaFile m_sceltaFile;
    bool m_toccato = false;            // a value was written since the new document was made
    bool m_modificatoMostrato = false; // the state last told to the tab
    QString m_ultimoSuggerimento;
    TTabella* m_ultimaEliminata = nullptr; // whose last deleted record can be put back
    std::unique_ptr<TDocumento> m_documento;
    QString m_ultimaCartella;
    QByteArray m_ultimaStampa;
    TBloccoDocumento m_blocco;
    bool m_solaLettura = false;
};
