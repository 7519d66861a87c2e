#include "docfile/UCopiaDocumento.h"

#include "docfile/TDocumento.h"
#include "model/UDati.h"

#include <QCryptographicHash>
#include <QDate>

namespace {

// The copy's tables take rows as they are: no rule fills, checks or marks
// anything, and the copy never touches the defaults file.
void SenzaRegole(TTabella& t)
{
    t.AfterInsert = nullptr;
    t.BeforePost = nullptr;
    t.AfterPost = nullptr;
    t.AfterDelete = nullptr;
    for (const TDefCampo& d : t.FieldDefs())
        t.SetOnChange(d.Nome, nullptr);
}

void CopiaTabella(TTabella& origine, TTabella& copia)
{
    if (!copia.Active())
        copia.Open();
    if (copia.Modificabile())
        copia.Cancel();
    copia.EmptyTable();
    SenzaRegole(copia);
    if (!origine.Active())
        return;
    QList<QPair<int, int>> campi; // origin field, copy field
    for (int i = 0; i < origine.FieldCount(); ++i) {
        const TDefCampo& d = origine.FieldDefs()[i];
        const int j = copia.FindFieldIndex(d.Nome);
        if (!d.Calcolato && j >= 0)
            campi.append({i, j});
    }
    copia.DisableControls();
    copia.SetIgnoraSoloLettura(true);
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
    } fine{copia};
    // ValoreRiga gives the record being edited as typed, and never moves the
    // cursor or posts.
    for (int r = 0; r < origine.RecordCount(); ++r) {
        copia.Append();
        for (const auto& [i, j] : campi)
            copia.Field(j).SetValue(origine.ValoreRiga(r, i));
        copia.Post();
    }
    // A record being inserted is not among the rows yet: it goes last.
    if (origine.State() == TStato::Insert) {
        copia.Append();
        for (const auto& [i, j] : campi)
            copia.Field(j).SetValue(origine.Field(i).Value());
        copia.Post();
    }
}

void Aggiungi(QCryptographicHash& h, const QVariant& v)
{
    const int tipo = v.isValid() ? v.typeId() : 0;
    h.addData(QByteArrayView(reinterpret_cast<const char*>(&tipo), sizeof tipo));
    QByteArray b;
    switch (tipo) {
    case 0: break;
    case QMetaType::QByteArray: b = v.toByteArray(); break;
    case QMetaType::QDate: b = QByteArray::number(v.toDate().toJulianDay()); break;
    default: b = v.toString().toUtf8(); break;
    }
    const qint64 n = b.size();
    h.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
    h.addData(b);
}

} // namespace

std::unique_ptr<TDocumento> CopiaDocumento(TDocumento& origine)
{
    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    auto dati = std::make_unique<TDati>(std::move(opzioni));
    dati->SetDefaultSoloLettura(true);
    TDati& da = origine.Dati();
    for (const TElementoDocumento& e : TDocumento::Elementi())
        CopiaTabella(da.*e.tabella, (*dati).*e.tabella);
    auto copia = std::make_unique<TDocumento>(std::move(dati));
    copia->SetNomeFile(origine.NomeFile());
    return copia;
}

QByteArray ImprontaDocumento(TDocumento& documento)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (TTabella* t : documento.Tabelle()) {
        const qint64 righe = t->Active() ? t->RecordCount() : -1;
        h.addData(QByteArrayView(reinterpret_cast<const char*>(&righe), sizeof righe));
        for (int r = 0; r < righe; ++r)
            for (int i = 0; i < t->FieldCount(); ++i)
                if (!t->FieldDefs()[i].Calcolato)
                    Aggiungi(h, t->ValoreRiga(r, i));
    }
    return h.result();
}
