/*
 * Runs a message window and its client in one process and talks to it over the raw Unix socket.
 * Connetti opens the stream, Scrivi sends whole frames, and Risposta collects a fixed-size answer
 * through Leggi. As the window is served by this thread's own event loop, no client step may block
 * while an answer is due, so Leggi alternates polling with running the loop.
 */
#include "platform/TFinestraMessaggi.h"
#include "platform/UFinestre.h"

#include <QElapsedTimer>
#include <QFile>
#include <QtTest>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// A plain blocking client, as another program would open it.
int Connetti(qint64 finestra)
{
    const QByteArray percorso = QFile::encodeName(SocketFinestra(finestra));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed struct supplies the NUL after the path, since only the path's own bytes are
    // copied in.
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, percorso.constData(), size_t(percorso.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Scrivi(int fd, const QByteArray& dati)
{
    // MSG_NOSIGNAL turns a write to a closed peer into a false result; a SIGPIPE would end the
    // whole test run. A partial send counts as failure too.
    return ::send(fd, dati.constData(), size_t(dati.size()), MSG_NOSIGNAL) == dati.size();
}

// Reads up to `byte` bytes, serving the window in this process meanwhile;
// stops early at end of stream.
QByteArray Leggi(int fd, qsizetype byte, int attesaMs = 5000)
{
    QByteArray letti;
    QElapsedTimer t;
    t.start();
    while (letti.size() < byte && t.elapsed() < attesaMs) {
        pollfd p{fd, POLLIN, 0};
        // The zero timeout makes poll return at once. Blocking here would stop the event loop that
        // has to produce the answer, so the wait is spent in qWait.
        if (::poll(&p, 1, 0) != 1) {
            QTest::qWait(5);
            continue;
        }
        char buf[256];
        // Asks for no more than the bytes still missing, so a second answer already queued stays
        // in the socket for the next call.
        const ssize_t n = ::read(fd, buf, size_t(std::min<qsizetype>(sizeof(buf), byte - letti.size())));
        if (n <= 0)
            break;
        letti.append(buf, n);
    }
    return letti;
}

std::optional<qint64> Risposta(int fd)
{
    return LeggiRisposta(Leggi(fd, RispostaFinestra));
}

} // namespace

class TestSocketFinestre : public QObject
{
    Q_OBJECT
private slots:
    // Frames sent back to back on one connection get one answer each, in order.
    void piuFrameSuUnaConnessione()
    {
        TFinestraMessaggi a;
        // The answer mixes WParam and the data length, so it shows which frame was served: 1 with
        // "x" gives 1 * 10 + 1 = 11, 2 with "yy" gives 22.
        a.Gestore = [](const TMessaggioFinestra& m) { return qint64(m.WParam) * 10 + m.Dati.size(); };
        const int fd = Connetti(a.Maniglia());
        QVERIFY(fd >= 0);
        QVERIFY(Scrivi(fd, TMessaggioFinestra{WM_USER, 1, 0, "x"}.Frame() +
                               TMessaggioFinestra{WM_USER, 2, 0, "yy"}.Frame()));
        QCOMPARE(Risposta(fd), std::optional<qint64>(11));
        QCOMPARE(Risposta(fd), std::optional<qint64>(22));
        QVERIFY(Scrivi(fd, TMessaggioFinestra{WM_USER, 3, 0, {}}.Frame()));
        QCOMPARE(Risposta(fd), std::optional<qint64>(30));
        ::close(fd);
    }

    // Past 32 open connections a new one is closed unanswered; once one
    // goes, a new peer is served again.
    void connessioniMassime()
    {
        TFinestraMessaggi a;
        a.Gestore = [](const TMessaggioFinestra&) { return qint64(7); };
        const QByteArray frame = TMessaggioFinestra{WM_USER, 0, 0, {}}.Frame();
        std::vector<int> aperte;
        for (int i = 0; i < 32; ++i) {
            const int fd = Connetti(a.Maniglia());
            QVERIFY(fd >= 0);
            aperte.push_back(fd);
            QVERIFY(Scrivi(fd, frame));
            // Waiting for each answer proves the window has taken this connection before the next
            // one is opened, so exactly 32 are in use after the loop.
            QCOMPARE(Risposta(fd), std::optional<qint64>(7));
        }
        const int oltre = Connetti(a.Maniglia());
        // Connecting still succeeds past the limit; the refusal shows only later, as a stream that
        // ends with no bytes.
        QVERIFY(oltre >= 0);
        QVERIFY(Scrivi(oltre, frame));
        QCOMPARE(Leggi(oltre, RispostaFinestra), QByteArray());
        ::close(oltre);

        ::close(aperte.back());
        aperte.pop_back();
        std::optional<qint64> dopo;
        QElapsedTimer t;
        t.start();
        // The window learns of the closed connection only when its event loop runs, so early
        // attempts may still be turned away and are repeated with a new socket.
        while (!dopo && t.elapsed() < 5000) {
            const int fd = Connetti(a.Maniglia());
            QVERIFY(fd >= 0);
            QVERIFY(Scrivi(fd, frame));
            dopo = Risposta(fd);
            ::close(fd);
        }
        QCOMPARE(dopo, std::optional<qint64>(7));
        for (int fd : aperte)
            ::close(fd);
    }
};

QTEST_GUILESS_MAIN(TestSocketFinestre)
#include "tst_SocketFinestre.moc"
