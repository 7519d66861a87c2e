#pragma once
// The editor of one open document: the tool bar, the eight pages of
// data-bound controls and the rules behind them. One frame per tab; the frame
// owns its data module for exactly as long as it lives.
#include "app/UFrameDocumento.h"
#include "editor/USceltaFile.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QToolBar;
class QWidget;
class TDati;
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
class TVisibilitaRispondenza;
class TAvanzamentoFrame;
class TFileDocumento;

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
    bool FileSalvaExecute() override;
    void PostaModifichePendenti() override;

    void SetModificato(bool valore);
    QString NomeFile() const;
    void SetNomeFile(const QString& nome);

    // --- commands ---
    bool FileSalvaComeExecute();
    bool FileApriExecute();
    void FileStampaExecute();
    void FileRecuperaExecute();
    // Writes the document; raises EErrore when it cannot.
    void Salva(const QString& percorso, bool aggiornaStato);
    void Apri(const QString& percorso);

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

    // The file dialogs of the frame go through this seam (tests answer it).
    void SetSceltaFile(TSceltaFile scelta) { m_sceltaFile = std::move(scelta); }

    // --- members named by the document's rules ---
    QWidget* MyParent = nullptr;
    TDati* Dati = nullptr;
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

    TPager* AdvOfficePager1 = nullptr;
    TPager* AdvOfficePager3 = nullptr; // report pages
    TPaginaFrontespizio* PageFrontespizio = nullptr;
    TPaginaConformita* PageDichiarazioneDiConformita = nullptr;
    TPaginaRispondenzaPerito* PageDichiarazioneDiRispondenzaPerito = nullptr;
    TPaginaRispondenzaIng* pageDichiarazioneDiRispondenzaIng = nullptr;
    TPaginaMateriali* PageTipologieDeiMateriali = nullptr;
    QWidget* PageRelazioni = nullptr;
    TPaginaCertificato* PageCertificato = nullptr;
    TPaginaLink* Pagelink = nullptr;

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
    QWidget* PaginaRelazione(const QString& nomeBox) const;

private:
    void CreaAzioni();
    void CreaPagine();
    void CollegaRegole();
    void CaricaLogoPredefinito();
    void ApriInModifica(TDataSource* ds);
    void CreaPaginaRelazione(const QString& nomeBox, const QString& titolo, QChar gruppo);
    void ChiudiPaginaRelazione(const QString& nomeBox);
    bool FlagFrontespizio(const QString& campo) const;
    TFileDocumento FileDocumento(TAvanzamentoFrame& avanzamento);
    void SalvaConNome(const QString& percorso);
    void Esclusivo(const QList<TDBCheckBox*>& gruppo, TDBCheckBox* cliccato);
    QString Scegli(const TImpostazioniDialogo& dialogo);
    QString CartellaProposta() const;

    TSceltaFile m_sceltaFile;
    std::unique_ptr<TVisibilitaRispondenza> m_visibilita;
    QString m_nomeFile;
    QString m_ultimaCartella;
    bool m_modificheUtente = false; // typed since the last save or open, not yet posted
};
