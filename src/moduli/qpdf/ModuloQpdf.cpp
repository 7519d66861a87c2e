// QPDF behind the interface of print/IModuloQpdf.h.
#include "print/IModuloQpdf.h"

// Only the std::shared_ptr interface of QPDF, none of its old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <QHash>
#include <memory>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// Signals that one piece cannot be used. It does not derive from std::exception, so Unisci can
// tell it from failures that concern no single piece. The detail may be empty.
struct TPezzoIllegibile
{
    QString dettaglio;
};

// Opens a file and throws TPezzoIllegibile for whatever goes wrong, so the caller needs to handle
// one type only.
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
    // An existing dictionary keeps its other entries; a missing or malformed one is replaced by a
    // new one.
    if (!info.isDictionary()) {
        info = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
        trailer.replaceKey("/Info", info);
    }
    info.replaceKey("/Author", QPDFObjectHandle::newUnicodeString(autore.toStdString()));

    QPDFObjectHandle metadati = pdf.getRoot().getKey("/Metadata");
    if (!metadati.isStream())
        return;
    // Decoded through all its filters, because the searches below need plain text.
    const std::shared_ptr<Buffer> dati = metadati.getStreamData(qpdf_dl_all);
    QByteArray xmp(reinterpret_cast<const char*>(dati->getBuffer()), qsizetype(dati->getSize()));
    // A creator already present is kept, so the property is not written twice.
    if (xmp.contains("<dc:creator"))
        return;
    // The new description must lie inside the RDF element, hence just before its last closing tag.
    // Without that tag the metadata stay as they are.
    const qsizetype fine = xmp.lastIndexOf("</rdf:RDF>");
    if (fine < 0)
        return;
    xmp.insert(fine,
               QByteArray("<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">"
                          "<dc:creator><rdf:Seq><rdf:li>") +
                   autore + "</rdf:li></rdf:Seq></dc:creator></rdf:Description>\n");
    // The new data are not compressed, so the old filter and its parameters are replaced by null.
    metadati.replaceStreamData(xmp.toStdString(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
}

class TModuloQpdf final : public IModuloQpdf
{
public:
    // Joins the chosen pages of the pieces into the first file, which serves as the base and so
    // keeps its document-level data. Page numbers count from 0, and a missing or empty list means
    // the whole file. On failure pezzo is the index of the piece at fault, or -1 when none is, and
    // unito is left untouched.
    bool Unisci(const QStringList& percorsi, const QList<QVector<int>>& pagine, const QByteArray& autore,
                QByteArray& unito, int& pezzo, QString& errore) override
    {
        pezzo = -1;
        errore.clear();
        if (percorsi.isEmpty())
            return false;
        // Each file is read once, however many pieces take pages from it.
        std::vector<std::unique_ptr<QPDF>> aperti;
        // The page lists are taken when a file is opened, before the base loses its pages, so page
        // numbers always refer to the original order.
        QHash<QString, std::pair<QPDF*, std::vector<QPDFPageObjectHelper>>> file;
        // The reference returned is good only until another file is inserted, because QHash may
        // move its entries. The QPDF objects themselves stay put, being owned through aperti.
        auto apri = [&](const QString& percorso) -> std::pair<QPDF*, std::vector<QPDFPageObjectHelper>>& {
            auto it = file.find(percorso);
            if (it == file.end()) {
                aperti.push_back(ApriPezzo(percorso));
                it = file.insert(percorso,
                                 {aperti.back().get(), QPDFPageDocumentHelper(*aperti.back()).getAllPages()});
            }
            return *it;
        };
        try {
            // Set before the first file is opened, so that a failure there is put down to piece 0.
            pezzo = 0;
            QPDF& base = *apri(percorsi.first()).first;
            QPDFPageDocumentHelper documento(base);
            // The base's own pages go back in the order the pieces ask for.
            for (QPDFPageObjectHelper& p : apri(percorsi.first()).second)
                documento.removePage(p);
            // The page objects already placed in the result, used to notice repeats.
            std::set<QPDFObjGen> inBase;
            for (qsizetype k = 0; k < percorsi.size(); ++k) {
                pezzo = int(k);
                auto& [pdf, sue] = apri(percorsi[k]);
                QVector<int> scelte = k < pagine.size() ? pagine[k] : QVector<int>();
                if (scelte.isEmpty())
                    for (int i = 0; i < int(sue.size()); ++i)
                        scelte.append(i);
                try {
                    for (int i : scelte) {
                        // A page number outside the file counts as an unreadable piece, with no
                        // detail.
                        if (i < 0 || i >= int(sue.size()))
                            throw TPezzoIllegibile{};
                        QPDFObjectHandle pagina = sue[size_t(i)].getObjectHandle();
                        // A copied page leaves its page tree behind, so values inherited from it,
                        // such as size and resources, are first written on the page itself. The
                        // source must stay open until the result is written, since the copied
                        // streams may still be read from it.
                        if (pdf != &base) {
                            // Copied once per file, however many pieces show it.
                            pdf->pushInheritedAttributesToPage();
                            pagina = base.copyForeignObject(pagina);
                        }
                        // The same object may not stand twice in a page tree. With pages {0, 0}
                        // the first goes in as it is and the second as a shallow copy.
                        if (!inBase.insert(pagina.getObjGen()).second)
                            // Shown again: a new page over the same contents and resources.
                            pagina = base.makeIndirectObject(pagina.shallowCopy());
                        // The false appends the page at the end, so the result follows the order
                        // of the pieces.
                        documento.addPage(QPDFPageObjectHelper(pagina), false);
                    }
                } catch (const TPezzoIllegibile&) {
                    throw;
                } catch (const std::exception& e) {
                    // Converted here so that pezzo survives: the outer handler for std::exception
                    // resets it to -1.
                    throw TPezzoIllegibile{QString::fromLocal8Bit(e.what())};
                }
            }
            // All the pages are in place; a failure from here on belongs to no single piece.
            pezzo = -1;
            ScriviAutore(base, autore);
            QPDFWriter scrittore(base);
            scrittore.setOutputMemory();
            scrittore.write();
            // getBuffer hands over ownership, and the bytes are copied into unito before the
            // buffer is freed.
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

    // Gives 0 for data that cannot be read, the same answer as for a document without pages.
    int ContaPagine(const QByteArray& pdf) override
    {
        try {
            QPDF q;
            q.setSuppressWarnings(true);
            // The bytes are not copied, so q must not outlive pdf; the first argument is only a
            // name for messages.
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
            // Undoes only general-purpose filters such as Flate. Data that cannot be decoded make
            // it throw, and the result is then empty, as when there are no metadata.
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
