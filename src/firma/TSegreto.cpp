#include "firma/TSegreto.h"

#include "platform/EErrore.h"

#include <QFile>
#include <string.h>

using namespace Qt::StringLiterals;

namespace {

void Pulisci(QByteArray& b)
{
    // Only the sole owner may wipe the buffer in place: detach() first would copy it.
    if (!b.isEmpty() && !b.isDetached())
        b = QByteArray();
    else if (!b.isEmpty())
        explicit_bzero(b.data(), size_t(b.size())); // not optimised away
    b.clear();
}

} // namespace

TSegreto::~TSegreto()
{
    Cancella();
}

TSegreto::TSegreto(TSegreto&& altro) noexcept : m_byte(std::move(altro.m_byte))
{
    altro.m_byte = QByteArray();
}

TSegreto& TSegreto::operator=(TSegreto&& altro) noexcept
{
    if (this != &altro) {
        Cancella();
        m_byte = std::move(altro.m_byte);
        altro.m_byte = QByteArray();
    }
    return *this;
}

void TSegreto::Cancella()
{
    Pulisci(m_byte);
}

TSegreto TSegreto::DaByte(QByteArray& byte)
{
    TSegreto s;
    s.m_byte = QByteArray(byte.constData(), byte.size());
    Pulisci(byte);
    return s;
}

TSegreto TSegreto::DaFile(const QString& percorso)
{
    // A PIN or password file is a few bytes; anything large is the wrong file.
    constexpr qint64 Massimo = 4096;
    QFile f(percorso);
    // Unbuffered: no copy of the secret stays in QIODevice's buffer.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EErrore(u"Impossibile leggere il file del PIN o della password \"%1\": %2"_s.arg(
            percorso, f.errorString()));
    QByteArray buffer(Massimo + 1, '\0');
    qint64 letti = 0;
    while (letti <= Massimo) {
        const qint64 n = f.read(buffer.data() + letti, Massimo + 1 - letti);
        if (n <= 0)
            break;
        letti += n;
    }
    if (letti > Massimo) {
        Pulisci(buffer);
        throw EErrore(u"Il file \"%1\" non è un file di PIN o password: è troppo grande."_s.arg(percorso));
    }
    qsizetype fine = 0;
    while (fine < letti && buffer[fine] != '\n' && buffer[fine] != '\r')
        ++fine;
    TSegreto s;
    s.m_byte = QByteArray(buffer.constData(), fine);
    Pulisci(buffer);
    if (s.Vuoto())
        throw EErrore(u"Il file \"%1\" non contiene il PIN o la password."_s.arg(percorso));
    return s;
}
