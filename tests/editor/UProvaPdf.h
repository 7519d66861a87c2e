#pragma once
// Small PDF files for the tests, and reading them back with Poppler.
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>
#include <poppler-qt6.h>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

using namespace Qt::StringLiterals;

// Puts a stand-in (a shell script) in the place of the helper that draws
// and examines PDF files, for one test.
struct TAiutoFinto
{
    QByteArray vero = qgetenv("ATTESTA_AIUTO");
    TAiutoFinto(const QString& cartella, const QByteArray& script)
    {
        const QString finto = cartella + u"/aiuto.sh"_s;
        QFile f(finto);
        if (f.open(QIODevice::WriteOnly))
            f.write("#!/bin/sh\n" + script + "\n");
        f.close();
        QFile::setPermissions(finto, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("ATTESTA_AIUTO", QFile::encodeName(finto));
    }
    ~TAiutoFinto() { qputenv("ATTESTA_AIUTO", vero); }
};

// A PDF whose pages read "<nome> pagina <n>".
inline void ScriviPdfProva(const QString& percorso, const QString& nome, int pagine,
                           QPageLayout::Orientation verso = QPageLayout::Portrait)
{
    QPdfWriter pdf(percorso);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageOrientation(verso);
    QPainter p(&pdf);
    QFont f(u"DejaVu Sans"_s);
    f.setPointSize(20);
    p.setFont(f);
    for (int i = 1; i <= pagine; ++i) {
        if (i > 1)
            pdf.newPage();
        p.drawText(QPointF(500, 1000), u"%1 pagina %2"_s.arg(nome).arg(i));
    }
}

// The same file encrypted with a user password: it opens only with it.
inline void CifraPdf(const QString& percorso)
{
    const QByteArray nome = QFile::encodeName(percorso), cifrato = nome + ".cifrato";
    {
        QPDF pdf;
        pdf.processFile(nome.constData());
        QPDFWriter scrittore(pdf, cifrato.constData());
        scrittore.setR6EncryptionParameters("segreta", "proprietario", true, true, true, true, true, true,
                                            qpdf_r3p_full, true);
        scrittore.write();
    }
    QFile::remove(percorso);
    QFile::rename(QFile::decodeName(cifrato), percorso);
}

inline QStringList TestiPdf(const QByteArray& pdf)
{
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    if (!doc)
        return {u"<illeggibile>"_s};
    QStringList testi;
    for (int i = 0; i < doc->numPages(); ++i)
        testi << doc->page(i)->text(QRectF()).simplified();
    return testi;
}

inline QByteArray LeggiTutto(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
