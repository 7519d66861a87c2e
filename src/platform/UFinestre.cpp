/*
 * Sends messages to windows named by number and collects their results. A window of this process
 * is reached directly through TFinestraMessaggi::Locale; otherwise a connection is opened to the
 * socket named after the handle, one frame is written and, for InviaMessaggio, the answer is
 * awaited in a nested event loop. That loop can run other handlers of this process before the call
 * returns, so callers must expect their state to change meanwhile.
 */
#include "platform/UFinestre.h"

#include "platform/TFinestraMessaggi.h"
#include "platform/UCartelle.h"
#include "platform/USocketUnix.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// An open connection to a window's socket, closed when it goes.
class TSocket
{
public:
    explicit TSocket(int fd) : m_fd(fd) {}
    TSocket(const TSocket&) = delete;
    TSocket& operator=(const TSocket&) = delete;
    ~TSocket() { ChiudiUnix(m_fd); }
    int Fd() const { return m_fd; }

private:
    const int m_fd;
};

// Connects to the window's socket; nullptr when there is no such window.
std::unique_ptr<TSocket> Connetti(qint64 finestra)
{
    if (finestra <= 0)
        return nullptr;
    const int fd = ConnettiUnix(SocketFinestra(finestra), 2000);
    if (fd < 0)
        return nullptr;
    return std::make_unique<TSocket>(fd);
}

// Waits up to `attesaMs` for the 12-byte answer, serving meanwhile the
// messages that reach this process. Empty when the peer closes first.
std::optional<qint64> AttendiRisposta(const TSocket& s, int attesaMs)
{
    QByteArray risposta;
    bool finita = false;
    // Collects what has arrived and returns true once the answer is complete or no more can come.
    // It asks only for the missing bytes: after 5 of 12, for 7. EAGAIN leaves it false, to be
    // called again by the notifier.
    auto leggi = [&] {
        while (risposta.size() < RispostaFinestra) {
            char buf[RispostaFinestra];
            const ssize_t n = ::recv(s.Fd(), buf, size_t(RispostaFinestra - risposta.size()), 0);
            if (n > 0) {
                risposta.append(buf, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
                finita = true;
            break;
        }
        return finita || risposta.size() >= RispostaFinestra;
    };
    // The answer may already be there; then no event loop is run.
    if (!leggi()) {
        QEventLoop attesa;
        QTimer limite;
        limite.setSingleShot(true);
        QObject::connect(&limite, &QTimer::timeout, &attesa, &QEventLoop::quit);
        QSocketNotifier notifica(s.Fd(), QSocketNotifier::Read);
        QObject::connect(&notifica, &QSocketNotifier::activated, &attesa, [&] {
            if (leggi()) {
                // A closed connection stays readable, so the notifier would keep firing until the
                // loop has ended.
                notifica.setEnabled(false);
                attesa.quit();
            }
        });
        limite.start(attesaMs);
        attesa.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return LeggiRisposta(risposta);
}

} // namespace

QString CartellaFinestre()
{
    const QString cartella = CartellaUtente() + u"/.wnd"_s;
    QDir().mkpath(cartella);
    const QByteArray nome = QFile::encodeName(cartella);
    struct stat st;
    // An empty name tells the caller that the folder is not this user's or could not be made 0700;
    // mkpath alone leaves the mode to the umask.
    if (::stat(nome.constData(), &st) != 0 || st.st_uid != ::geteuid() ||
        ::chmod(nome.constData(), 0700) != 0)
        return {};
    return cartella;
}

QString SocketFinestra(qint64 finestra)
{
    return CartellaUtente() + u"/.wnd/"_s + QString::number(finestra);
}

bool PostaMessaggio(qint64 finestra, quint32 messaggio, quint64 wParam, quint64 lParam,
                    const QByteArray& dati)
{
    if (dati.size() > qsizetype(DatiMassimiFinestra))
        return false;
    TMessaggioFinestra m{messaggio, wParam, lParam, dati};
    if (TFinestraMessaggi* locale = TFinestraMessaggi::Locale(finestra)) {
        // Even a local window gets the message from the event loop, after this call has returned.
        // The window is also the timer's context: if it is destroyed first, the message is
        // dropped.
        QTimer::singleShot(0, locale, [locale, m] { locale->Consegna(m); });
        return true;
    }
    auto s = Connetti(finestra);
    // True means the frame was written whole; no answer is read.
    return s && ScriviTuttoUnix(s->Fd(), m.Frame(), 30000);
}

std::optional<qint64> InviaMessaggio(qint64 finestra, quint32 messaggio, quint64 wParam, quint64 lParam,
                                     const QByteArray& dati, int attesaMs)
{
    if (dati.size() > qsizetype(DatiMassimiFinestra))
        return std::nullopt;
    TMessaggioFinestra m{messaggio, wParam, lParam, dati};
    // Called directly, so attesaMs does not limit a local handler.
    if (TFinestraMessaggi* locale = TFinestraMessaggi::Locale(finestra))
        return locale->Consegna(m);
    auto s = Connetti(finestra);
    if (!s || !ScriviTuttoUnix(s->Fd(), m.Frame(), attesaMs))
        return std::nullopt;
    // The receiver may send to us before it answers, as with SendMessage:
    // keep serving our own windows while waiting.
    return AttendiRisposta(*s, attesaMs);
}

std::optional<qint64> InviaCopyData(qint64 finestra, qint64 mittente, quint64 dwData, const QByteArray& dati)
{
    return InviaMessaggio(finestra, WM_COPYDATA, quint64(mittente), dwData, dati);
}

bool EsisteFinestra(qint64 finestra)
{
    return TFinestraMessaggi::Locale(finestra) || Connetti(finestra) != nullptr;
}

bool FinestraVisibile(qint64 finestra)
{
    // No answer and an answer of 0 both give false.
    return InviaMessaggio(finestra, WM_ATTESTA_VISIBILE, 0, 0, {}, 5000).value_or(0) != 0;
}

bool PortaInPrimoPiano(qint64 finestra)
{
    // An answer of 0 counts too: only a missing one gives false.
    return InviaMessaggio(finestra, WM_ATTESTA_PRIMOPIANO, 0, 0, {}, 5000).has_value();
}

bool UtenteAmmesso(uid_t peer, uid_t proprio)
{
    // The match is exact: root (0) is refused for user 1000.
    return peer == proprio;
}

bool PeerAmmesso(qintptr descrittore)
{
    struct ucred credenziali
    {
    };
    socklen_t lunghezza = sizeof(credenziali);
    if (descrittore < 0 ||
        ::getsockopt(int(descrittore), SOL_SOCKET, SO_PEERCRED, &credenziali, &lunghezza) != 0 ||
        lunghezza != sizeof(credenziali))
        return false;
    return UtenteAmmesso(credenziali.uid, ::geteuid());
}
