// Writes the example document that the README prints first:
//   genera_esempio data/esempi/Esempio.DTP
// or, for trying long prints, the same document with more articles:
//   genera_esempio /tmp/Lungo.DTP 10000
// Run from the build tree, so that the switchboard texts of the program
// folder go into the certificates.
#include "UDocumentoEsempio.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"
#include "platform/EErrore.h"

#include <QGuiApplication>
#include <QLocale>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    TDimensioniEsempio dimensioni;
    bool ok = argc == 2;
    if (argc == 3)
        dimensioni.articoli = QByteArray(argv[2]).toInt(&ok);
    if (!ok || dimensioni.articoli < 0) {
        std::fprintf(stderr, "Uso: genera_esempio FILE.DTP [ARTICOLI]\n");
        return 2;
    }
    try {
        TDati::TOpzioni opzioni;
        opzioni.caricaCataloghi = false;
        TDocumento documento(opzioni);
        documento.Dati().SetDefaultSoloLettura(true);
        RiempiDocumentoEsempio(documento.Dati(), dimensioni);
        documento.Salva(QString::fromLocal8Bit(argv[1]), false);
    } catch (const EErrore& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
