#pragma once
// One open document: its data module, its file name, whether it has changed
// and whether it was opened only in part, with save and open of the .DTP
// file (the eight document tables, each as a dataset block inside its own
// element of "Quarvo_Attesta"). No widgets: whoever shows the document (the
// frame, attesta-cli, a test) passes in the progress, the messages and the
// page rules of an open, and listens to the signals.
#include "docfile/TImprontaFile.h"
#include "model/IFrameAttesta.h"
#include "model/UDati.h"

#include <QList>
#include <QObject>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>

class IAvanzamento;
class IMessaggiDocumento;
class TTabella;
class TProgresso;

struct TElementoDocumento
{
    const char* elemento;      // "Frontespizio", ...
    TTabella TDati::*tabella;  // the table it stores
    const char16_t* messaggio; // shown when it cannot be loaded
};

class TDocumento : public QObject, private IFrameAttesta
{
    Q_OBJECT
public:
    static const QString SenzaNome;        // "Senza Nome"
    static const QString FormatoNonValido; // "Formato documento non valido."
    // The eight elements in file order.
    static const QList<TElementoDocumento>& Elementi();

    // A new document with a data module of its own.
    explicit TDocumento(TDati::TOpzioni opzioni = {}, QObject* parent = nullptr);
    // A document over a data module made by the caller (tools, tests).
    explicit TDocumento(std::unique_ptr<TDati> dati, QObject* parent = nullptr);
    ~TDocumento() override;

    TDati& Dati() const { return *m_dati; }
    QList<TTabella*> Tabelle() const;

    // Full path of the file, or "Senza Nome" for a document never saved.
    QString NomeFile() const { return m_nomeFile; }
    void SetNomeFile(const QString& nome);
    bool HaNome() const { return m_nomeFile != SenzaNome; }
    bool Modificato() const;
    void SetModificato(bool si);
    // A table of the last open could not be read: saving over that file
    // would drop what could not be read.
    bool ApertoInParte() const { return m_apertoInParte; }
    // True when saving to `percorso` would overwrite the file that was opened
    // only in part.
    bool SalvataggioPerdeDati(const QString& percorso) const;

    // Another program changed the file named NomeFile since this document
    // last read it or wrote it (size, times and SHA-256 of the content are
    // kept for that). A file that is gone, or never read, counts as
    // unchanged: writing there overwrites nobody's work.
    bool CambiatoSulDisco();
    // Takes the file named NomeFile, as it is on disk now, as the one this
    // document stands for (a recovered copy that replaces its original).
    void RicordaFileSulDisco();

    // A new document's logo: "Logo_QuarvoAttesta.bmp" of the program folder
    // with the fit option of the defaults file; a picture that cannot be read
    // leaves the cover without a logo. Leaves the document unmodified.
    void CaricaLogoPredefinito();

    // A box of the cover, read from the record shown (false without one).
    bool FlagFrontespizio(const QString& campo) const;

    // Which correspondence page the user sees: the record rules of
    // TRispondenza choose their defaults section by it.
    void SetPagineRispondenza(bool perito, bool ing);

    // --- what one save or open reports, passed in by the caller ---
    IAvanzamento* Avanzamento = nullptr;
    IMessaggiDocumento* Messaggi = nullptr;
    // Page rules that run while a document opens, right after their table is
    // read. A failure counts as a failure of that table.
    std::function<void()> DopoFrontespizio;
    std::function<void()> DopoMateriale;

    // Writes the document through a temporary file in the same folder that
    // then replaces `percorso`, so a failure leaves the previous file whole;
    // an existing file is kept first as "<percorso>.bak". Raises EErrore when
    // the file cannot be written; NomeFile and Modificato then stay as they
    // were.
    void Salva(const QString& percorso, bool aggiornaStato);

    enum class TEsito { Caricato, CaricatoInParte, NonValido };
    // Reads the document into the tables. A table that cannot be loaded is
    // emptied and its message shown; a file that cannot be read or parsed
    // empties all eight tables and makes the document new ("Senza Nome").
    TEsito Apri(const QString& percorso);
    // The same for a file's text already in memory (`percorso` names it).
    TEsito ApriDati(QByteArray testo, const QString& percorso);

signals:
    void NomeFileCambiato(const QString& nome);
    void ModificatoCambiato(bool modificato);

private:
    bool PaginaRispondenzaPeritoVisibile() const override { return m_perito; }
    bool PaginaRispondenzaIngVisibile() const override { return m_ing; }
    void Collega();
    TEsito Carica(char* testo, std::size_t n, const QString& percorso, TProgresso& progresso,
                  const TImprontaFile& impronta);
    void Segnala(const QString& testo);
    void PagineDalFrontespizio();

    std::unique_ptr<TDati> m_dati;
    QString m_nomeFile = SenzaNome;
    bool m_apertoInParte = false;
    TImprontaFile m_impronta; // the file as last read or written
    bool m_perito = false;
    bool m_ing = false;
};
