#pragma once
// Autosave and recovery. Every two minutes each open document that has
// changes not yet in its copy is copied at once and written in the
// background, with the document writer, to a recovery file of the per-user
// folder ("Ripristino"); the user's own file is never touched. Closing the
// tab (saved or not, as the user chose), saving the document or opening
// another one into the tab deletes its copy.
//
// Each run keeps its copies in a folder of its own, with a lock file held by
// flock for the life of the process: a folder whose lock can be taken
// belongs to a run that ended without closing its documents, and the next
// start offers what it holds (see docs/ripristino.md).
#include "app/UFrameDocumento.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <functional>

class TFMainAttesta;

struct TVoceRipristino
{
    QString Copia; // the recovery file (.DTP)
    QString Nome;  // the document's file when it was copied, or "Senza Nome"
    QDateTime Ora; // last autosave
};

class TAutosalvataggio : public QObject
{
    Q_OBJECT
public:
    static constexpr int IntervalloMs = 2 * 60 * 1000;

    // Looks after the documents of `principale`, tabs and floating windows,
    // and offers recovery into its tabs. A child of the window.
    explicit TAutosalvataggio(TFMainAttesta& principale);
    // The documents listed by `documenti`, copies under `cartella`; no
    // timer (tests, benchmarks).
    TAutosalvataggio(std::function<QList<TFrameDocumento*>()> documenti, const QString& cartella,
                     QObject* parent = nullptr);
    ~TAutosalvataggio() override;

    // "<per-user folder>/Ripristino".
    static QString CartellaPredefinita();
    QString Cartella() const { return m_cartella; }
    // Where unreadable copies are set aside.
    QString CartellaMessiDaParte() const;

    // One round now; returns how many documents were copied.
    int SalvaOra();
    // Waits until the copies being written are on disk and reported.
    void AttendiScritture();
    // The frame's recovery file once one has been written, else empty.
    QString CopiaDi(TFrameDocumento* frame) const;
    // The user closed the frame's tab: its copy goes.
    void DocumentoChiuso(TFrameDocumento* frame);

    // What runs that ended left behind: readable copies are returned (and
    // their folders held for this run until Rilascia or destruction), the
    // ones that cannot be read are moved to CartellaMessiDaParte and listed
    // in `messiDaParte`.
    QList<TVoceRipristino> Raccogli(QStringList* messiDaParte);
    // Opens `voce` in a tab of the main window (or through `apri` for the
    // other constructor); the copy then becomes that tab's own.
    bool Ripristina(const TVoceRipristino& voce);
    void Elimina(const TVoceRipristino& voce);
    // Lets go of the folders taken by Raccogli, removing the empty ones.
    void Rilascia();
    // Raccogli, then the dialog with "Ripristina" and "Elimina"; nothing
    // when nothing was left behind.
    void OffriRipristino();

    // Opens a copy into a frame of its choice (set by the main window's
    // constructor; tests may set it).
    std::function<TFrameDocumento*(const TVoceRipristino& voce)> ApriCopia;

signals:
    // A round's write ended: `scritta` false when the copy was unchanged
    // and not written again, or when it failed.
    void CopiaFinita(TFrameDocumento* frame, bool scritta);

private:
    struct TVoce
    {
        int Numero = 0;
        QByteArray Impronta; // of the copy on disk
        QString NomeScritto; // in the .ini
        quint64 Generazione = 0;
        bool InCorso = false;
        bool Chiuso = false;
        bool Scritta = false;
    };

    TVoce& Voce(TFrameDocumento* frame);
    bool PreparaSessione();
    QString File(int numero, const char* estensione) const;
    void Scarta(TFrameDocumento* frame);
    void Finito(TFrameDocumento* frame, int numero, quint64 generazione, const QByteArray& impronta, bool scritta,
                const QString& errore);
    void Segnala(const QString& documento, const QString& errore);
    TFrameDocumento* ApriNelleSchede(const TVoceRipristino& voce);

    std::function<QList<TFrameDocumento*>()> m_documenti;
    QPointer<TFMainAttesta> m_principale;
    QString m_cartella;
    QString m_sessione; // this run's folder, made at the first write
    int m_fdSessione = -1;
    QList<QPair<QString, int>> m_prese; // folders of ended runs held by Raccogli
    QHash<TFrameDocumento*, TVoce> m_voci;
    int m_contatore = 0;
    bool m_segnalato = false;
    QTimer m_timer;
    QThreadPool m_scrittura;
};
