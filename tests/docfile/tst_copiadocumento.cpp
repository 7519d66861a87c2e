// The autosave copy of a document: taken without disturbing the document
// (states, cursors, records being typed), sharing nothing the user can still
// change, and saved apart from it.
#include "docfile/TDocumento.h"
#include "docfile/UCopiaDocumento.h"
#include "model/UDati.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

// The module is built without catalogues and set up before the document takes ownership of it
// through the move, so d is null after the last line. Callers reach it again with Dati().
std::unique_ptr<TDocumento> Nuovo()
{
    TDati::TOpzioni o;
    o.caricaCataloghi = false;
    auto d = std::make_unique<TDati>(o);
    d->SetDefaultSoloLettura(true);
    return std::make_unique<TDocumento>(std::move(d));
}

void Articolo(TTabella& t, const QString& descrizione)
{
    t.Append();
    t.FieldByName(u"Descrizione"_s).SetAsString(descrizione);
    t.Post();
}

// Reads the rows by index and leaves the cursor alone, so it can be called on a table whose
// current record matters to the test.
QStringList Descrizioni(TTabella& t)
{
    QStringList d;
    const int campo = t.FindFieldIndex(u"Descrizione"_s);
    for (int r = 0; r < t.RecordCount(); ++r)
        d << t.ValoreRiga(r, campo).toString();
    return d;
}

} // namespace

class TestCopiaDocumento : public QObject
{
    Q_OBJECT
private slots:
    // Two records are in progress at once when the copy is taken: an edit on row 1 of three
    // articles and the insert of the cover.
    void recordInCorsoSenzaDisturbo()
    {
        auto doc = Nuovo();
        TDati& d = doc->Dati();
        TTabella& art = d.TArticoliNota;
        Articolo(art, u"Interruttore"_s);
        Articolo(art, u"Presa"_s);
        Articolo(art, u"Cavo"_s);
        // The middle row, so a copy that left the cursor on the first or the last record would
        // show up in RecNo.
        art.MoveTo(1);
        art.Edit();
        art.FieldByName(u"Descrizione"_s).SetAsString(u"Presa Schuko"_s); // typed, not posted
        // The cover of a new document is in insert state from the start.
        QCOMPARE(d.TFrontespizio.State(), TStato::Insert);
        d.TFrontespizio.FieldByName(u"Committente"_s).SetAsString(u"Condominio Aurora"_s);
        // The typing above may have set the flag. It is cleared here, and the spy starts after it,
        // so whatever is found later comes from the copy alone.
        doc->SetModificato(false);
        QSignalSpy cambi(&art, &TTabella::Cambiato);

        std::unique_ptr<TDocumento> copia = CopiaDocumento(*doc);

        // The document is as the user left it.
        QCOMPARE(art.State(), TStato::Edit);
        QCOMPARE(art.RecNo(), 1);
        QCOMPARE(art.FieldByName(u"Descrizione"_s).AsString(), u"Presa Schuko"_s);
        QCOMPARE(d.TFrontespizio.State(), TStato::Insert);
        QCOMPARE(cambi.count(), 0);
        QVERIFY(!doc->Modificato());
        // The copy holds what was typed.
        TTabella& artCopia = copia->Dati().TArticoliNota;
        // Still three rows in the same order: the pending edit takes the place of "Presa" and does
        // not add a fourth row.
        QCOMPARE(Descrizioni(artCopia), (QStringList{u"Interruttore"_s, u"Presa Schuko"_s, u"Cavo"_s}));
        QCOMPARE(copia->Dati().TFrontespizio.RecordCount(), 1);
        QCOMPARE(copia->Dati().TFrontespizio.FieldByName(u"Committente"_s).AsString(), u"Condominio Aurora"_s);
        // Later typing does not reach the copy.
        art.FieldByName(u"Descrizione"_s).SetAsString(u"Presa bipasso"_s);
        // Posting puts the new text into the source's own record, which is a stronger check than
        // typing: row 1 of the copy must still read "Presa Schuko".
        art.Post();
        QCOMPARE(Descrizioni(artCopia)[1], u"Presa Schuko"_s);
    }

    void salvataggioSuUnAltroThread()
    {
        auto doc = Nuovo();
        TDati& d = doc->Dati();
        for (int i = 0; i < 50; ++i)
            Articolo(d.TArticoliNota, u"Articolo %1"_s.arg(i));
        d.Link.Append();
        d.Link.FieldByName(u"Link"_s).SetAsString(u"SCHEMA.PDF"_s);
        d.Link.FieldByName(u"Contenuto"_s).SetAsBytes(QByteArray(300000, 'x'));
        d.Link.Post();
        doc->SetModificato(true);
        QTemporaryDir dir;
        const QString utente = dir.filePath(u"Utente.DTP"_s);
        // Saving with true gives the document its file name, which the copy is later expected to
        // carry.
        doc->Salva(utente, true);
        // Left in insert state on purpose: 50 posted articles and this one make the 51 that are
        // read back.
        d.TArticoliNota.Append();
        d.TArticoliNota.FieldByName(u"Descrizione"_s).SetAsString(u"Nuovo in corso"_s);

        std::unique_ptr<TDocumento> copia = CopiaDocumento(*doc);
        // Taken before the save, so the comparison at the end covers both writing and reading
        // back.
        const QByteArray impronta = ImprontaDocumento(*copia);
        const QString file = dir.filePath(u"copia.DTP"_s);
        // The lambda holds copia and file by reference; the join keeps both alive until the thread
        // is done. With false the copy does not take the name copia.DTP.
        std::thread scrittura([&] { copia->Salva(file, false); });
        scrittura.join();
        QCOMPARE(copia->NomeFile(), utente); // the copy keeps the document's name
        QCOMPARE(doc->NomeFile(), utente);
        QCOMPARE(d.TArticoliNota.State(), TStato::Insert);

        auto riletto = Nuovo();
        QCOMPARE(riletto->Apri(file), TDocumento::TEsito::Caricato);
        QCOMPARE(riletto->Dati().TArticoliNota.RecordCount(), 51);
        QCOMPARE(Descrizioni(riletto->Dati().TArticoliNota).last(), u"Nuovo in corso"_s);
        QCOMPARE(riletto->Dati().Link.FieldByName(u"Contenuto"_s).AsBytes().size(), 300000);
        QCOMPARE(ImprontaDocumento(*riletto), impronta);
    }

    void improntaSegueIValori()
    {
        auto a = Nuovo();
        auto b = Nuovo();
        const QByteArray vuota = ImprontaDocumento(*CopiaDocumento(*a));
        // Two documents built apart give the same fingerprint, so it depends on the values and not
        // on the instance.
        QCOMPARE(ImprontaDocumento(*CopiaDocumento(*b)), vuota);
        Articolo(a->Dati().TArticoliNota, u"Quadro"_s);
        const QByteArray una = ImprontaDocumento(*CopiaDocumento(*a));
        QVERIFY(una != vuota);
        Articolo(b->Dati().TArticoliNota, u"Quadro"_s);
        QCOMPARE(ImprontaDocumento(*CopiaDocumento(*b)), una);
        // A value moved between fields is a change.
        a->Dati().TArticoliNota.Edit();
        // One letter less with the same number of records: the fingerprint has to follow the text
        // and not just the counts.
        a->Dati().TArticoliNota.FieldByName(u"Descrizione"_s).SetAsString(u"Quadr"_s);
        a->Dati().TArticoliNota.Post();
        QVERIFY(ImprontaDocumento(*CopiaDocumento(*a)) != una);
    }
};

QTEST_GUILESS_MAIN(TestCopiaDocumento)
#include "tst_copiadocumento.moc"
