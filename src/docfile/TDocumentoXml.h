#pragma once
// A parsed XML document whose big CDATA sections are left out of the parse.
//
// A .DTP file is mostly Base64 text of linked files inside CDATA sections.
// The parser would walk every byte of it looking for the end of each section;
// instead, a quick pass over the text finds the sections (the end of one is
// a plain memory search), their Base64 contents are decoded at once, on all
// processors, and the parser reads the text without them. The reader of the
// blocks then takes each decoded content by its CDATA node.
//
// The result is the same as parsing the whole text: every section left out
// must come back as a CDATA node at the same place, or the whole text is
// parsed again the ordinary way.
#include <QByteArray>
#include <QHash>
#include <cstddef>
#include <pugixml.hpp>

// The decoded contents of the CDATA sections that were left out of a parse,
// by the node value that stands for each of them.
class TCdataSeparati
{
public:
    // The decoded Base64 content of a CDATA node that was left out; null for
    // any other node.
    const QByteArray* Decodificato(const pugi::xml_node& cdata) const;

private:
    friend class TDocumentoXml;
    QHash<const char*, QByteArray> m_contenuti;
};

class TDocumentoXml
{
public:
    // Sections shorter than this are parsed as usual.
    static constexpr std::size_t kSogliaCdata = 4096;

    // Parses `n` bytes of UTF-8 at `testo`, which must outlive this object
    // and may be changed by the parse. False when the text is not XML.
    bool Carica(char* testo, std::size_t n, std::size_t soglia = kSogliaCdata);

    pugi::xml_node Radice() const { return m_doc.document_element(); }
    // The reader's verdict on the whole text, and what it built up to an
    // error: where a text that is not XML went wrong.
    const pugi::xml_parse_result& Risultato() const { return m_risultato; }
    const pugi::xml_document& Albero() const { return m_doc; }
    const TCdataSeparati& Separati() const { return m_separati; }
    // How many sections were left out of the parse.
    qsizetype NumeroSeparati() const { return m_separati.m_contenuti.size(); }

private:
    bool Separa(const char* testo, std::size_t n, std::size_t soglia);
    bool Verifica() const;

    pugi::xml_document m_doc;
    pugi::xml_parse_result m_risultato;
    QByteArray m_scheletro; // the text without the contents left out
    TCdataSeparati m_separati;
};
