#pragma once
// What printing and exporting need of QPDF, which lives in the module
// "qpdf" (see platform/UModuli.h): joining the pieces of a print and reading
// a PDF's page count and metadata. The module reports failures in its
// return values, never with an exception across the library boundary.
#include <QByteArray>
#include <QString>
#include <QList>
#include <QStringList>
#include <QVector>

class IModuloQpdf
{
public:
    // Joins the pieces, in order, into one PDF in memory whose author (the
    // information dictionary and the XMP dc:creator) is `autore`. Piece i
    // takes the pages `pagine[i]` (0-based, in order; missing or empty: all)
    // of file `percorsi[i]`; a file named by several pieces is read once, and
    // a page shown again shares its contents. On failure false, with `pezzo`
    // the index of the piece whose file is not a readable PDF or lacks a
    // page it asks for (-1: the joined file could not be written) and
    // `errore` QPDF's own words (empty for an empty page tree or a missing
    // page).
    virtual bool Unisci(const QStringList& percorsi, const QList<QVector<int>>& pagine, const QByteArray& autore,
                        QByteArray& unito, int& pezzo, QString& errore) = 0;
    // The pages of a PDF in memory; 0 when it cannot be read.
    virtual int ContaPagine(const QByteArray& pdf) = 0;
    // The XMP metadata stream of a PDF in memory; empty when it has none or
    // cannot be read.
    virtual QByteArray Metadati(const QByteArray& pdf) = 0;

protected:
    ~IModuloQpdf() = default;
};

// The module's one entry point.
extern "C" {
using TModuloQpdfFn = IModuloQpdf* (*)();
}
inline constexpr char kFunzioneModuloQpdf[] = "AttestaModuloQpdf";

// Loaded on the first call; raises EErrore when the module is missing.
IModuloQpdf& ModuloQpdf();
