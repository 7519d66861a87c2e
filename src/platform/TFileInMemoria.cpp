#include "platform/TFileInMemoria.h"

#include <QFile>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

TFileInMemoria::~TFileInMemoria()
{
    Libera();
}

void TFileInMemoria::Libera()
{
    if (m_mappa)
        munmap(m_mappa, m_dimensione);
    m_mappa = nullptr;
    m_dimensione = 0;
    m_testo.clear();
}

bool TFileInMemoria::Leggi(const QString& percorso)
{
    Libera();
    m_errore.clear();
    const QByteArray nome = QFile::encodeName(percorso);
    const int fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st{};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) >= kSogliaMappa) {
            // Private and read ahead in one go: the pages come straight from
            // the file cache. Populating a writable mapping would copy every
            // page, so it becomes writable only afterwards, and a page is
            // copied when the parser first writes to it.
            const std::size_t n = std::size_t(st.st_size);
            void* m = mmap(nullptr, n, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
            if (m != MAP_FAILED && mprotect(m, n, PROT_READ | PROT_WRITE) != 0) {
                munmap(m, n);
                m = MAP_FAILED;
            }
            if (m != MAP_FAILED) {
                m_mappa = m;
                m_dimensione = n;
                ::close(fd);
                return true;
            }
        }
        ::close(fd);
    }
    // Anything else (small, special or unmappable files) is read the usual way.
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        m_errore = f.errorString();
        return false;
    }
    m_testo = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_errore = f.errorString();
        m_testo.clear();
        return false;
    }
    return true;
}
