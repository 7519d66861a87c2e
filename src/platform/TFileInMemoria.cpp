#include "platform/TFileInMemoria.h"

#include <QFile>
#include <cerrno>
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
        munmap(m_mappa, m_capacita);
    m_mappa = nullptr;
    m_capacita = 0;
    m_dimensione = 0;
    m_testo.clear();
}

namespace {

// Reads a big file into anonymous memory of this process, asked for in huge
// pages: on a virtual machine every 4 KiB page first touched costs a fault,
// and the heap would take one per page. Nothing maps the file itself, so a
// program that cuts the file short while it is read only gives fewer bytes,
// which the reader then finds incomplete, instead of killing the process
// (SIGBUS) with every tab's unsaved work.
void* LeggiInMemoria(int fd, std::size_t attesa, std::size_t& letti)
{
    void* m = mmap(nullptr, attesa, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (m == MAP_FAILED)
        return m;
    madvise(m, attesa, MADV_HUGEPAGE);
    letti = 0;
    while (letti < attesa) {
        const ssize_t n = pread(fd, static_cast<char*>(m) + letti, attesa - letti, off_t(letti));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            munmap(m, attesa);
            return MAP_FAILED;
        }
        if (n == 0)
            break; // cut short meanwhile
        letti += std::size_t(n);
    }
    return m;
}

} // namespace

bool TFileInMemoria::Leggi(const QString& percorso)
{
    Libera();
    m_errore.clear();
    m_codice = 0;
    const QByteArray nome = QFile::encodeName(percorso);
    const int fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        m_codice = errno; // what QFile would report below, as a number
    if (fd >= 0) {
        struct stat st{};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) >= kSogliaMappa) {
            std::size_t letti = 0;
            void* m = LeggiInMemoria(fd, std::size_t(st.st_size), letti);
            if (m != MAP_FAILED) {
                m_mappa = m;
                m_capacita = std::size_t(st.st_size);
                m_dimensione = letti;
                ::close(fd);
                return true;
            }
            lseek(fd, 0, SEEK_SET);
        }
        ::close(fd);
    }
    // Anything else (small, special or uncopiable files) is read the usual way.
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        m_errore = f.errorString();
        return false;
    }
    m_codice = 0;
    m_testo = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_codice = errno;
        m_errore = f.errorString();
        m_testo.clear();
        return false;
    }
    return true;
}
