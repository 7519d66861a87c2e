#pragma once
// Text form of a parsed XML tree, with every CDATA section as its decoded
// Base64 content: two parses of the same text must give the same form,
// whether their big sections were left out of the parse or not.
#include "docfile/TDocumentoXml.h"
#include "docfile/UBase64.h"

#include <QByteArray>
#include <cstring>
#include <pugixml.hpp>

inline QByteArray FormaAlbero(const pugi::xml_node& radice, const TCdataSeparati* separati)
{
    QByteArray f;
    pugi::xml_node n = radice;
    int livello = 0;
    while (n) {
        f += QByteArray::number(livello) + ':' + QByteArray::number(int(n.type())) + ':' + n.name();
        for (const pugi::xml_attribute& a : n.attributes())
            f += QByteArray(" ") + a.name() + "=[" + a.value() + ']';
        if (n.type() == pugi::node_cdata) {
            const QByteArray* pronto = separati ? separati->Decodificato(n) : nullptr;
            f += " cdata=" + (pronto ? *pronto : DecodificaBase64Tollerante(n.value(), std::strlen(n.value()))).toHex();
        } else {
            f += QByteArray(" value=[") + n.value() + ']';
        }
        f += '\n';
        if (n.first_child()) {
            n = n.first_child();
            ++livello;
            continue;
        }
        while (n && n != radice && !n.next_sibling()) {
            n = n.parent();
            --livello;
        }
        if (!n || n == radice)
            break;
        n = n.next_sibling();
    }
    return f;
}

// Parses `testo` both ways; the forms are empty when a parse fails.
struct TDueLetture
{
    QByteArray intera, separata;
    qsizetype separati = 0;
};

inline TDueLetture LeggiDueVolte(const QByteArray& testo, std::size_t soglia)
{
    TDueLetture r;
    QByteArray a = testo;
    pugi::xml_document intero;
    if (!a.isEmpty() && intero.load_buffer_inplace(a.data(), std::size_t(a.size()),
                                                   pugi::parse_cdata | pugi::parse_escapes, pugi::encoding_utf8))
        r.intera = FormaAlbero(intero, nullptr);
    QByteArray b = testo;
    TDocumentoXml doc;
    if (!b.isEmpty() && doc.Carica(b.data(), std::size_t(b.size()), soglia)) {
        r.separata = FormaAlbero(doc.Radice().parent(), &doc.Separati());
        r.separati = doc.NumeroSeparati();
    }
    return r;
}
