// Replays a fuzz target's corpus outside libFuzzer: every file under the
// folders (or the files) given is passed to the target once. A fault stops
// the run the way it stops the fuzzer (a crash, an abort, a sanitizer).
#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    QStringList file;
    for (int i = 1; i < argc; ++i) {
        const QString a = QFile::decodeName(argv[i]);
        if (QFileInfo(a).isDir()) {
            QDirIterator it(a, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext())
                file << it.next();
        } else {
            file << a;
        }
    }
    std::sort(file.begin(), file.end());
    if (file.isEmpty()) {
        std::fprintf(stderr, "nessun input da riprodurre\n");
        return 1;
    }
    for (const QString& f : std::as_const(file)) {
        QFile in(f);
        if (!in.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "impossibile leggere %s\n", qPrintable(f));
            return 1;
        }
        const QByteArray b = in.readAll();
        std::fprintf(stderr, "%s\n", qPrintable(QFileInfo(f).fileName()));
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(b.constData()), std::size_t(b.size()));
    }
    std::printf("%lld input riprodotti\n", static_cast<long long>(file.size()));
    return 0;
}
