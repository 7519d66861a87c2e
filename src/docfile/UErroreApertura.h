#pragma once
// Why a file could not be opened as a document, in the words the user reads
// (the program's error box, attesta-cli's standard error): each names the
// file and says what is wrong with it.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <optional>

namespace pugi {
struct xml_parse_result;
class xml_document;
} // namespace pugi

enum class TCausaApertura {
    Mancante,     // "Il file NAME non esiste."
    Cartella,     // "NAME è una cartella, non un documento."
    Permesso,     // "Non hai il permesso di leggere NAME."
    Vuoto,        // "Il file NAME è vuoto."
    NonDocumento, // "NAME non è un documento di Quarvo Attesta."
    Danneggiato,  // "Il documento NAME è danneggiato: ..."
    Illeggibile   // "Il file NAME non si può leggere: ..."
};

struct TErroreApertura
{
    TCausaApertura Causa;
    QString Testo; // the whole message
};

// The message of `causa` for the file `percorso`; `dettaglio` says what the
// reader found (Danneggiato) or what the system said (Illeggibile). A file
// that is not a document, or whose XML is broken, is first of all "Formato
// documento non valido.", then the cause.
TErroreApertura ErroreApertura(TCausaApertura causa, const QString& percorso, const QString& dettaglio = {});

// What can be told of `percorso` before reading it: missing, a folder, a
// device or pipe (never read: it may never end), or out of reach.
std::optional<TErroreApertura> ControllaPrimaDiLeggere(const QString& percorso);

// A file that could not be read: `codice` is the system's error number.
TErroreApertura ErroreDiLettura(const QString& percorso, int codice);

// Text that the XML reader refused (`risultato`; `testo` as it was before
// the reader worked on it): a document whose XML is broken, or something
// else altogether. A document that does not end with its root's closing tag
// was cut short, and its end is the place named; otherwise the reader's
// first error, with line and column. `parziale` is what the reader built
// before it stopped: the table it was in is named.
TErroreApertura ErroreXml(const QString& percorso, const pugi::xml_parse_result& risultato,
                          const pugi::xml_document& parziale, const QByteArray& testo);

// The XML parsed but holds none of the document's tables and is not rooted
// in "Quarvo_Attesta": some other program's file.
TErroreApertura ErroreNonDocumento(const QString& percorso);
