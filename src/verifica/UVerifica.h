#pragma once
// "Controlla documento": the checks of what the user typed. A headless
// checker that reads an open document and lists its problems, each pointing
// at the field and the frame page where it is typed. It never changes the
// document: the checks advise, they block nothing.
#include "verifica/UProvince.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class TDati;

// "errore": certainly wrong; "avviso": probably incomplete.
enum class TGravita { Avviso, Errore };
QString NomeGravita(TGravita gravita);

// Pages of the document frame, in the frame's order.
enum class TPaginaVerifica {
    Frontespizio = 0,
    Conformita = 1,
    RispondenzaPerito = 2,
    RispondenzaIng = 3,
    Materiali = 4,
    Relazioni = 5,
    Certificato = 6,
    Link = 7
};
QString TitoloPagina(TPaginaVerifica pagina);

struct TProblema
{
    QString Tabella; // "TAttesta"
    QString Campo;   // "PartitaIVA"; empty when the problem is the whole table
    TPaginaVerifica Pagina = TPaginaVerifica::Frontespizio;
    TGravita Gravita = TGravita::Avviso;
    QString Messaggio;
    int Riga = -1; // record of a table with many records (articles, certificates)
    int PaginaStampa = 0; // page of the printed copy it concerns; 0: none
};

class TVerificaDocumento
{
public:
    // `oggi` is the date against which declaration dates are checked.
    explicit TVerificaDocumento(TElencoProvince province, QDate oggi = QDate::currentDate());

    // Every problem of the document, in page order. Reads the records being
    // edited as they stand; moves no cursor and writes nothing.
    QList<TProblema> Verifica(TDati& dati) const;

    // The fields checked while the user types (partita IVA, CAP, province).
    bool ControllaDigitando(const QString& tabella, const QString& campo) const;
    // The certain error of such a field for `valore`, if any; `comune` is
    // the text of the field's town (CampoComune), which decides for a
    // province whether an abbreviation not in the list can be Sardinian.
    std::optional<QString> ErroreDiCampo(const QString& tabella, const QString& campo, const QString& valore,
                                         const QString& comune = {}) const;
    // The town field typed beside a province field ("ComuneSede" for
    // "ProvinciaSede"); empty for other fields.
    QString CampoComune(const QString& tabella, const QString& campo) const;

    const TElencoProvince& Province() const { return m_province; }
    QDate Oggi() const { return m_oggi; }

private:
    TElencoProvince m_province;
    QDate m_oggi;
};

// True when any problem of the list is an "errore".
bool CiSonoErrori(const QList<TProblema>& problemi);
