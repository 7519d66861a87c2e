#pragma once
// The document file (.DTP): the eight document tables of a TDati, each as a
// dataset block inside its own element of "Quarvo_Attesta". Save, open and
// the two document properties, without any widget: the frame supplies the
// progress window, the message box and the page rules through the members
// below.
#include <QList>
#include <QString>
#include <cstddef>
#include <functional>

class IAvanzamento;
class IMessaggiDocumento;
class TDati;
class TTabella;
class TProgresso;

struct TElementoDocumento
{
    const char* elemento;         // "Frontespizio", ...
    TTabella TDati::*tabella;     // the table it stores
    const char16_t* messaggio;    // shown when it cannot be loaded
};

class TFileDocumento
{
public:
    static const QString SenzaNome; // "Senza Nome"
    static const QString FormatoNonValido; // "Formato documento non valido."
    // The eight elements in file order.
    static const QList<TElementoDocumento>& Elementi();

    explicit TFileDocumento(TDati& dati) : m_dati(dati) {}

    IAvanzamento* Avanzamento = nullptr;
    IMessaggiDocumento* Messaggi = nullptr;
    // Page rules that run while a document opens, right after their table
    // is read: the logo fit option and the "Altra documentazione" rule with
    // the choice of the material sub-page. A failure counts as a failure of
    // that table.
    std::function<void()> DopoFrontespizio;
    std::function<void()> DopoMateriale;
    // Called whenever NomeFile changes (the frame shows it in its tab).
    std::function<void(const QString&)> NomeFileCambiato;

    QString NomeFile() const { return m_nomeFile; }
    void SetNomeFile(const QString& nome);
    bool Modificato() const;
    void SetModificato(bool si);

    // Writes the document through a temporary file in the same folder that
    // then replaces `percorso`, so a failure leaves the previous file whole.
    // Raises EErrore when the file cannot be written; NomeFile and
    // Modificato then stay as they were.
    void Salva(const QString& percorso, bool aggiornaStato);

    enum class TEsito { Caricato, CaricatoInParte, NonValido };
    // Reads the document into the tables. A table that cannot be loaded is
    // emptied and its message shown; a file that cannot be read or parsed
    // empties all eight tables and makes the document new ("Senza Nome").
    TEsito Apri(const QString& percorso);
    // The same for a file's text already in memory (`percorso` names it).
    TEsito ApriDati(QByteArray testo, const QString& percorso);

    QList<TTabella*> Tabelle() const;

private:
    TEsito Carica(char* testo, std::size_t n, const QString& percorso, TProgresso& progresso);
    void Segnala(const QString& testo);
    static void Svuota(TTabella& t);

    TDati& m_dati;
    QString m_nomeFile = SenzaNome;
};
