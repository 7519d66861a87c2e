// attesta-cli allega: links a PDF file to a document, as a drop on the page
// "Link esterni" does (name, content, first-page picture), and saves it.
#include "cli/UComandi.h"
#include "cli/UDocumentoParziale.h"
#include "docfile/IAvanzamento.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/EErrore.h"
#include "print/UFileCollegati.h"

using namespace Qt::StringLiterals;

namespace {

const QString kUso = u"allega DOC.DTP FILE.pdf [-o OUT.DTP]"_s;

class TMessaggiCli : public IMessaggiDocumento
{
public:
    void Messaggio(const QString& testo) override { ScriviErr(testo + u"\n"_s); }
};

// Everything that can be judged from the arguments is checked before the document is opened, and
// the document is saved only after the link has been added. Returns 2 for wrong arguments or a
// file that cannot be linked, the code of RegolaApertura when it stops the command, 3 when the
// save fails.
int Allega(const QStringList& argomenti)
{
    QStringList posizionali;
    QString uscita;
    bool valido = true;
    for (qsizetype i = 0; i < argomenti.size(); ++i) {
        // An -o with nothing after it, or a second one once uscita is set, falls through to the
        // next branch and is refused like an unknown option.
        if (argomenti[i] == u"-o"_s && i + 1 < argomenti.size() && uscita.isEmpty())
            uscita = argomenti[++i];
        else if (argomenti[i].startsWith(u'-'))
            valido = false;
        else
            posizionali << argomenti[i];
    }
    if (!valido || posizionali.size() != 2) {
        ScriviErr(u"Uso: attesta-cli %1\n"_s.arg(kUso));
        return 2;
    }
    const QString& documento = posizionali[0];
    const QString& file = posizionali[1];
    // Without -o the document is saved over itself.
    if (uscita.isEmpty())
        uscita = documento;
    if (!FileCollegabile({file})) {
        ScriviErr(
            u"Si possono collegare al documento solo file PDF (estensione .pdf): \"%1\".\n"_s.arg(file));
        return 2;
    }

    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false;
    TDocumento doc(opzioni);
    TDati& dati = doc.Dati();
    dati.SetDefaultSoloLettura(true);
    TMessaggiCli messaggi;
    // Set before Apri, so that what the open has to say reaches standard error.
    doc.Messaggi = &messaggi;
    // Any code but zero ends the command here, with nothing linked or saved yet.
    if (const int stato = RegolaApertura(doc.Apri(documento), documento, TUsoDocumento::Salva))
        return stato;
    TFileCollegato collegato;
    // Kept apart from the save below so that a refused PDF gives 2 and a failed write gives 3; at
    // this point nothing has been written.
    try {
        collegato = AggiungiFileCollegato(dati.Link, file);
    } catch (const EErrore& e) {
        ScriviErr(e.Messaggio() + u"\n"_s);
        return 2;
    }
    try {
        doc.Salva(uscita, true);
    } catch (const std::exception& e) {
        ScriviErr(QString::fromUtf8(e.what()) + u"\n"_s);
        return 3;
    }
    // A warning does not undo the link: the document is already saved and the exit code stays 0.
    if (!collegato.Avviso.isEmpty())
        ScriviErr(collegato.Avviso + u"\n"_s);
    // The file just linked, wherever its number lists it.
    ScriviOut(u"%1 (NumeroRiga %2)%3\n"_s.arg(collegato.Link)
                  .arg(collegato.NumeroRiga)
                  .arg(collegato.Miniatura ? QString() : u", senza anteprima"_s));
    return 0;
}

// Objects at namespace scope in one file are built in the order they are defined, so kUso has to
// stay above this one, which reads it.
TRegistraComando
    reg(u"allega"_s,
        {kUso,
         u"collega FILE.pdf al documento come un trascinamento sulla pagina \"Link esterni\" (nome, "
         u"contenuto, anteprima della prima pagina) e salva in OUT, o nel documento stesso; uscita 2 "
         u"se il file non è un PDF leggibile (danneggiato, protetto da password) o non si legge o il documento "
         u"non è leggibile, 3 se non si può "
         u"salvare"_s,
         Allega});

} // namespace
