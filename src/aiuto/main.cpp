// attesta-aiuto: reads files from outside for the program, in a process of
// its own that the caller starts with a time and a memory limit (see
// platform/UAiuto.h). One job per run, chosen by the first argument:
//   --miniatura      PDF on standard input; JPEG of the first page out
//   --esamina-pdf    PDF on standard input; nothing out
//   --xls FILE       the cell texts of the first sheet, coded by CodificaRighe
// Exit 0 done, 3 the input is refused (the reason on standard output),
// 2 wrong use.
#include "aiuto/UDisegnoPdf.h"
#include "model/TTabella.h"
#include "model/UImportExcel.h"
#include "platform/EErrore.h"
#include "platform/UAiuto.h"
#include "platform/UAnsi.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void Scrivi(const QByteArray& dati)
{
    qsizetype scritti = 0;
    while (scritti < dati.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, dati.constData() + scritti, size_t(dati.size() - scritti));
        if (n <= 0)
            std::_Exit(1);
        scritti += n;
    }
}

QByteArray LeggiIngresso()
{
    QFile ingresso;
    if (!ingresso.open(stdin, QIODevice::ReadOnly))
        return {};
    return ingresso.readAll();
}

int Pdf(bool disegna)
{
    const TDisegnoPdf d = DisegnaPdf(LeggiIngresso(), disegna);
    if (!d.Leggibile) {
        Scrivi(d.Motivo.toUtf8());
        return kAiutoRifiuta;
    }
    Scrivi(d.Jpeg);
    return 0;
}

int Xls(const QString& percorso)
{
    QVector<QStringList> righe;
    try {
        TTabella foglio(u"Foglio"_s);
        ImportFromExcel(percorso, foglio, 0, false, true, 1024, 1, false, QString());
        for (int r = 0; r < foglio.RecordCount(); ++r) {
            QStringList riga;
            for (int c = 0; c < foglio.FieldCount(); ++c)
                riga << TestoDaAnsi(foglio.ValoreRiga(r, c).toByteArray());
            righe << riga;
        }
    } catch (const EErrore& e) {
        Scrivi(e.Messaggio().toUtf8());
        return kAiutoRifiuta;
    }
    Scrivi(CodificaRighe(righe));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a == QStringList{u"--miniatura"_s})
        return Pdf(true);
    if (a == QStringList{u"--esamina-pdf"_s})
        return Pdf(false);
    if (a.size() == 2 && a[0] == u"--xls"_s)
        return Xls(a[1]);
    std::fputs("Uso: attesta-aiuto --miniatura | --esamina-pdf | --xls FILE\n", stderr);
    return 2;
}
