// genera_pratiche CARTELLA N [DA]: writes N generated documents (from number
// DA) into CARTELLA, in a subfolder per year, for user trials.
#include "UPraticheProva.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 3) {
        std::fprintf(stderr, "Uso: genera_pratiche CARTELLA N [DA]\n");
        return 2;
    }
    const int n = a[2].toInt(), da = a.size() > 3 ? a[3].toInt() : 0;
    for (int i = da; i < da + n; ++i) {
        const TPratica p = PraticaNumero(i);
        const QString cartella = a[1] + u'/' + QString::number(p.data.year());
        QDir().mkpath(cartella);
        ScriviPratica(cartella + u"/Pratica %1 %2.DTP"_s.arg(i + 1, 4, 10, QChar(u'0')).arg(p.committente), p);
    }
    return 0;
}
