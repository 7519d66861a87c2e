#pragma once
// One open document: its data module, its file name, whether it has changed
// and whether it was opened only in part, with save and open of the .DTP
// file (the eight document tables, each as a dataset block inside its own
// element of "Quarvo_Attesta"). No widgets: whoever shows the document (the
// frame, attesta-cli, a test) passes in the progress, the messages and the
// page rules of an open, and listens to the signals.
#include "docfile/TImprontaFile.h"
#include "docfile/UErroreApertura.h"
#include "model/IFrameAttesta.h"
#include "model/UDati.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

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
    static const QString SenzaNome; // "Senza Nome"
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
    // Changed since it was last saved or opened: a record posted or deleted,
    // or a value written into a record not yet posted (typed, imported,
    // filled by the wizard), through the tables or any view of them.
    // ModificatoCambiato tells every change of it.
    bool Modificato() const;
    // False takes the document as it is now as the saved one.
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
    // empties all eight tables and makes the document new ("Senza Nome"),
    // and its error says why (UltimoErrore). Every message comes once the
    // progress is down.
    TEsito Apri(const QString& percorso);
    // The same for a file's text already in memory (`percorso` names it).
    TEsito ApriDati(QByteArray testo, const QString& percorso);
    // Why the last open found no document; empty after one that did.
    const std::optional<TErroreApertura>& UltimoErrore() const { return m_errore; }

signals:
    void NomeFileCambiato(const QString& nome);
    void ModificatoCambiato(bool modificato);

private:
    bool PaginaRispondenzaPeritoVisibile() const override { return m_perito; }
    bool PaginaRispondenzaIngVisibile() const override { return m_ing; }
    friend class TMessaggiRinviati;
    void Collega();
    // `testoIntatto(n)`: the first n bytes of the text as they were before
    // the parse worked on them in place, to say where its XML is broken.
    TEsito Carica(char* testo, std::size_t n, const QString& percorso, TProgresso& progresso,
                  const TImprontaFile& impronta, const std::function<QByteArray(std::size_t)>& testoIntatto);
    TEsito NonValido(const TErroreApertura& errore);
    void Segnala(const QString& testo, bool errore = false);
    void PagineDalFrontespizio();
    void NotaCambio(TTabella* istanza, TCambio tipo);
    void RicordaRighe();
    void IstanzaDistrutta(QObject* istanza);
    void AggiornaModificato();

    std::unique_ptr<TDati> m_dati;
    QString m_nomeFile = SenzaNome;
    bool m_apertoInParte = false;
    TImprontaFile m_impronta; // the file as last read or written
    std::optional<TErroreApertura> m_errore;
    // Table instances in edit with values written since they entered it.
    QSet<QObject*> m_inCorso;
    // Rows of each table as last saved or opened: emptying a table runs no
    // record rule, yet it changes the document (an undo, a host reply).
    QHash<const TTabella*, int> m_righe;
    bool m_modificatoDetto = false; // what ModificatoCambiato last told
    bool m_caricando = false;
    // While an open runs, its messages wait here for the progress to go.
    bool m_rinvia = false;
    QList<std::pair<QString, bool>> m_rinviati; // text, is the open's error
    bool m_perito = false;
    bool m_ing = false;
};
