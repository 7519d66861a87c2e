#pragma once
// The data module of one document: its tables, the print copies, the report
// lines ready for print and its own copy of the catalogs, with the record
// rules that fill new declarations from the installer defaults and mark the
// document modified. One per open document; nothing is shared.
#include "model/TTabella.h"
#include "model/UClienteFrontespizio.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class IFrameAttesta;

class TDati : public QObject
{
    Q_OBJECT
public:
    // Receives the message of a catalog that failed to load; the module is
    // created all the same.
    using TSegnalaErrore = std::function<void(const QString& messaggio)>;

    struct TOpzioni
    {
        TSegnalaErrore erroreCataloghi;
        // Told at once of each warning of the record rules (see Avvisi).
        TSegnalaErrore avviso;
        bool caricaCataloghi = true; // false: the catalogs stay closed (batch tools)
        // The catalogs wait for AssicuraCataloghi instead of loading at
        // creation: a window shows the document first.
        bool cataloghiDopo = false;
    };

    // Runs DataModuleCreate.
    explicit TDati(QObject* parent = nullptr);
    explicit TDati(TOpzioni opzioni, QObject* parent = nullptr);
    // Runs DataModuleDestroy.
    ~TDati() override;

    // --- document tables ---
    TTabella TFrontespizio;
    TTabella TAttesta;
    TTabella TRispondenza;
    TTabella TMateriale;
    TTabella TArticoliNota;
    TTabella TArticoliNotaTmp;
    TTabella TArticoliNotaApp;
    TTabella TRelazione;
    TTabella TQuadri;
    TTabella Link;
    TTabella DettaglioRelazioni;
    // --- print copies ---
    TTabella PrintAttesta;
    TTabella PrintRispondenza;
    // --- catalogs ---
    TTabella Norme;
    TTabella Generi;
    TTabella Relazioni;

    // Marks the document changed since it was last saved or opened.
    bool Modificato() const { return m_modificato; }
    void SetModificato(bool si);

    // The owning frame; the TRispondenza rules ask it which correspondence
    // page is visible. Without a frame neither page counts as visible.
    IFrameAttesta* FrameAttesta() const { return m_frame; }
    void SetFrameAttesta(IFrameAttesta* frame) { m_frame = frame; }

    // Full path of the installer defaults file to read and to write:
    // "QuarvoAttesta.ini" in the program folder, or in the per-user folder
    // when the program folder cannot be written; one fixed path when set.
    QString PercorsoDefault() const;
    QString PercorsoDefaultScrittura() const;
    // The same for a data module whose path was never set, without making one.
    static QString PercorsoDefaultProgramma();
    static QString PercorsoDefaultProgrammaScrittura();
    void SetPercorsoDefault(const QString& percorso) { m_percorsoDefault = percorso; }
    // While true the declaration rules still read the defaults but write
    // nothing back: inspection tools open documents without side effects,
    // and every document is loaded so (only the user's own posts count).
    bool DefaultSoloLettura() const { return m_defaultSoloLettura; }
    void SetDefaultSoloLettura(bool si) { m_defaultSoloLettura = si; }

    // Folder of the switchboard certificate texts (the program folder).
    QString CartellaTesti() const { return m_cartella; }
    void SetCartellaTesti(const QString& cartella) { m_cartella = cartella; }

    // Message of the catalog loading failure at creation; empty when none.
    QString ErroreCataloghi() const { return m_erroreCataloghi; }
    // Loads the catalogs of a module made with `cataloghiDopo`, once; the
    // code that reads a catalog calls it first. Does nothing otherwise.
    void AssicuraCataloghi();
    bool CataloghiInAttesa() const { return m_cataloghiInAttesa; }

    // The declaration of correspondence holds something that a fresh record
    // with the installer's defaults would not: data the user typed.
    bool RispondenzaConDatiInseriti();

    // Warnings of the record rules that never stop a post (a switchboard
    // text that cannot be read, a defaults file that cannot be written),
    // each once since the last AzzeraAvvisi. While collecting, they are
    // kept for the caller instead of being told at once.
    QStringList Avvisi() const { return m_avvisi; }
    void AzzeraAvvisi() { m_avvisi.clear(); }
    void SetRaccogliAvvisi(bool si) { m_raccogliAvvisi = si; }

signals:
    void ModificatoCambiato(bool modificato);

private:
    void DefinisciTabelle();
    void CollegaRegole();
    void DataModuleCreate();
    void DataModuleDestroy();
    void CaricaCataloghiSegnalando();
    void Segna(TTabella& tabella);

    void TFrontespizioBeforePost(TTabella& t);
    void TFrontespizioCalcFields(TTabella& t);
    void TAttestaAfterInsert(TTabella& t);
    void TAttestaBeforePost(TTabella& t);
    void TRispondenzaAfterInsert(TTabella& t);
    void TRispondenzaBeforePost(TTabella& t);
    void TQuadriAfterInsert(TTabella& t);
    void TQuadriTipoQuadroChange(TTabella& t);
    void TQuadriBeforePost(TTabella& t);
    void LinkAfterInsert(TTabella& t);
    QString SezioneRispondenza() const;
    void RiempiRispondenzaNuova(TTabella& t, const QString& sezione);
    void Avvisa(const QString& testo);
    void ScriviDefault(const std::function<void(const QString&)>& scrivi);
    void ClienteDalFrontespizio(TTabella& dichiarazione);
    bool AggiornaDitta() const;

    TOpzioni m_opzioni;
    IFrameAttesta* m_frame = nullptr;
    bool m_modificato = false;
    bool m_defaultSoloLettura = false;
    QString m_cartella;
    QString m_percorsoDefault;
    QString m_erroreCataloghi;
    bool m_cataloghiInAttesa = false;
    QStringList m_avvisi;
    bool m_raccogliAvvisi = false;
    TClienteFrontespizio m_cliente; // the declarations' client follows the cover's
};
