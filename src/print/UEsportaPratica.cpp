/*
 * Exports the paperwork as a folder of separate files with a checksum index. The pages of one
 * laid-out copy are split into documents by section, each is drawn as a PDF and read back into
 * memory, and the linked files are added to the same list. Then each entry is signed if asked,
 * hashed and written into the staging folder, the index last, and the staging folder takes the
 * place of the old one. An exception before that point leaves the old folder alone.
 */
#include "print/UEsportaPratica.h"

#include "model/UDati.h"
#include "platform/EErrore.h"
#include "platform/UAnsi.h"
#include "platform/USalvataggio.h"
#include "print/IModuloQpdf.h"
#include "print/TReport.h"
#include "print/UCartellaAtomica.h"
#include "print/UStampa.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <map>

using namespace Qt::StringLiterals;

namespace {

// The documents of the paperwork, numbered by kind, so that a name means the
// same document in every export.
struct TDocumento
{
    int Numero;
    QString Nome; // without number and extension
};

// The document that the pages of a report section belong to; -1: the
// switchboard certificates, one document per switchboard.
int NumeroSezione(const QString& sezione)
{
    static const std::map<QString, int> numeri = {
        {u"Intestazione_Documento"_s, 0},
        {u"Dichiarazione_di_conformita"_s, 1},
        {u"Dichiarazione_di_conforimita_Legenda"_s, 1},
        {u"Relazione_Materiali_Semplificata"_s, 1},
        {u"Relazione_Materiali_Dettagliata"_s, 1},
        {u"Relazioni_Dichiarazione"_s, 2},
        {u"Dichiarazione_di_rispondenza_ingegnere"_s, 3},
        {u"Dichiarazione_di_rispondenza_perito"_s, 4},
        {u"Quadri"_s, -1},
    };
    auto it = numeri.find(sezione);
    // -2 marks a section that is not in the table; it must stay distinct from -1, which selects
    // the certificates.
    return it == numeri.end() ? -2 : it->second;
}

QString NomeDocumento(int numero)
{
    switch (numero) {
    case 0:
        return u"Frontespizio"_s;
    case 1:
        return u"Dichiarazione di conformita"_s;
    case 2:
        return u"Relazione tecnica"_s;
    case 3:
        return u"Dichiarazione di rispondenza"_s;
    case 4:
        return u"Dichiarazione di rispondenza professionista"_s;
    default:
        return {};
    }
}

// The title in the file's properties, where accents are welcome.
QString TitoloDocumento(int numero)
{
    switch (numero) {
    case 1:
        return u"Dichiarazione di conformità"_s;
    case 4:
        return u"Dichiarazione di rispondenza del professionista"_s;
    default:
        return NomeDocumento(numero);
    }
}

// All certificates share this number, so their files sort after the fixed documents (0 to 4) and
// differ by the switchboard's name.
constexpr int NumeroQuadri = 5;

// Takes the first field that is not blank, the identification number before the description. With
// neither, or with a row outside the table, the name is the row counted from one: row 2 gives "3".
QString NomeQuadro(TTabella& quadri, int riga)
{
    QString nome;
    if (quadri.Active() && riga >= 0 && riga < quadri.RecordCount()) {
        for (const QString& campo : {u"NumeroIdentificazione"_s, u"Descrizione"_s}) {
            const int i = quadri.FindFieldIndex(campo);
            if (i >= 0)
                nome = TestoDaAnsi(quadri.ValoreRiga(riga, i).toByteArray()).simplified();
            if (!nome.isEmpty())
                break;
        }
    }
    return nome.isEmpty() ? QString::number(riga + 1) : nome;
}

// The pages that go into one PDF, with its file name before the extension is added and the title
// for its properties.
struct TGruppoPagine
{
    QString Nome; // "05 Certificato quadro QG-01"
    QString Titolo;
    TImpaginato Pagine;
};

// Splits the pages of one copy into the documents, in the order of their numbers.
QVector<TGruppoPagine> Dividi(const TImpaginato& copia, TTabella& quadri)
{
    // Keyed by number, so the fixed documents come out in number order even if their sections are
    // interleaved in the copy.
    std::map<int, TGruppoPagine> fissi;
    QVector<TGruppoPagine> certificati;
    // Starting from 0, pages of an unknown section at the very beginning go to the front page
    // document.
    int ultimo = 0, ultimoRecord = -2;
    TGruppoPagine* corrente = nullptr;
    for (const TPagina& pagina : copia.Pagine) {
        int numero = NumeroSezione(pagina.Sezione);
        if (numero == -2) // a section the export does not know: it stays with the page before
            numero = ultimo;
        if (numero == -1) {
            // A certificate goes on while consecutive pages keep the same record. Pages of records
            // 0, 0, 1 give two certificates, the first with two pages.
            if (!corrente || ultimo != -1 || pagina.Record != ultimoRecord) {
                const QString quadro = NomeQuadro(quadri, pagina.Record);
                certificati.append({u"%1 Certificato quadro %2"_s.arg(NumeroQuadri, 2, 10, QChar(u'0'))
                                        .arg(NomeFileSicuro(quadro)),
                                    u"Certificato di conformità quadro %1"_s.arg(quadro),
                                    {}});
                // Set again after each append, since growing the vector may move its elements. The
                // pointers into the map need no such care: its nodes stay where they are.
                corrente = &certificati.last();
            }
            ultimoRecord = pagina.Record;
        } else {
            TGruppoPagine& g = fissi[numero];
            if (g.Nome.isEmpty()) {
                g.Nome = u"%1 %2"_s.arg(numero, 2, 10, QChar(u'0')).arg(NomeDocumento(numero));
                g.Titolo = TitoloDocumento(numero);
            }
            corrente = &g;
        }
        ultimo = numero;
        corrente->Pagine.Pagine.append(pagina);
    }
    QVector<TGruppoPagine> gruppi;
    for (auto& [numero, g] : fissi)
        gruppi.append(std::move(g));
    // Certificates are added after the fixed documents, in the order in which their pages were
    // met.
    gruppi += certificati;
    return gruppi;
}

QByteArray LeggiTutto(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        throw EErrore(u"Impossibile leggere il file \"%1\": %2"_s.arg(percorso, f.errorString()));
    return f.readAll();
}

void ScriviTutto(const QString& percorso, const QByteArray& dati)
{
    QSaveFile f(percorso);
    // The tests run in this order, so the save is confirmed only after all the bytes were
    // accepted; a short write, as on a full disk, ends in the exception.
    if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size() || !ConfermaSalvataggio(f))
        throw EErrore(u"Impossibile scrivere il file \"%1\": %2"_s.arg(percorso, f.errorString()));
}

int ContaPagine(const QByteArray& pdf)
{
    return ModuloQpdf().ContaPagine(pdf);
}

// The names an earlier export wrote into the folder, as its indice.txt lists them.
QStringList NomiIndice(const QString& cartella)
{
    QFile f(QDir(cartella).filePath(kNomeIndice));
    // With no index, or one above 1 MiB, no earlier names are known, and the export then
    // recognises nothing but the index itself as its own.
    if (!f.open(QIODevice::ReadOnly) || f.size() > 1024 * 1024)
        return {};
    QStringList nomi;
    for (const QByteArray& riga : f.readAll().split('\n'))
        if (riga.size() > 66 && riga.mid(64, 2) == "  ")
            nomi << QString::fromUtf8(riga.mid(66));
    return nomi;
}

// Case is ignored, because on some file systems "A.pdf" and "a.pdf" are the same file. A second
// "A.pdf" becomes "A (2).pdf", a third "A (3).pdf"; the name chosen is recorded in `usati` for the
// next calls.
QString Unico(const QString& nome, QStringList& usati)
{
    QString candidato = nome;
    const QFileInfo fi(nome);
    const QString base = fi.completeBaseName(), estensione = fi.suffix();
    for (int n = 2; usati.contains(candidato, Qt::CaseInsensitive); ++n)
        candidato = estensione.isEmpty() ? u"%1 (%2)"_s.arg(base).arg(n)
                                         : u"%1 (%2).%3"_s.arg(base).arg(n).arg(estensione);
    usati << candidato;
    return candidato;
}

} // namespace

// Turns control characters and those reserved in paths into "-": "Q1/A: piano" becomes "Q1-A-
// piano". The result can be empty, for instance for "..", so a caller needs a name to fall back
// on.
QString NomeFileSicuro(QString nome)
{
    for (QChar& c : nome)
        if (c.unicode() < 32 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'-';
    nome = nome.simplified();
    // Windows does not keep dots and blanks at the end of a name; removing a dot can uncover a
    // blank, hence one loop for both.
    while (nome.endsWith(u'.') || nome.endsWith(u' '))
        nome.chop(1);
    while (nome.startsWith(u'.'))
        nome.remove(0, 1);
    if (nome.size() > 120)
        nome.truncate(120);
    return nome;
}

bool EPdfA(const QByteArray& contenuto)
{
    // Looks for the declaration alone; whether the content really conforms is not checked.
    return ModuloQpdf().Metadati(contenuto).contains("pdfaid:part");
}

TEsitoEsportazione EsportaPratica(TDati& dati, const TOpzioniEsportazione& opzioni,
                                  const TMostraMessaggio& messaggio)
{
    if (opzioni.Cartella.isEmpty())
        throw EErrore(u"Indicare la cartella in cui esportare la pratica."_s);
    // The whole export replaces the folder of the export before in one step.
    const QStringList precedenti = NomiIndice(opzioni.Cartella);
    TCartellaAtomica lavoro(opzioni.Cartella, [&precedenti](const QString& nome) {
        return nome == kNomeIndice || precedenti.contains(nome);
    });
    const QDir cartellaLavoro(lavoro.Lavoro());

    struct TPreparato
    {
        QString Nome; // unsigned name
        QByteArray Contenuto;
        int Pagine = 0;
        bool Collegato = false;
    };
    QVector<TPreparato> preparati;
    // The index name is taken from the start: a linked "INDICE.TXT" is exported as "INDICE
    // (2).TXT" and cannot overwrite the index.
    QStringList usati{kNomeIndice};
    TEsitoEsportazione esito;

    TStampa stampa(dati, {messaggio, {}});
    const TImpaginato copia = stampa.ImpaginaCopia(opzioni.Copia);
    for (const TGruppoPagine& g : Dividi(copia, dati.TQuadri)) {
        const QString nome = Unico(g.Nome + u".pdf"_s, usati);
        const QString percorso = cartellaLavoro.filePath(nome);
        TReport::DisegnaPdf(g.Pagine, percorso, true, g.Titolo);
        preparati.append({nome, LeggiTutto(percorso), int(g.Pagine.Pagine.size()), false});
        // The drawn file is only a passage to memory. It must go before the final writing, or a
        // signed export would keep the unsigned PDF beside the ".p7m".
        QFile::remove(percorso);
    }

    TTabella& link = dati.Link;
    if (link.Active()) {
        const int campoNome = link.FindFieldIndex(u"Link"_s),
                  campoContenuto = link.FindFieldIndex(u"Contenuto"_s);
        for (int i = 0; i < link.RecordCount(); ++i) {
            QString nome = TestoDaAnsi(link.ValoreRiga(i, campoNome).toByteArray());
            // Keeps what follows the last separator of either kind: "C:\Doc\A.PDF" gives "A.PDF".
            // With no separator both searches return -1 and the name is kept from position 0.
            nome = NomeFileSicuro(nome.mid(qMax(nome.lastIndexOf(u'/'), nome.lastIndexOf(u'\\')) + 1));
            if (nome.isEmpty())
                nome = u"Allegato %1.pdf"_s.arg(i + 1);
            // Linked files share the list of used names with the drawn documents, so they cannot
            // replace one of those.
            nome = Unico(nome, usati);
            const QByteArray contenuto = link.ValoreRiga(i, campoContenuto).toByteArray();
            // Not a reason to stop: the file goes out unchanged and the caller gets a warning.
            if (!EPdfA(contenuto))
                esito.Avvisi << u"Il file collegato \"%1\" non è in formato PDF/A: è esportato così com'è."_s
                                    .arg(nome);
            preparati.append({nome, contenuto, ContaPagine(contenuto), true});
        }
    }

    // Signed and written into the work folder.
    QByteArray indice;
    for (TPreparato& p : preparati) {
        TFileEsportato f{p.Nome, p.Pagine, {}, p.Collegato};
        if (opzioni.Firma) {
            // The signed bytes replace the plain ones before the hash is taken, so the index
            // matches what is on disk; the page count was taken earlier, from the PDF.
            p.Contenuto = opzioni.Firma(p.Contenuto);
            f.Nome = p.Nome + u".p7m"_s;
        }
        f.Sha256 =
            QString::fromLatin1(QCryptographicHash::hash(p.Contenuto, QCryptographicHash::Sha256).toHex());
        ScriviTutto(cartellaLavoro.filePath(f.Nome), p.Contenuto);
        // The form of sha256sum, so that "sha256sum -c indice.txt" checks the folder.
        indice += f.Sha256.toLatin1() + "  " + f.Nome.toUtf8() + "\n";
        esito.File.append(f);
    }
    // The index lists every file but itself.
    ScriviTutto(cartellaLavoro.filePath(kNomeIndice), indice);
    // Everything is ready: into place, whole.
    lavoro.Sostituisci();
    return esito;
}
