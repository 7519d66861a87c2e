#include "docfile/TDocumentoXml.h"

#include "docfile/UBase64.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr unsigned kOpzioni = pugi::parse_cdata | pugi::parse_escapes;

bool IniziaCon(const char* p, const char* fine, std::string_view s)
{
    return std::size_t(fine - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
}

// memchr on the first character: it is fast, and in Base64 text it finds
// nothing until the end of the section.
const char* Cerca(const char* p, const char* fine, std::string_view s)
{
    while ((p = static_cast<const char*>(std::memchr(p, s[0], std::size_t(fine - p))))) {
        if (IniziaCon(p, fine, s))
            return p;
        ++p;
    }
    return nullptr;
}

// The end of a tag that starts at `p` ("<name ...>"), skipping quoted
// attribute values, which may hold ">"; null when it has none.
const char* FineTag(const char* p, const char* fine)
{
    for (++p; p < fine; ++p) {
        if (*p == '>')
            return p;
        if (*p == '"' || *p == '\'') {
            p = static_cast<const char*>(std::memchr(p + 1, *p, std::size_t(fine - p - 1)));
            if (!p)
                return nullptr;
        }
    }
    return nullptr;
}

struct TSezione
{
    const char* inizio; // the content, in the original text
    std::size_t lunghezza;
    QByteArray decodificato;
    bool conNul = false;
};

// Decoding is most of the work of opening a big document, and the sections
// are independent: they are shared out among the processors.
void Decodifica(std::vector<TSezione>& sezioni)
{
    std::size_t totale = 0;
    for (const TSezione& s : sezioni)
        totale += s.lunghezza;
    const unsigned processori = std::max(1u, std::min(std::thread::hardware_concurrency(), 4u));
    const std::size_t lavoratori = totale < (4u << 20) ? 1 : std::min<std::size_t>(processori, sezioni.size());
    std::atomic<std::size_t> prossima{0};
    auto lavora = [&] {
        for (std::size_t i; (i = prossima++) < sezioni.size();) {
            TSezione& s = sezioni[i];
            s.decodificato = DecodificaBase64Tollerante(s.inizio, s.lunghezza, &s.conNul);
        }
    };
    std::vector<std::thread> altri;
    for (std::size_t i = 1; i < lavoratori; ++i)
        altri.emplace_back(lavora);
    lavora();
    for (std::thread& t : altri)
        t.join();
}

} // namespace

const QByteArray* TCdataSeparati::Decodificato(const pugi::xml_node& cdata) const
{
    const auto i = m_contenuti.constFind(cdata.value());
    return i != m_contenuti.cend() ? &*i : nullptr;
}

bool TDocumentoXml::Carica(char* testo, std::size_t n, std::size_t soglia)
{
    m_separati.m_contenuti.clear();
    m_scheletro.clear();
    if (Separa(testo, n, soglia)) {
        m_risultato = m_doc.load_buffer_inplace(m_scheletro.data(), std::size_t(m_scheletro.size()), kOpzioni,
                                                pugi::encoding_utf8);
        if (m_risultato && Verifica())
            return true;
        m_separati.m_contenuti.clear();
        m_scheletro.clear();
    }
    // Offsets of an error are then those of the text as given.
    m_risultato = m_doc.load_buffer_inplace(testo, n, kOpzioni, pugi::encoding_utf8);
    return bool(m_risultato);
}

// Finds the big CDATA sections, decodes them and copies the text without
// their contents into the skeleton. The pass follows the XML markup only as
// far as finding the sections needs; anything it does not expect stops it,
// and the rest is left to the parser. False when nothing was left out.
bool TDocumentoXml::Separa(const char* testo, std::size_t n, std::size_t soglia)
{
    std::vector<TSezione> sezioni;
    const char* fine = testo + n;
    const char* p = testo;
    while (const char* lt = static_cast<const char*>(std::memchr(p, '<', std::size_t(fine - p)))) {
        const char* dopo = nullptr;
        if (IniziaCon(lt, fine, "<![CDATA[")) {
            const char* inizio = lt + 9;
            const char* chiusura = Cerca(inizio, fine, "]]>");
            if (!chiusura)
                break;
            if (std::size_t(chiusura - inizio) >= soglia)
                sezioni.push_back({inizio, std::size_t(chiusura - inizio), {}});
            dopo = chiusura + 3;
        } else if (IniziaCon(lt, fine, "<!--")) {
            const char* c = Cerca(lt + 4, fine, "-->");
            dopo = c ? c + 3 : nullptr;
        } else if (IniziaCon(lt, fine, "<?")) {
            const char* c = Cerca(lt + 2, fine, "?>");
            dopo = c ? c + 2 : nullptr;
        } else if (!IniziaCon(lt, fine, "<!")) {
            const char* c = FineTag(lt, fine);
            dopo = c ? c + 1 : nullptr;
        }
        if (!dopo)
            break;
        p = dopo;
    }
    Decodifica(sezioni);
    // A NUL byte ends the parser's text: such a section is left to it.
    std::erase_if(sezioni, [](const TSezione& s) { return s.conNul; });
    if (sezioni.empty())
        return false;
    std::size_t tagliati = 0;
    for (const TSezione& s : sezioni)
        tagliati += s.lunghezza;
    m_scheletro.resize(qsizetype(n - tagliati));
    char* d = m_scheletro.data();
    const char* da = testo;
    for (TSezione& s : sezioni) {
        const std::size_t l = std::size_t(s.inizio - da);
        std::memcpy(d, da, l);
        d += l;
        m_separati.m_contenuti.insert(d, std::move(s.decodificato));
        da = s.inizio + s.lunghezza;
    }
    std::memcpy(d, da, std::size_t(fine - da));
    return true;
}

// Every section left out must be a CDATA node of the parse, at its place.
bool TDocumentoXml::Verifica() const
{
    qsizetype trovati = 0;
    pugi::xml_node n = m_doc.first_child();
    while (n) {
        if (n.type() == pugi::node_cdata && m_separati.m_contenuti.contains(n.value()))
            ++trovati;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling())
            n = n.parent();
        if (n)
            n = n.next_sibling();
    }
    return trovati == m_separati.m_contenuti.size();
}
