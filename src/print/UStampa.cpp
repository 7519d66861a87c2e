#include "print/UStampa.h"

#include "platform/EErrore.h"

#include <QFile>
#include <QFileInfo>

// Only the std::shared_ptr interface of QPDF, none of its old PointerHolder.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

const QStringList& DestinatariCopie()
{
    static const QStringList destinatari = {
        u"Ditta installatrice"_s, u"Committente"_s, u"Comune"_s, u"CCIAA"_s, u"ASL"_s,
        u"ISPESL"_s, u"VV FF"_s, u"ARPAT"_s, u"SUAP"_s, u"INAIL"_s,
    };
    return destinatari;
}

namespace {

QString DescrizionePezzo(const TPezzo& pezzo)
{
    if (!pezzo.FileCollegato.isEmpty())
        return u"Il file collegato \"%1\" non è un documento PDF leggibile."_s.arg(pezzo.FileCollegato);
    return u"La copia stampata \"%1\" non è un documento PDF leggibile."_s.arg(pezzo.Percorso);
}

std::unique_ptr<QPDF> ApriPezzo(const TPezzo& pezzo)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    try {
        pdf->processFile(QFile::encodeName(pezzo.Percorso).constData());
        // A file that only "recovers" into an empty page tree is not a PDF either.
        if (QPDFPageDocumentHelper(*pdf).getAllPages().empty())
            throw EErrore(DescrizionePezzo(pezzo));
    } catch (const EErrore&) {
        throw;
    } catch (const std::exception& e) {
        throw EErrore(DescrizionePezzo(pezzo) + u"\n"_s + QString::fromLocal8Bit(e.what()));
    }
    return pdf;
}

} // namespace

void UnisciPdf(const QVector<TPezzo>& pezzi, const QString& uscita)
{
    if (pezzi.isEmpty())
        throw EErrore(u"Nessun documento da unire."_s);
    std::vector<std::unique_ptr<QPDF>> aperti;
    aperti.push_back(ApriPezzo(pezzi.first()));
    QPDF& base = *aperti.front();
    QPDFPageDocumentHelper pagine(base);
    for (qsizetype i = 1; i < pezzi.size(); ++i) {
        aperti.push_back(ApriPezzo(pezzi[i]));
        try {
            for (QPDFPageObjectHelper& pagina : QPDFPageDocumentHelper(*aperti.back()).getAllPages())
                pagine.addPage(pagina, false);
        } catch (const std::exception& e) {
            throw EErrore(DescrizionePezzo(pezzi[i]) + u"\n"_s + QString::fromLocal8Bit(e.what()));
        }
    }
    try {
        QPDFWriter scrittore(base, QFile::encodeName(uscita).constData());
        scrittore.write();
    } catch (const std::exception& e) {
        QFile::remove(uscita);
        throw EErrore(u"Impossibile scrivere il documento unito \"%1\".\n%2"_s.arg(uscita, QString::fromLocal8Bit(e.what())));
    }
}
