#include "platform/TFileInMemoria.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/sendfile.h>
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

namespace {

// Copies a big file, inside the kernel, into anonymous memory of this
// process that nobody else can shrink, and maps that copy privately. A map
// of the file itself would kill the process (SIGBUS) if another program cut
// the file short while it is read; here a file cut short just gives fewer
// bytes, which the reader then finds incomplete. The copy never passes
// through user space, so no page is faulted in one at a time.
void* CopiaInMemoria(int fd, std::size_t attesa, std::size_t& letti)
{
    const int copia = memfd_create("documento", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (copia < 0)
        return MAP_FAILED;
    letti = 0;
    bool riuscito = true;
    while (letti < attesa) {
        const ssize_t n = sendfile(copia, fd, nullptr, attesa - letti);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            riuscito = false;
            break;
        }
        if (n == 0)
            break; // cut short meanwhile
        letti += std::size_t(n);
    }
    void* m = MAP_FAILED;
    if (riuscito && letti > 0 &&
        fcntl(copia, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0) {
        // Populating a writable private mapping would copy every page, so it
        // becomes writable only afterwards: a page is copied when the parser
        // first writes to it.
        m = mmap(nullptr, letti, PROT_READ, MAP_PRIVATE | MAP_POPULATE, copia, 0);
        if (m != MAP_FAILED && mprotect(m, letti, PROT_READ | PROT_WRITE) != 0) {
            munmap(m, letti);
            m = MAP_FAILED;
        }
    }
    ::close(copia);
    return m;
}

} // namespace

bool TFileInMemoria::Leggi(const QString& percorso)
{
    Libera();
    m_errore.clear();
    const QByteArray nome = QFile::encodeName(percorso);
    const int fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        struct stat st{};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::size_t(st.st_size) >= kSogliaMappa) {
            std::size_t letti = 0;
            void* m = CopiaInMemoria(fd, std::size_t(st.st_size), letti);
            if (m != MAP_FAILED) {
                m_mappa = m;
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
    m_testo = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        m_errore = f.errorString();
        m_testo.clear();
        return false;
    }
    return true;
}
