#include "platform/UFinestre.h"

#include "platform/TFinestraMessaggi.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QTimer>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Connects to the window's socket; nullptr when there is no such window.
std::unique_ptr<QLocalSocket> Connetti(qint64 finestra)
{
    if (finestra <= 0)
        return nullptr;
    auto s = std::make_unique<QLocalSocket>();
    s->connectToServer(SocketFinestra(finestra));
    if (!s->waitForConnected(2000))
        return nullptr;
    return s;
}

bool Scrivi(QLocalSocket& s, const QByteArray& frame, int attesaMs)
{
    if (s.write(frame) != frame.size())
        return false;
    while (s.bytesToWrite() > 0)
        if (!s.waitForBytesWritten(attesaMs))
            return false;
    return true;
}

} // namespace

QString CartellaFinestre()
{
    const QString cartella = CartellaUtente() + u"/.wnd"_s;
    QDir().mkpath(cartella);
    const QByteArray nome = QFile::encodeName(cartella);
    struct stat st;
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
        QTimer::singleShot(0, locale, [locale, m] { locale->Consegna(m); });
        return true;
    }
    auto s = Connetti(finestra);
    if (!s || !Scrivi(*s, m.Frame(), 30000))
        return false;
    s->disconnectFromServer();
    return true;
}

std::optional<qint64> InviaMessaggio(qint64 finestra, quint32 messaggio, quint64 wParam, quint64 lParam,
                                     const QByteArray& dati, int attesaMs)
{
    if (dati.size() > qsizetype(DatiMassimiFinestra))
        return std::nullopt;
    TMessaggioFinestra m{messaggio, wParam, lParam, dati};
    if (TFinestraMessaggi* locale = TFinestraMessaggi::Locale(finestra))
        return locale->Consegna(m);
    auto s = Connetti(finestra);
    if (!s || !Scrivi(*s, m.Frame(), attesaMs))
        return std::nullopt;
    // The receiver may send to us before it answers, as with SendMessage:
    // keep serving our own windows while waiting.
    QEventLoop attesa;
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &attesa, &QEventLoop::quit);
    QObject::connect(s.get(), &QLocalSocket::disconnected, &attesa, &QEventLoop::quit);
    QObject::connect(s.get(), &QLocalSocket::readyRead, &attesa, [&] {
        if (s->bytesAvailable() >= RispostaFinestra)
            attesa.quit();
    });
    limite.start(attesaMs);
    if (s->bytesAvailable() < RispostaFinestra && s->state() == QLocalSocket::ConnectedState)
        attesa.exec(QEventLoop::ExcludeUserInputEvents);
    const std::optional<qint64> risultato = LeggiRisposta(s->read(RispostaFinestra));
    s->abort();
    return risultato;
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
    return InviaMessaggio(finestra, WM_ATTESTA_VISIBILE, 0, 0, {}, 5000).value_or(0) != 0;
}

bool PortaInPrimoPiano(qint64 finestra)
{
    return InviaMessaggio(finestra, WM_ATTESTA_PRIMOPIANO, 0, 0, {}, 5000).has_value();
}

bool UtenteAmmesso(uid_t peer, uid_t proprio)
{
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
