// quarvo-ospite: the stand-in for the host design program Quarvo. It takes
// a window handle, writes the host instance file "Istanza.txt" in the
// per-user folder as the host does, and answers each request of Quarvo
// Attesta (WM_COPYDATA, kind in dwData) with the table text of a file of
// its folder, sent to the window named in wParam:
//
//   kind 1 frontespizio.txt, kind 2 materiali.txt, kind 3 dichiarazione.txt
//
//   quarvo-ospite [--dopo] CARTELLA
//       --dopo: the reply follows the answer to the request instead of
//       arriving inside it
//   quarvo-ospite --invia FINESTRA TIPO FILE
//       sends one reply that nobody asked for and ends
//
// It writes one line on standard output when it is ready ("pronto HANDLE")
// and one per request ("richiesta TIPO da FINESTRA").
#include "platform/TFileIni.h"
#include "platform/TFinestraMessaggi.h"
#include "platform/UCartelle.h"
#include "platform/UFinestre.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdio>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

void Scrivi(FILE* f, const QString& riga)
{
    std::fputs((riga + u'\n').toLocal8Bit().constData(), f);
    std::fflush(f);
}

QString FileDelTipo(quint64 tipo)
{
    switch (tipo) {
    case 1:
        return u"frontespizio.txt"_s;
    case 2:
        return u"materiali.txt"_s;
    case 3:
        return u"dichiarazione.txt"_s;
    default:
        return {};
    }
}

// The reply as the host sends it: the text and a zero byte.
std::optional<QByteArray> Risposta(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        Scrivi(stderr, u"quarvo-ospite: impossibile leggere %1: %2"_s.arg(percorso, f.errorString()));
        return std::nullopt;
    }
    QByteArray testo = f.readAll();
    if (const qsizetype zero = testo.indexOf('\0'); zero >= 0)
        testo.truncate(zero);
    return testo + '\0';
}

int Invia(const QStringList& a)
{
    bool ok1 = false, ok2 = false;
    const qint64 finestra = a.value(0).toLongLong(&ok1);
    const quint64 tipo = a.value(1).toULongLong(&ok2);
    if (a.size() != 3 || !ok1 || !ok2) {
        Scrivi(stderr, u"Uso: quarvo-ospite --invia FINESTRA TIPO FILE"_s);
        return 2;
    }
    const auto testo = Risposta(a[2]);
    if (!testo)
        return 1;
    if (!InviaCopyData(finestra, 0, tipo, *testo)) {
        Scrivi(stderr, u"quarvo-ospite: la finestra %1 non esiste o non risponde"_s.arg(finestra));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList a = app.arguments().mid(1);
    if (a.value(0) == u"--invia"_s)
        return Invia(a.mid(1));
    const bool dopo = a.removeAll(u"--dopo"_s) > 0;
    if (a.size() != 1 || !QFileInfo(a[0]).isDir()) {
        Scrivi(stderr,
               u"Uso: quarvo-ospite [--dopo] CARTELLA  |  quarvo-ospite --invia FINESTRA TIPO FILE"_s);
        return 2;
    }
    const QDir cartella(a[0]);

    TFinestraMessaggi finestra;
    const qint64 maniglia = finestra.Maniglia();
    if (maniglia == 0) {
        Scrivi(stderr, u"quarvo-ospite: nessuna finestra disponibile in %1"_s.arg(CartellaFinestre()));
        return 1;
    }
    finestra.Visibile = [] { return true; };
    finestra.Gestore = [&](const TMessaggioFinestra& m) -> qint64 {
        if (m.Messaggio != WM_COPYDATA)
            return 0;
        Scrivi(stdout, u"richiesta %1 da %2"_s.arg(m.LParam).arg(m.WParam));
        const QString nome = FileDelTipo(m.LParam);
        if (nome.isEmpty())
            return 0;
        const auto testo = Risposta(cartella.filePath(nome));
        if (!testo)
            return 0;
        const qint64 richiedente = qint64(m.WParam);
        const quint64 tipo = m.LParam;
        if (dopo)
            QTimer::singleShot(0, &finestra, [=] { InviaCopyData(richiedente, maniglia, tipo, *testo); });
        else
            InviaCopyData(richiedente, maniglia, tipo, *testo);
        return 0;
    };

    TFileIni istanza(CartellaUtente() + u"/Istanza.txt"_s);
    if (!istanza.ScriviStringa(u"Quarvo"_s, u"Handle"_s, QString::number(maniglia))) {
        Scrivi(stderr, u"quarvo-ospite: impossibile scrivere %1"_s.arg(istanza.Percorso()));
        return 1;
    }
    Scrivi(stdout, u"pronto %1"_s.arg(maniglia));
    return app.exec();
}
