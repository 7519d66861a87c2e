// Autosave of an ordinary full document (200 articles, report lines in all
// eight groups A to H, 3 switchboards, 1 linked PDF) while the event loop
// runs, as it does under the user's typing.
//
// - ScritturaNelThreadPrincipale: the document writer run on the
//   user-interface thread, as a plain autosave would do.
// - Autosalvataggio: the program's autosave (the values taken on the
//   user-interface thread, the document made and written on its own thread).
// Time: from the round's start to the copy on disk. Counters: the longest
// gap between two turns of the event loop during a round (a 1 ms timer
// ticks meanwhile), median and worst over the rounds ("pausa_mediana_ms",
// "pausa_max_ms"), and the median time spent on the user-interface thread
// ("thread_ui_mediana_ms"), and how many rounds ("giri") had a pause longer
// than a frame at 60 Hz ("giri_oltre_16ms"). The worst pause includes
// whatever else the machine was doing.
#include "UDocumentoEsempio.h"
#include "app/TAutosalvataggio.h"
#include "docfile/TDocumento.h"
#include "model/UDati.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The frame as the autosave sees it: a document and whether it changed.
class TFrameBanco : public TFrameDocumento
{
public:
    TFrameBanco() : m_documento(Documento200()) {}
    void MyCreate(QWidget*) override {}
    void MyDestroy() override {}
    bool Modificato() const override { return true; }
    QString NomeFile() const override { return m_documento->NomeFile(); }
    bool FileSalvaExecute() override { return false; }
    void PostaModifichePendenti() override {}
    bool ApriFile(const QString&) override { return false; }
    TDocumento* Documento() const override { return m_documento.get(); }
    bool ApriRipristino(const QString&, const QString&) override { return false; }

    // A keystroke's worth of change, so that every round has something new.
    void Cambia(int n)
    {
        TTabella& f = m_documento->Dati().TFrontespizio;
        if (!f.Modificabile())
            f.Edit();
        f.FieldByName(u"Oggetto"_s).SetAsString(u"Impianto elettrico, revisione %1"_s.arg(n));
    }

private:
    static std::unique_ptr<TDocumento> Documento200()
    {
        TDati::TOpzioni opzioni;
        opzioni.caricaCataloghi = false;
        auto dati = std::make_unique<TDati>(opzioni);
        TDimensioniEsempio n;
        n.articoli = 200;
        n.quadri = 3;
        n.fileCollegati = 1;
        RiempiDocumentoEsempio(*dati, n);
        // Report lines in every group, A to H, beside the example's own.
        TTabella& r = dati->TRelazione;
        for (const char gruppo : QByteArray("ABCDEFGH"))
            for (int i = 0; i < 12; ++i) {
                r.Append();
                r.FieldByName(u"Gruppo"_s).SetAsString(QString(QChar::fromLatin1(gruppo)));
                r.FieldByName(u"NumeroRiga"_s).SetAsLargeInt((r.FieldByName(u"Id"_s).AsInteger() + 1) * 100);
                r.FieldByName(u"Tipo"_s).SetAsInteger(i % 4 == 0 ? 1 : 0);
                r.FieldByName(u"Testo"_s).SetAsString(
                    u"Paragrafo %1 della relazione %2: verifiche a vista, prove strumentali, esiti e note "
                    u"per la manutenzione dell'impianto secondo la norma CEI 64-8."_s.arg(i).arg(QChar::fromLatin1(gruppo)));
                r.Post();
            }
        auto d = std::make_unique<TDocumento>(std::move(dati));
        d->SetNomeFile(u"/dati/Impianto condominio.DTP"_s);
        return d;
    }

    std::unique_ptr<TDocumento> m_documento;
};

// The longest gap between turns of the event loop while it runs.
class TSonda
{
public:
    TSonda()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Batti(); });
    }
    void Avvia()
    {
        m_max = 0;
        m_ultimo.start();
        m_timer.start();
    }
    double Ferma()
    {
        Batti();
        m_timer.stop();
        return double(m_max) / 1e6;
    }

private:
    void Batti()
    {
        m_max = std::max(m_max, m_ultimo.nsecsElapsed());
        m_ultimo.restart();
    }
    QTimer m_timer;
    QElapsedTimer m_ultimo;
    qint64 m_max = 0;
};

double Mediana(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs `giro` from the event loop and keeps it turning until `fine` quits
// it; the longest gap between two turns is the pause of that round.
struct TMisure
{
    std::vector<double> pause, ui;
    void Riporta(benchmark::State& stato) const
    {
        stato.counters["pausa_mediana_ms"] = Mediana(pause);
        stato.counters["pausa_max_ms"] = pause.empty() ? 0 : *std::max_element(pause.begin(), pause.end());
        stato.counters["thread_ui_mediana_ms"] = Mediana(ui);
        stato.counters["giri_oltre_16ms"] = double(std::count_if(pause.begin(), pause.end(), [](double p) { return p > 16.7; }));
        stato.counters["giri"] = double(pause.size());
    }
};

void ScritturaNelThreadPrincipale(benchmark::State& stato)
{
    TFrameBanco frame;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"1.DTP"_s);
    TSonda sonda;
    QEventLoop ciclo;
    TMisure misure;
    int n = 0;
    for (auto _ : stato) {
        frame.Cambia(++n);
        QElapsedTimer t;
        t.start();
        sonda.Avvia();
        QTimer::singleShot(0, &ciclo, [&] {
            QElapsedTimer c;
            c.start();
            frame.Documento()->Salva(file, false);
            misure.ui.push_back(double(c.nsecsElapsed()) / 1e6);
            QTimer::singleShot(0, &ciclo, &QEventLoop::quit);
        });
        ciclo.exec();
        misure.pause.push_back(sonda.Ferma());
        stato.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    misure.Riporta(stato);
    stato.counters["file_KB"] = double(QFileInfo(file).size()) / 1024.0;
}

void Autosalvataggio(benchmark::State& stato)
{
    TFrameBanco frame;
    QTemporaryDir dir;
    TAutosalvataggio autosalva([&frame] { return QList<TFrameDocumento*>{&frame}; }, dir.path());
    TSonda sonda;
    QEventLoop ciclo;
    QObject::connect(&autosalva, &TAutosalvataggio::CopiaFinita, &ciclo, &QEventLoop::quit);
    TMisure misure;
    int n = 0;
    for (auto _ : stato) {
        frame.Cambia(++n);
        QElapsedTimer t;
        t.start();
        sonda.Avvia();
        QTimer::singleShot(0, &autosalva, [&] {
            QElapsedTimer c;
            c.start();
            autosalva.SalvaOra();
            misure.ui.push_back(double(c.nsecsElapsed()) / 1e6);
        });
        ciclo.exec();
        misure.pause.push_back(sonda.Ferma());
        stato.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
    }
    misure.Riporta(stato);
    stato.counters["file_KB"] = double(QFileInfo(autosalva.CopiaDi(&frame)).size()) / 1024.0;
}

} // namespace

BENCHMARK(ScritturaNelThreadPrincipale)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(Autosalvataggio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ATTESTA_PROGRAM_DIR", ATTESTA_BIN_DIR);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
