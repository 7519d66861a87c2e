// QPDF behind the interface of print/IModuloQpdf.h.
#include "print/IModuloQpdf.h"

// Only the std::shared_ptr interface of QPDF, none of its old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

struct TPezzoIllegibile
{
    QString dettaglio;
};

std::unique_ptr<QPDF> ApriPezzo(const QString& percorso)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        const QByteArray nome = QFile::encodeName(percorso);
        pdf->processFile(nome.constData());
    } catch (const std::exception& e) {
        throw TPezzoIllegibile{QString::fromLocal8Bit(e.what())};
    }
    // A file that only "recovers" into an empty page tree is not a PDF either.
    if (QPDFPageDocumentHelper(*pdf).getAllPages().empty())
        throw TPezzoIllegibile{};
    return pdf;
}

// The document's author in its information dictionary and, so that a PDF/A
// file stays valid, in its XMP metadata (dc:creator) too.
void ScriviAutore(QPDF& pdf, const QByteArray& autore)
{
    QPDFObjectHandle trailer = pdf.getTrailer();
    QPDFObjectHandle info = trailer.getKey("/Info");
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(autore.toStdString()));

    QPDFObjectHandle metadati = pdf.getRoot().getKey("/Metadata");
    if (!metadati.isStream())
        return;
    const std::shared_ptr<Buffer> dati = metadati.getStreamData(qpdf_dl_all);
    QByteArray xmp(reinterpret_cast<const char*>(dati->getBuffer()), qsizetype(dati->getSize()));
    if (xmp.contains("<dc:creator"))
        return;
    const qsizetype fine = xmp.lastIndexOf("</rdf:RDF>");
    if (fine < 0)
        return;
    xmp.insert(fine,
               QByteArray("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                          "<dc:creator><rdf:Seq><rdf:li>") +
                   autore + "</rdf:li></rdf:Seq></dc:creator></rdf:Description>\n");
    metadati.replaceStreamData(xmp.toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

class TModuloQpdf final : public IModuloQpdf
{
public:
    bool Unisci(const QStringList& percorsi, const QByteArray& autore, QByteArray& unito, int& pezzo,
                QString& errore) override
    {
        pezzo = -1;
        errore.clear();
        if (percorsi.isEmpty())
            return false;
        std::vector<std::unique_ptr<QPDF>> aperti;
        try {
            pezzo = 0;
            aperti.push_back(ApriPezzo(percorsi.first()));
            QPDF& base = *aperti.front();
            QPDFPageDocumentHelper pagine(base);
            for (qsizetype i = 1; i < percorsi.size(); ++i) {
                pezzo = int(i);
                aperti.push_back(ApriPezzo(percorsi[i]));
                try {
                    for (QPDFPageObjectHelper& pagina : QPDFPageDocumentHelper(*aperti.back()).getAllPages())
                        pagine.addPage(pagina, false);
                } catch (const std::exception& e) {
                    throw TPezzoIllegibile{QString::fromLocal8Bit(e.what())};
                }
            }
            pezzo = -1;
            ScriviAutore(base, autore);
            QPDFWriter scrittore(base);
            scrittore.setOutputMemory();
            scrittore.write();
            const std::unique_ptr<Buffer> b(scrittore.getBuffer());
            unito = QByteArray(reinterpret_cast<const char*>(b->getBuffer()), qsizetype(b->getSize()));
            return true;
        } catch (const TPezzoIllegibile& e) {
            errore = e.dettaglio;
        } catch (const std::exception& e) {
            pezzo = -1;
            errore = QString::fromLocal8Bit(e.what());
        }
        return false;
    }

    int ContaPagine(const QByteArray& pdf) override
    {
        try {
            QPDF q;
            q.setSuppressWarnings(true);
            q.processMemoryFile("pdf", pdf.constData(), size_t(pdf.size()));
            return int(QPDFPageDocumentHelper(q).getAllPages().size());
        } catch (const std::exception&) {
            return 0;
        }
    }

    QByteArray Metadati(const QByteArray& pdf) override
    {
        try {
            QPDF q;
            q.setSuppressWarnings(true);
            q.processMemoryFile("pdf", pdf.constData(), size_t(pdf.size()));
            QPDFObjectHandle metadati = q.getRoot().getKey("/Metadata");
            if (!metadati.isStream())
                return {};
            const std::shared_ptr<Buffer> dati = metadati.getStreamData(qpdf_dl_generalized);
            return QByteArray(reinterpret_cast<const char*>(dati->getBuffer()), qsizetype(dati->getSize()));
        } catch (const std::exception&) {
            return {};
        }
    }
};

} // namespace

extern "C" Q_DECL_EXPORT IModuloQpdf* AttestaModuloQpdf()
{
    static TModuloQpdf modulo;
    return &modulo;
}
