// Time and memory of saving and opening a document whose linked files make
// it big (20 files of 5 MB), against the least any program must do with the
// same bytes: read them from disk and encode them in Base64 once.
//
// Memory is the peak resident size during one operation above the resident
// size just before it (the kernel's high-water mark, reset before each
// operation, after malloc has given freed memory back), reported as
// "picco_MB" beside "file_MB", the size of the document file.
#include "docfile/TDocumento.h"
#include "model/UDati.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <string>

using namespace Qt::StringLiterals;

namespace {

constexpr int kFile = 20;
constexpr qsizetype kDimensione = 5 * 1024 * 1024;

long LeggiStato(const char* chiave)
{
    std::ifstream f("/proc/self/status");
    std::string riga;
    while (std::getline(f, riga))
        if (riga.rfind(chiave, 0) == 0)
            return std::stol(riga.substr(std::string(chiave).size())); // kB
    return 0;
}

class TPicco
{
public:
    TPicco()
    {
        // Memory freed earlier but kept by malloc would hide the peak.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5"; // resets VmHWM
        m_base = LeggiStato("VmRSS:");
    }
    double ExtraMB() const { return double(LeggiStato("VmHWM:") - m_base) / 1024.0; }

private:
    long m_base;
};

struct TAmbiente
{
    TAmbiente()
    {
        qputenv("ATTESTA_PROGRAM_DIR", ATTESTA_DATA_DIR);
        QRandomGenerator rng(37);
        for (int i = 0; i < kFile; ++i) {
            QByteArray b(kDimensione, Qt::Uninitialized);
            rng.fillRange(reinterpret_cast<quint32*>(b.data()), b.size() / 4);
            const QString p = dir.filePath(u"allegato%1.pdf"_s.arg(i));
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            f.write(b);
            allegati << p;
        }
        documento = dir.filePath(u"grande.dtp"_s);
        auto dati = Modulo();
        for (const QString& p : allegati) {
            QFile f(p);
            f.open(QIODevice::ReadOnly);
            dati->Link.Append();
            dati->Link.FieldByName(u"Link"_s).SetAsString(QFileInfo(p).fileName().toUpper());
            dati->Link.FieldByName(u"Contenuto"_s).SetAsBytes(f.readAll());
            dati->Link.Post();
        }
        TDocumento(std::move(dati)).Salva(documento, true);
    }

    static std::unique_ptr<TDati> Modulo()
    {
        TDati::TOpzioni o;
        o.caricaCataloghi = false;
        auto d = std::make_unique<TDati>(o);
        d->SetDefaultSoloLettura(true);
        return d;
    }

    QTemporaryDir dir;
    QStringList allegati;
    QString documento;
};

TAmbiente& Ambiente()
{
    static TAmbiente a;
    return a;
}

void Riporta(benchmark::State& s, double piccoMB)
{
    s.counters["picco_MB"] = piccoMB;
    s.counters["file_MB"] = double(QFileInfo(Ambiente().documento).size()) / (1024.0 * 1024.0);
}

void BM_RiferimentoLetturaEBase64(benchmark::State& s)
{
    auto& a = Ambiente();
    double picco = 0;
    for (auto _ : s) {
        TPicco p;
        qsizetype totale = 0;
        for (const QString& nome : a.allegati) {
            QFile f(nome);
            f.open(QIODevice::ReadOnly);
            totale += f.readAll().toBase64().size();
        }
        benchmark::DoNotOptimize(totale);
        picco = std::max(picco, p.ExtraMB());
    }
    Riporta(s, picco);
}

void BM_Salva(benchmark::State& s)
{
    auto& a = Ambiente();
    TDocumento doc(TAmbiente::Modulo());
    doc.Apri(a.documento);
    const QString uscita = a.dir.filePath(u"salvato.dtp"_s);
    double picco = 0;
    for (auto _ : s) {
        TPicco p;
        doc.Salva(uscita, true);
        picco = std::max(picco, p.ExtraMB());
    }
    Riporta(s, picco);
}

void BM_Apri(benchmark::State& s)
{
    auto& a = Ambiente();
    double picco = 0;
    for (auto _ : s) {
        s.PauseTiming();
        auto doc = std::make_unique<TDocumento>(TAmbiente::Modulo());
        s.ResumeTiming();
        TPicco p;
        if (doc->Apri(a.documento) != TDocumento::TEsito::Caricato)
            s.SkipWithError("document did not load");
        picco = std::max(picco, p.ExtraMB());
        s.PauseTiming();
        doc.reset();
        s.ResumeTiming();
    }
    Riporta(s, picco);
}

} // namespace

BENCHMARK(BM_RiferimentoLetturaEBase64)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Salva)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Apri)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
