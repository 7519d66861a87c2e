/*
 * Works out why a file can't be opened and words it for the user. ControllaPrimaDiLeggere looks at
 * the path before any reading, ErroreDiLettura turns a system error number into a cause, and
 * ErroreXml examines text the XML reader refused. They all end in ErroreApertura, which picks the
 * sentence for the cause, so the wording of a message is settled in one place. Nothing is thrown
 * or shown here: the caller gets the cause and the finished text.
 */
#include "docfile/UErroreApertura.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <pugixml.hpp>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString FormatoNonValido = u"Formato documento non valido."_s;

// What the user recognises: the path as it was given, in the system's form.
QString Nome(const QString& percorso)
{
    return QDir::toNativeSeparators(percorso);
}

// The phrases complete "non si può leggere: ...", hence the small initial and no full stop. Codes
// not listed fall back on the system's own text, which comes in the locale's encoding.
QString DescriviErrno(int codice)
{
    switch (codice) {
    case EIO:
        return u"errore di lettura del disco"_s;
    case ELOOP:
        return u"troppi collegamenti simbolici nel percorso"_s;
    case ENAMETOOLONG:
        return u"il percorso è troppo lungo"_s;
    case ENOMEM:
        return u"memoria insufficiente"_s;
    case EMFILE:
    case ENFILE:
        return u"troppi file aperti"_s;
    case ENXIO:
    case ENODEV:
        return u"il dispositivo non è disponibile"_s;
    case ETXTBSY:
    case EBUSY:
        return u"il file è in uso"_s;
    default:
        break;
    }
    return QString::fromLocal8Bit(std::strerror(codice));
}

// The reader's first complaint, in words of the user's language.
QString DescriviStato(pugi::xml_parse_status stato, bool allaFine)
{
    // Whatever the reader stumbled on there, a text that stops inside its
    // markup was cut short (a copy broken off, a full disk).
    if (allaFine && stato != pugi::status_out_of_memory)
        return u"il file si interrompe prima della fine"_s;
    switch (stato) {
    case pugi::status_end_element_mismatch:
        return u"un elemento si chiude con un nome diverso da quello con cui si apre"_s;
    case pugi::status_bad_start_element:
        return u"l'apertura di un elemento non è valida"_s;
    case pugi::status_bad_end_element:
        return u"la chiusura di un elemento non è valida"_s;
    case pugi::status_bad_attribute:
        return u"un attributo non è valido"_s;
    case pugi::status_bad_cdata:
        return u"una sezione CDATA non è chiusa"_s;
    case pugi::status_bad_comment:
        return u"un commento non è chiuso"_s;
    case pugi::status_bad_pi:
        return u"un'istruzione di elaborazione non è valida"_s;
    case pugi::status_bad_doctype:
        return u"una dichiarazione DOCTYPE non è valida"_s;
    case pugi::status_bad_pcdata:
        return u"un testo non è valido"_s;
    case pugi::status_unrecognized_tag:
        return u"un marcatore non è riconosciuto"_s;
    case pugi::status_no_document_element:
        return u"non contiene alcun elemento"_s;
    case pugi::status_out_of_memory:
        return u"memoria insufficiente per leggerlo"_s;
    default:
        break;
    }
    return u"errore di lettura del testo XML"_s;
}

// Line and column (both from 1, the column in characters) of byte `offset`.
std::pair<qsizetype, qsizetype> Posizione(const QByteArray& testo, qsizetype offset)
{
    // An offset outside the text is brought to its nearest end, so the loop never reads past it.
    offset = std::clamp<qsizetype>(offset, 0, testo.size());
    qsizetype riga = 1, colonna = 1;
    for (qsizetype i = 0; i < offset; ++i) {
        const unsigned char c = static_cast<unsigned char>(testo[i]);
        if (c == '\n') {
            ++riga;
            colonna = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++colonna; // continuation bytes of UTF-8 belong to one character
        }
    }
    return {riga, colonna};
}

// The table whose block the reader was in: the deepest of the document's
// elements on the path of last children, the one being read when it stopped.
QString SezioneAperta(const pugi::xml_document& parziale)
{
    static const QSet<QByteArray> tabelle = {"Frontespizio", "Attesta",   "Rispondenza", "Materiale",
                                             "ArticoliNota", "Relazione", "Quadri",      "Link"};
    QString sezione;
    // The reader appends nodes as it meets them, so the last children lead to where it stopped.
    // Going on after a match lets a deeper table replace an outer one; with no match the result is
    // empty and no section is named.
    for (pugi::xml_node n = parziale.document_element(); n; n = n.last_child())
        if (n.type() == pugi::node_element && tabelle.contains(QByteArray(n.name())))
            sezione = QString::fromUtf8(n.name());
    return sezione;
}

bool SembraDocumento(const QByteArray& testo)
{
    // The tag is sought without its ">", so a root with attributes counts too. The first 4096
    // bytes leave room for a declaration or comments ahead of it.
    return testo.left(4096).contains("<Quarvo_Attesta");
}

} // namespace

TErroreApertura ErroreApertura(TCausaApertura causa, const QString& percorso, const QString& dettaglio)
{
    const QString nome = Nome(percorso);
    switch (causa) {
    case TCausaApertura::Mancante:
        return {causa, u"Il file %1 non esiste."_s.arg(nome)};
    case TCausaApertura::Cartella:
        return {causa, u"%1 è una cartella, non un documento."_s.arg(nome)};
    case TCausaApertura::Permesso:
        return {causa, u"Non hai il permesso di leggere %1."_s.arg(nome)};
    case TCausaApertura::Vuoto:
        return {causa, u"Il file %1 è vuoto."_s.arg(nome)};
    case TCausaApertura::NonDocumento:
        return {causa, FormatoNonValido + u'\n' + u"%1 non è un documento di Quarvo Attesta."_s.arg(nome)};
    case TCausaApertura::Danneggiato:
        // Name and detail go in with a single arg call: with two in a row, a "%2" inside the file
        // name would be taken for the place of the detail.
        return {causa,
                FormatoNonValido + u'\n' + u"Il documento %1 è danneggiato: %2."_s.arg(nome, dettaglio)};
    case TCausaApertura::Illeggibile:
        break;
    }
    return {causa, u"Il file %1 non si può leggere: %2."_s.arg(nome, dettaglio)};
}

std::optional<TErroreApertura> ControllaPrimaDiLeggere(const QString& percorso)
{
    if (percorso.isEmpty())
        return ErroreApertura(TCausaApertura::Mancante, percorso);
    struct stat st
    {
    };
    // stat follows symbolic links, so a link to a folder is reported as a folder. It needs no read
    // permission on the file itself: passing this check doesn't mean the file can be read, and a
    // refusal then comes through ErroreDiLettura.
    if (::stat(QFile::encodeName(percorso).constData(), &st) != 0)
        return ErroreDiLettura(percorso, errno);
    if (S_ISDIR(st.st_mode))
        return ErroreApertura(TCausaApertura::Cartella, percorso);
    if (!S_ISREG(st.st_mode))
        return ErroreApertura(TCausaApertura::NonDocumento, percorso);
    return std::nullopt;
}

TErroreApertura ErroreDiLettura(const QString& percorso, int codice)
{
    switch (codice) {
    // ENOTDIR means that a part of the path taken for a folder isn't one, so the file can't exist
    // there.
    case ENOENT:
    case ENOTDIR:
        return ErroreApertura(TCausaApertura::Mancante, percorso);
    case EACCES:
    case EPERM:
        return ErroreApertura(TCausaApertura::Permesso, percorso);
    case EISDIR:
        return ErroreApertura(TCausaApertura::Cartella, percorso);
    default:
        break;
    }
    return ErroreApertura(TCausaApertura::Illeggibile, percorso, DescriviErrno(codice));
}

TErroreApertura ErroreXml(const QString& percorso, const pugi::xml_parse_result& risultato,
                          const pugi::xml_document& parziale, const QByteArray& testo)
{
    // Comes first, since a text that isn't a document at all must not be called damaged. It also
    // turns away empty text, so `ultimo` below starts at 0 or more.
    if (!SembraDocumento(testo) || risultato.status == pugi::status_no_document_element)
        return ErroreApertura(TCausaApertura::NonDocumento, percorso);
    // A copy broken off or a full disk: wherever the reader stumbled (inside
    // an attribute, say), what the user needs to know is that the end is
    // missing.
    qsizetype ultimo = testo.size() - 1; // the last byte that is not blank
    while (ultimo > 0 && std::isspace(static_cast<unsigned char>(testo[ultimo])))
        --ultimo;
    // True when the closing tag of the root is missing. Trailing blanks are left out of the
    // comparison, so a final line break doesn't make a whole file look cut short.
    const bool allaFine = !testo.left(ultimo + 1).endsWith("</Quarvo_Attesta>");
    const qsizetype offset =
        allaFine ? std::max<qsizetype>(ultimo, 0) : qsizetype(std::max<std::ptrdiff_t>(risultato.offset, 0));
    const auto [riga, colonna] = Posizione(testo, offset);
    QString dettaglio = DescriviStato(risultato.status, allaFine);
    if (const QString sezione = SezioneAperta(parziale); !sezione.isEmpty())
        dettaglio += u", nella sezione \"%1\""_s.arg(sezione);
    dettaglio += u" (riga %1, colonna %2)"_s.arg(riga).arg(colonna);
    return ErroreApertura(TCausaApertura::Danneggiato, percorso, dettaglio);
}

TErroreApertura ErroreNonDocumento(const QString& percorso)
{
    return ErroreApertura(TCausaApertura::NonDocumento, percorso);
}
