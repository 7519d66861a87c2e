/*
 * Exercises message windows that reach each other through local sockets, from the handles and
 * socket files to the frame reader, delivery and the check on the peer's user. A window answers
 * other processes only while its own event loop runs, so slots that expect such traffic wait with
 * QSignalSpy, QTRY_COMPARE or qWait instead of blocking. The second process comes about in two
 * ways: the program starts itself again with --mittente, which main hands to Mittente, or
 * RispostaDaFiglio forks a child that writes raw bytes to the socket.
 */
#include "platform/TFinestraMessaggi.h"
#include "platform/UFinestre.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>
#include <cstdio>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Child mode: talks to window `a` from another process, with a window of its
// own that `a` sends to while answering.
int Mittente(qint64 a)
{
    TFinestraMessaggi b;
    // 77 answers the nested message that the test's window sends back; anything else gets -1,
    // which would spoil the expected sum.
    b.Gestore = [](const TMessaggioFinestra& m) { return m.Messaggio == WM_USER + 1 ? 77 : -1; };
    // Passes its own handle as sender, which arrives as WParam, and 3 as LParam. While this call
    // waits, b must still answer the nested message.
    const auto r = InviaCopyData(a, b.Maniglia(), 3, "ciao");
    // The test compares this output as a whole, so wording and order matter. -999 marks a missing
    // answer.
    std::printf("copydata=%lld\n", r ? *r : -999LL);
    std::printf("post=%d\n", int(PostaMessaggio(a, WM_USER, 5, 6)));
    std::printf("visibile=%d\n", int(FinestraVisibile(a)));
    std::printf("primopiano=%d\n", int(PortaInPrimoPiano(a)));
    return 0;
}

// A frame without data whose length field, four little-endian bytes at offset 24, claims any
// length wanted. It tests what the reader decides from the header alone.
QByteArray Intestazione(quint32 lunghezza)
{
    TMessaggioFinestra m{WM_USER, 1, 2, {}};
    QByteArray f = m.Frame();
    qToLittleEndian(lunghezza, f.data() + 24);
    return f;
}

// Forks a child that connects to `socket` as `uid` (or as ourselves when
// negative), writes `frame` and reports whether an answer came back.
int RispostaDaFiglio(const QString& socket, const QByteArray& frame, int uid)
{
    const QByteArray percorso = QFile::encodeName(socket);
    const pid_t pid = ::fork();
    // The child leaves through _exit in every case, so it neither carries on with the tests nor
    // flushes its copy of the parent's output buffers.
    if (pid == 0) {
        // The group goes first: once the user is no longer root, changing it is not permitted.
        // Failed steps exit with 3, 4 or 5, so they cannot be taken for 0, no answer, or 1, an
        // answer.
        if (uid >= 0 && (::setgid(uid) != 0 || ::setuid(uid) != 0))
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path, percorso.constData(), percorso.size());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
            ::_exit(4);
        if (::write(fd, frame.constData(), frame.size()) != frame.size())
            ::_exit(5);
        pollfd p{fd, POLLIN, 0};
        char buf[RispostaFinestra];
        // poll also wakes when the other side closes the connection; read then returns 0, and the
        // size check tells that refusal from a real answer.
        const bool risposta = ::poll(&p, 1, 5000) == 1 && ::read(fd, buf, sizeof(buf)) == RispostaFinestra;
        ::_exit(risposta ? 1 : 0);
    }
    int stato = 0;
    // Our own event loop must keep serving the window meanwhile.
    QElapsedTimer t;
    t.start();
    // WNOHANG returns 0 while the child runs. A blocking waitpid would stop the window from
    // answering the very child being waited for.
    while (::waitpid(pid, &stato, WNOHANG) == 0 && t.elapsed() < 20000)
        QTest::qWait(10);
    return WIFEXITED(stato) ? WEXITSTATUS(stato) : -1;
}

} // namespace

class TestFinestre : public QObject
{
    Q_OBJECT
private slots:
    void maniglieESocket()
    {
        TFinestraMessaggi a, b;
        // Handles must be positive and fit a signed 32-bit integer.
        QVERIFY(a.Maniglia() > 0 && a.Maniglia() <= std::numeric_limits<int>::max());
        QVERIFY(a.Maniglia() != b.Maniglia());
        QVERIFY(QFileInfo(SocketFinestra(a.Maniglia())).exists());
        // The mask drops Qt's separate owner bits and keeps user, group and others. Only 0x0700
        // passes, so any access for group or others fails.
        QCOMPARE(QFileInfo(CartellaFinestre()).permissions() & 0x0FFF,
                 QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        QCOMPARE(TFinestraMessaggi::Locale(a.Maniglia()), &a);
        const qint64 vecchia = a.Maniglia();
        {
            // Destroying one window must leave the others reachable.
            TFinestraMessaggi c;
            QVERIFY(EsisteFinestra(c.Maniglia()));
        }
        QVERIFY(EsisteFinestra(vecchia));
    }

    void finestraInesistente()
    {
        qint64 morta;
        {
            TFinestraMessaggi a;
            // The handle outlives its window, which is destroyed at the end of this block.
            morta = a.Maniglia();
        }
        // A stale socket file left by a crash is no window either.
        QFile stantio(SocketFinestra(123456));
        // An ordinary file now sits at the socket's path with nobody listening, so the existence
        // of a file must not count as a window.
        QVERIFY(stantio.open(QIODevice::WriteOnly));
        stantio.close();
        for (qint64 f : {qint64(0), qint64(-5), morta, qint64(123456)}) {
            QVERIFY(!EsisteFinestra(f));
            QVERIFY(!PostaMessaggio(f, WM_USER, 0, 0));
            // A failed send gives an empty optional, which stays distinct from an answer of 0.
            QVERIFY(!InviaMessaggio(f, WM_USER, 0, 0).has_value());
            QVERIFY(!FinestraVisibile(f));
            QVERIFY(!PortaInPrimoPiano(f));
        }
    }

    // Sent, posted and nested messages between two processes.
    void dueProcessi()
    {
        TFinestraMessaggi a;
        QList<TMessaggioFinestra> ricevuti;
        bool primoPiano = false;
        a.Visibile = [] { return true; };
        a.PrimoPiano = [&] { primoPiano = true; };
        a.Gestore = [&](const TMessaggioFinestra& m) -> qint64 {
            ricevuti << m;
            if (m.Messaggio != WM_COPYDATA)
                return 0;
            // Answering, send to the sender's own window, as the host does.
            const auto r = InviaMessaggio(qint64(m.WParam), WM_USER + 1, 0, 0);
            // "ciao" has 4 bytes, the nested answer is 77 and LParam is 3: 400 + 77 + 30000 =
            // 30477. If the nested send failed, the result would be 30400.
            return m.Dati.size() * 100 + r.value_or(0) + qint64(m.LParam) * 10000;
        };
        QProcess figlio;
        figlio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Set up before the start, so the end of the child cannot be missed. Its wait runs the
        // event loop in which a answers.
        QSignalSpy fine(&figlio, &QProcess::finished);
        figlio.start(QCoreApplication::applicationFilePath(),
                     {u"--mittente"_s, QString::number(a.Maniglia())});
        QVERIFY(fine.wait(30000));
        QCOMPARE(figlio.exitCode(), 0);
        const QByteArray uscita = figlio.readAllStandardOutput();
        QCOMPARE(uscita, QByteArray("copydata=30477\npost=1\nvisibile=1\nprimopiano=1\n"));
        // Only the sent and the posted message reach Gestore; the visibility and foreground
        // requests go to their own callbacks.
        QTRY_COMPARE(ricevuti.size(), 2);
        QCOMPARE(ricevuti[0].Dati, QByteArray("ciao"));
        QCOMPARE(ricevuti[1].Messaggio, WM_USER);
        QCOMPARE(ricevuti[1].WParam, 5u);
        QCOMPARE(ricevuti[1].LParam, 6u);
        QVERIFY(primoPiano);
    }

    void postaLocaleInCoda()
    {
        TFinestraMessaggi a;
        int ricevuti = 0;
        a.Gestore = [&](const TMessaggioFinestra&) { return ++ricevuti; };
        QVERIFY(PostaMessaggio(a.Maniglia(), WM_USER, 0, 0));
        QCOMPARE(ricevuti, 0); // posted: not yet run
        QTRY_COMPARE(ricevuti, 1);
        // A send runs the handler at once and returns its result, 2 because this is the second
        // call.
        QCOMPARE(InviaMessaggio(a.Maniglia(), WM_USER, 0, 0), std::optional<qint64>(2));
    }

    void lettoreFrame_data()
    {
        QTest::addColumn<QByteArray>("flusso");
        QTest::addColumn<int>("pronti");
        QTest::addColumn<int>("esitoFinale");
        const QByteArray uno = TMessaggioFinestra{WM_COPYDATA, 1, 2, "abc"}.Frame();
        // Plain integers, which the test table can store without registering the enum.
        const int inc = int(TLettoreFrame::TEsito::Incompleto), err = int(TLettoreFrame::TEsito::Errato);
        QTest::newRow("due frame") << uno + uno << 2 << inc;
        QTest::newRow("a metà") << uno.left(30) << 0 << inc;
        QTest::newRow("magic errato") << QByteArray("GET / HTTP/1.0\r\n\r\n") << 0 << err;
        QTest::newRow("spazzatura dopo un frame") << uno + "xxxx" << 1 << err;
        // A header announcing exactly the limit waits for its data; one byte more is refused
        // before any data arrives.
        QTest::newRow("al limite") << Intestazione(DatiMassimiFinestra) << 0 << inc;
        QTest::newRow("oltre il limite") << Intestazione(DatiMassimiFinestra + 1) << 0 << err;
        // Read as a signed number this length would be -1 and slip under an upper limit.
        QTest::newRow("lunghezza enorme") << Intestazione(0xFFFFFFFF) << 0 << err;
    }
    void lettoreFrame()
    {
        QFETCH(QByteArray, flusso);
        QFETCH(int, pronti);
        QFETCH(int, esitoFinale);
        // Byte by byte, as a slow peer sends it.
        TLettoreFrame l;
        TMessaggioFinestra m;
        int n = 0;
        TLettoreFrame::TEsito e = TLettoreFrame::TEsito::Incompleto;
        for (char c : flusso) {
            l.Aggiungi(QByteArray(1, c));
            // Drains every complete frame before the next byte, so e ends as Incompleto or Errato,
            // never Pronto.
            while ((e = l.Prossimo(m)) == TLettoreFrame::TEsito::Pronto) {
                QCOMPARE(m.Dati, QByteArray("abc"));
                ++n;
            }
            if (e == TLettoreFrame::TEsito::Errato)
                break;
        }
        QCOMPARE(n, pronti);
        QCOMPARE(int(e), esitoFinale);
    }

    // A malformed or oversize frame drops that connection only.
    void frameScartati_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("spazzatura") << QByteArray(100, '\x7f');
        QTest::newRow("troppo lungo") << Intestazione(DatiMassimiFinestra + 1) + QByteArray(1000, 'x');
    }
    void frameScartati()
    {
        QFETCH(QByteArray, frame);
        TFinestraMessaggi a;
        int ricevuti = 0;
        a.Gestore = [&](const TMessaggioFinestra&) { return ++ricevuti; };
        QLocalSocket s;
        s.connectToServer(SocketFinestra(a.Maniglia()));
        QVERIFY(s.waitForConnected(2000));
        s.write(frame);
        // The event loop has not run since the write, so the disconnection cannot have happened
        // before the spy is in place.
        QSignalSpy chiuso(&s, &QLocalSocket::disconnected);
        QVERIFY(chiuso.wait(5000));
        QCOMPARE(ricevuti, 0);
        // A valid frame on a new connection still gets its answer, so the window outlived the bad
        // one.
        QCOMPARE(
            RispostaDaFiglio(SocketFinestra(a.Maniglia()), TMessaggioFinestra{WM_USER, 0, 0, {}}.Frame(), -1),
            1);
        QCOMPARE(ricevuti, 1);
    }

    void utenteAmmesso()
    {
        QVERIFY(UtenteAmmesso(1000, 1000));
        QVERIFY(!UtenteAmmesso(1001, 1000));
        // Root is refused too: only the same user passes.
        QVERIFY(!UtenteAmmesso(0, 1000));
        // An invalid descriptor yields no credentials and counts as refused.
        QVERIFY(!PeerAmmesso(-1));
    }

    // A peer of another user that gets past the folder's permissions is
    // still refused by its credentials.
    void altroUtente()
    {
        if (::geteuid() != 0)
            QSKIP("switching user needs root");
        TFinestraMessaggi a;
        int ricevuti = 0;
        a.Gestore = [&](const TMessaggioFinestra&) { return ++ricevuti; };
        // The test folders are private: reach the socket through a hard link
        // in the shared temporary folder.
        const QString socket = SocketFinestra(a.Maniglia());
        const QString link = u"/tmp/attesta-altro-utente-%1"_s.arg(QCoreApplication::applicationPid());
        if (::link(QFile::encodeName(socket).constData(), QFile::encodeName(link).constData()) != 0)
            QSKIP("no hard link to the socket in /tmp");
        // Connecting needs write permission on the socket. Opening it to everyone leaves the
        // credential check as the only barrier, and the hard link shares the same permissions.
        QFile::setPermissions(socket, QFileDevice::Permissions(0x7777));
        const int risposta = RispostaDaFiglio(link, TMessaggioFinestra{WM_USER, 0, 0, {}}.Frame(), 65534);
        // The same route under our own user must work; otherwise a missing answer above would
        // prove nothing.
        const int controllo = RispostaDaFiglio(link, TMessaggioFinestra{WM_USER, 0, 0, {}}.Frame(), -1);
        // Removed before the comparisons, because a failing QCOMPARE leaves the function at once.
        QFile::remove(link);
        QCOMPARE(controllo, 1);
        QCOMPARE(risposta, 0);
        // Only the control message reached the handler.
        QCOMPARE(ricevuti, 1);
    }
};

int main(int argc, char** argv)
{
    // Both modes need the application object for their event loops, so it comes before the choice
    // between them.
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--mittente") == 0)
        return Mittente(QByteArray(argv[2]).toLongLong());
    TestFinestre t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_Finestre.moc"
