/*
 * Puts the signature pictures into the report before a run and rewrites the captions of its
 * outline.
 */
#include "print/UFirme.h"

#include "model/TTabella.h"
#include "platform/EErrore.h"
#include "platform/UCartelle.h"
#include "print/TReport.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

using namespace Qt::StringLiterals;

void ReportDocumentoBeforePrint(TReport& report, const QString& cartellaProgramma)
{
    for (int n = 1; n <= 4; ++n) {
        const QString elemento = u"ppFirma%1"_s.arg(n);
        const QString file = QDir(cartellaProgramma).filePath(u"Firma%1.jpg"_s.arg(n));
        QImage immagine;
        if (QFileInfo(file).isFile()) {
            QImageReader lettore(file);
            // The content decides the format, so a PNG saved under a ".jpg" name is read too.
            lettore.setDecideFormatFromContent(true);
            immagine = lettore.read();
            if (immagine.isNull())
                throw EErrore(u"Il file della firma \"%1\" non contiene un'immagine leggibile (%2)."_s.arg(
                    file, lettore.errorString()));
        }
        // A template may lack some of the elements. Where one exists it is set even with a null
        // image, which replaces the picture of an earlier run.
        if (report.HaElemento(elemento))
            report.ImpostaImmagine(elemento, immagine);
    }
}

void ReportDocumentoBeforePrint(TReport& report)
{
    ReportDocumentoBeforePrint(report, CartellaProgramma());
}

void ReportDocumentoOutlineNodeCreate(QString& didascalia, TTabella* printAttesta)
{
    QString s = didascalia;
    s.replace(u'_', u' ');
    if (s.contains(u'-'))
        s = s.mid(4);
    if (!s.isEmpty())
        s = s.left(1).toUpper() + s.mid(1).toLower();
    if (printAttesta && printAttesta->Active() && !printAttesta->IsEmpty()
        && printAttesta->FindFieldIndex(u"CopiaPer"_s) >= 0) {
        const QString copiaPer = printAttesta->FieldByName(u"CopiaPer"_s).AsString();
        // Compared after the change of case, so the capitals of the original caption do not
        // matter; the recipient is added last and keeps its own.
        if (!copiaPer.isEmpty() && s == u"Copia dichiarazione")
            s += u" per "_s + copiaPer;
    }
    didascalia = s;
}
