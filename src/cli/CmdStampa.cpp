// attesta-cli print: the print of the program, without the options dialog
// and the viewer: the recipients come from --copie, the joined document goes
// to the file given with -o.
#include "cli/UComandi.h"
#include "cli/UDocumentoParziale.h"
#include "platform/USalvataggio.h"
#include "docfile/IAvanzamento.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/EErrore.h"
#include "print/UStampa.h"

#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

const QString kUso = u"print FILE.DTP [--copie \"Committente,Comune\"] -o OUT.pdf"_s;

// Empty strings mean "not given yet": LeggiArgomenti relies on this to spot a second document name
// and a missing -o.
struct TArgomenti
{
    QString documento, uscita;
    // Stays empty without --copie, which asks for one copy with no recipient.
    QStringList copie;
};

class TMessaggiCli : public IMessaggiDocumento
{
public:
    void Messaggio(const QString& testo) override { ScriviErr(testo + u"\n"_s); }
};

// Recipients by their captions in the options dialog; case and blanks
// around the names do not matter.
QStringList Destinatari(const QString& elenco)
{
    QStringList copie;
    // Empty parts are dropped here and parts of blanks only just below, so "Comune, ,Committente,"
    // still gives two names.
    for (const QString& parte : elenco.split(u',', Qt::SkipEmptyParts)) {
        const QString nome = parte.simplified();
        if (nome.isEmpty())
            continue;
        // The list's own spelling is kept, not the typed one, so with a caption "Comune" the text
        // "comune, COMUNE" yields a single "Comune". Copies follow the order in which they were
        // typed.
        auto it = std::find_if(DestinatariCopie().cbegin(), DestinatariCopie().cend(),
                               [&](const QString& d) { return d.compare(nome, Qt::CaseInsensitive) == 0; });
        // An unknown name stops the command rather than being skipped, otherwise a copy would be
        // missing without notice. Stampa turns this into exit 2.
        if (it == DestinatariCopie().cend())
            throw EErrore(u"Destinatario sconosciuto: \"%1\". Destinatari possibili: %2."_s.arg(
                nome, DestinatariCopie().join(u", "_s)));
        if (!copie.contains(*it))
            copie << *it;
    }
    return copie;
}

// Consumes its own copy of the list from the front. Returns false for a usage error and lets the
// EErrore of an unknown recipient through. A repeated option replaces the earlier value.
bool LeggiArgomenti(QStringList argomenti, TArgomenti& a)
{
    while (!argomenti.isEmpty()) {
        const QString arg = argomenti.takeFirst();
        // takeFirst needs a non-empty list, so an option that stands last without its value is
        // refused before the branches that take one.
        if ((arg == u"-o"_s || arg == u"--copie"_s) && argomenti.isEmpty())
            return false;
        // The known options must come before the test for a leading '-', which rejects whatever is
        // left. In the joined form, mid(8) drops the eight characters of "--copie=", so
        // "--copie=Comune" passes on "Comune".
        if (arg == u"-o"_s)
            a.uscita = argomenti.takeFirst();
        else if (arg == u"--copie"_s)
            a.copie = Destinatari(argomenti.takeFirst());
        else if (arg.startsWith(u"--copie="_s))
            a.copie = Destinatari(arg.mid(8));
        else if (arg.startsWith(u'-') || !a.documento.isEmpty())
            return false;
        else
            a.documento = arg;
    }
    return !a.documento.isEmpty() && !a.uscita.isEmpty();
}

// Copies in blocks of 1 MiB (1 << 20 bytes), so a large PDF is not held in memory whole.
void CopiaRisultato(const QString& da, const QString& a)
{
    QFile sorgente(da);
    // QSaveFile writes beside the target and replaces it only on commit: an error thrown before
    // that leaves an existing file at that path as it was.
    QSaveFile destinazione(a);
    if (!sorgente.open(QIODevice::ReadOnly))
        throw EErrore(u"Impossibile leggere \"%1\": %2"_s.arg(da, sorgente.errorString()));
    if (!destinazione.open(QIODevice::WriteOnly))
        throw EErrore(u"Impossibile scrivere \"%1\": %2"_s.arg(a, destinazione.errorString()));
    while (!sorgente.atEnd()) {
        const QByteArray blocco = sorgente.read(1 << 20);
        // A short write only ends the loop; whether the copy succeeded is decided by the
        // confirmation that follows.
        if (destinazione.write(blocco) != blocco.size())
            break;
    }
    if (!ConfermaSalvataggio(destinazione))
        throw EErrore(u"Impossibile scrivere \"%1\": %2"_s.arg(a, destinazione.errorString()));
}

// Returns 2 for wrong arguments or an unreadable document, 1 when the print fails and 0 otherwise.
// A partial document also gives 0 here; StatoFinale makes it 1.
int Stampa(const QStringList& argomenti)
{
    TArgomenti a;
    try {
        if (!LeggiArgomenti(argomenti, a)) {
            ScriviErr(u"Uso: attesta-cli %1\n"_s.arg(kUso));
            return 2;
        }
    } catch (const EErrore& e) {
        ScriviErr(e.Messaggio() + u"\n"_s);
        return 2;
    }

    TDati::TOpzioni opzioni;
    opzioni.caricaCataloghi = false; // printing reads no catalog
    TDocumento documento(opzioni);
    TDati& dati = documento.Dati();
    // A batch print leaves the installer's defaults as they are.
    dati.SetDefaultSoloLettura(true);
    TMessaggiCli messaggi;
    documento.Messaggi = &messaggi;
    // With TUsoDocumento::Stampa a partial document only brings a warning, so the one non-zero
    // status possible here is 2.
    if (const int stato = RegolaApertura(documento.Apri(a.documento), a.documento, TUsoDocumento::Stampa))
        return stato;

    QString unito;
    try {
        // The first callback sends texts to standard error; the second takes the path of the
        // finished file and copies it to the -o path.
        TStampa stampa(dati, {[](const QString& testo) { ScriviErr(testo + u"\n"_s); },
                              [&](const QString& percorso) {
                                  try {
                                      CopiaRisultato(percorso, a.uscita);
                                  } catch (...) {
                                      // The removal at the end of Stampa is not reached once an
                                      // exception leaves this callback, so the temporary file goes
                                      // here. The bare throw keeps the exception's type for the
                                      // EErrore handler below.
                                      QFile::remove(percorso);
                                      throw;
                                  }
                              }});
        unito = stampa.Esegui(a.copie);
    } catch (const EErrore& e) {
        ScriviErr(e.Messaggio() + u"\n"_s);
        return 1;
    }
    // The joined document has been copied: nothing stays in the temporary folder.
    QFile::remove(unito);
    return 0;
}

// Runs during static initialization, before main looks the command up. kUso is defined earlier in
// the same file and is therefore already built.
TRegistraComando reg(u"print"_s,
                     {kUso,
                      u"stampa il documento in un unico PDF, con una copia per ogni destinatario indicato (come "
                      u"nelle opzioni di stampa: "_s + DestinatariCopie().join(u", "_s) +
                          u"; nessuno: una copia senza destinatario) seguita dai file collegati (uscita 1 da un documento "
                          u"aperto solo in parte)"_s,
                      Stampa});

} // namespace
