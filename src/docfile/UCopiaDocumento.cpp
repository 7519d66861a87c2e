/*
 * Reads the tables of an open document into a plain snapshot of values, then builds a separate
 * document or a SHA-256 digest from it. Tables are matched by their position in
 * TDocumento::Elementi, fields by name. Taking the snapshot leaves the source tables as they are;
 * rebuilding works on a new data module, whose tables are stripped of their callbacks before rows
 * go in. CopiaDocumento and ImprontaDocumento chain these steps for a live document.
 */
#include "docfile/UCopiaDocumento.h"

#include "docfile/TDocumento.h"
#include "model/UDati.h"

#include <QCryptographicHash>
#include <QDate>

namespace {

TIstantaneaDocumento::TTabellaFoto Fotografa(TTabella& t)
{
    TIstantaneaDocumento::TTabellaFoto foto;
    if (!t.Active())
        return foto;
    // Indexes and names are filled together, so value k of a row belongs to Campi[k]; Riempi
    // relies on this pairing.
    QList<int> campi;
    for (int i = 0; i < t.FieldCount(); ++i)
        if (!t.FieldDefs()[i].Calcolato) {
            campi << i;
            foto.Campi << t.FieldDefs()[i].Nome;
        }
    foto.Righe.reserve(t.RecordCount() + 1);
    // ValoreRiga gives the record being edited as typed, and never moves the
    // cursor or posts.
    for (int r = 0; r < t.RecordCount(); ++r) {
        QVariantList riga;
        riga.reserve(campi.size());
        for (int i : campi)
            riga << t.ValoreRiga(r, i);
        foto.Righe << riga;
    }
    // A record being inserted is not among the rows yet: it goes last.
    if (t.State() == TStato::Insert) {
        QVariantList riga;
        for (int i : campi)
            riga << t.Field(i).Value();
        foto.Righe << riga;
    }
    return foto;
}

// The copy's tables take rows as they are: no rule fills, checks or marks
// anything.
void SenzaRegole(TTabella& t)
{
    t.AfterInsert = nullptr;
    t.BeforePost = nullptr;
    t.AfterPost = nullptr;
    t.AfterDelete = nullptr;
    for (const TDefCampo& d : t.FieldDefs())
        t.SetOnChange(d.Nome, nullptr);
}

void Riempi(TTabella& t, const TIstantaneaDocumento::TTabellaFoto& foto)
{
    if (!t.Active())
        t.Open();
    if (t.Modificabile())
        t.Cancel();
    t.EmptyTable();
    SenzaRegole(t);
    QList<int> campi;
    // A name the table doesn't have gives a negative index, and its values are skipped below.
    for (const QString& nome : foto.Campi)
        campi << t.FindFieldIndex(nome);
    t.DisableControls();
    t.SetIgnoraSoloLettura(true);
    // Runs also when a row fails to go in: the half-filled record is cancelled first, then the
    // read-only check and the controls are put back.
    struct TFine
    {
        TTabella& t;
        ~TFine()
        {
            if (t.Modificabile())
                t.Cancel();
            t.SetIgnoraSoloLettura(false);
            t.EnableControls();
        }
    } fine{t};
    for (const QVariantList& riga : foto.Righe) {
        t.Append();
        for (int k = 0; k < campi.size(); ++k)
            if (campi[k] >= 0)
                t.Field(campi[k]).SetValue(riga[k]);
        t.Post();
    }
}

void Aggiungi(QCryptographicHash& h, qint64 n)
{
    // The bytes go in as they lie in memory, so digests compare only between machines of the same
    // byte order.
    h.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
}

void Aggiungi(QCryptographicHash& h, const QVariant& v)
{
    const int tipo = v.isValid() ? v.typeId() : 0;
    // Type and length go in ahead of the bytes, so neighbouring values can't run together:
    // "ab","c" and "a","bc" give different digests, and so do a null and an empty string.
    Aggiungi(h, tipo);
    QByteArray b;
    switch (tipo) {
    case 0: break;
    case QMetaType::QByteArray: b = v.toByteArray(); break;
    case QMetaType::QDate: b = QByteArray::number(v.toDate().toJulianDay()); break;
    default: b = v.toString().toUtf8(); break;
    }
    Aggiungi(h, b.size());
    h.addData(b);
}

} // namespace

TIstantaneaDocumento FotografaDocumento(TDocumento& origine)
{
    TIstantaneaDocumento foto = FotografaDati(origine.Dati());
    foto.NomeFile = origine.NomeFile();
    return foto;
}

TIstantaneaDocumento FotografaDati(TDati& dati)
{
    TIstantaneaDocumento foto;
    for (const TElementoDocumento& e : TDocumento::Elementi())
        foto.Tabelle << Fotografa(dati.*e.tabella);
    return foto;
}

std::unique_ptr<TDocumento> DocumentoDaIstantanea(const TIstantaneaDocumento& foto)
{
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    auto dati = std::make_unique<TDati>(std::move(opzioni));
    dati->SetDefaultSoloLettura(true);
    const QList<TElementoDocumento>& elementi = TDocumento::Elementi();
    // The shorter list sets the end: a snapshot with fewer tables leaves the remaining ones
    // unfilled.
    for (qsizetype i = 0; i < elementi.size() && i < foto.Tabelle.size(); ++i)
        Riempi((*dati).*elementi[i].tabella, foto.Tabelle[i]);
    auto copia = std::make_unique<TDocumento>(std::move(dati));
    copia->SetNomeFile(foto.NomeFile);
    return copia;
}

std::unique_ptr<TDocumento> CopiaDocumento(TDocumento& origine)
{
    return DocumentoDaIstantanea(FotografaDocumento(origine));
}

QByteArray ImprontaIstantanea(const TIstantaneaDocumento& foto)
{
    // NomeFile is left out, so the same values under another file name give the same digest.
    // Counts of fields and rows mark where one table ends and the next begins.
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const auto& t : foto.Tabelle) {
        Aggiungi(h, t.Campi.size());
        for (const QString& c : t.Campi)
            h.addData(c.toUtf8() + '\0');
        Aggiungi(h, t.Righe.size());
        for (const QVariantList& riga : t.Righe)
            for (const QVariant& v : riga)
                Aggiungi(h, v);
    }
    return h.result();
}

QByteArray ImprontaDocumento(TDocumento& documento)
{
    return ImprontaIstantanea(FotografaDocumento(documento));
}
