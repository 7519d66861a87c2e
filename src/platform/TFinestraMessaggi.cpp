#include "platform/TFinestraMessaggi.h"

#include "platform/UFinestre.h"
#include "platform/USocketUnix.h"

#include <QFile>
#include <QHash>
#include <QPointer>
#include <QRandomGenerator>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <limits>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A connection that sends no complete frame within this time is dropped.
constexpr int AttesaFrameMs = 15000;
constexpr int ConnessioniMassime = 32;
// Read at most this much at a time, so one busy peer does not hold the loop.
constexpr qsizetype BloccoLettura = 1 << 20;

QHash<qint64, TFinestraMessaggi*>& Registro()
{
    static QHash<qint64, TFinestraMessaggi*> r;
    return r;
}

// One accepted peer: reads its frames, hands them to the window and queues
// the 12-byte answers. Deletes itself when the peer goes or misbehaves.
class TConnessione : public QObject
{
public:
    TConnessione(int fd, TFinestraMessaggi* finestra)
        : QObject(finestra), m_fd(fd), m_finestra(finestra),
          m_lettura(new QSocketNotifier(fd, QSocketNotifier::Read, this)),
          m_scrittura(new QSocketNotifier(fd, QSocketNotifier::Write, this)), m_scadenza(new QTimer(this))
    {
        m_scrittura->setEnabled(false);
        m_scadenza->setSingleShot(true);
        connect(m_lettura, &QSocketNotifier::activated, this, &TConnessione::Leggi);
        connect(m_scrittura, &QSocketNotifier::activated, this, &TConnessione::Svuota);
        connect(m_scadenza, &QTimer::timeout, this, &TConnessione::Chiudi);
        m_scadenza->start(AttesaFrameMs);
    }
    ~TConnessione() override { ChiudiUnix(m_fd); }

private:
    void Chiudi()
    {
        m_lettura->setEnabled(false);
        m_scrittura->setEnabled(false);
        m_scadenza->stop();
        deleteLater();
    }

    void Leggi()
    {
        QByteArray blocco(std::min(m_lettore.Mancanti(), BloccoLettura), Qt::Uninitialized);
        const ssize_t n = ::recv(m_fd, blocco.data(), size_t(blocco.size()), 0);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (n <= 0) {
            // The peer is gone (a poster closes without reading).
            Chiudi();
            return;
        }
        blocco.truncate(n);
        m_lettore.Aggiungi(blocco);
        QPointer<TConnessione> io(this);
        TMessaggioFinestra m;
        for (;;) {
            const TLettoreFrame::TEsito esito = m_lettore.Prossimo(m);
            if (esito == TLettoreFrame::TEsito::Errato) {
                Chiudi();
                return;
            }
            if (esito == TLettoreFrame::TEsito::Incompleto)
                break;
            // The handler may run a nested loop: no reentry on this peer
            // meanwhile, and its time is not the peer's.
            m_lettura->setEnabled(false);
            m_scadenza->stop();
            const qint64 risultato = m_finestra->Consegna(m);
            if (!io)
                return;
            m_lettura->setEnabled(true);
            m_scadenza->start(AttesaFrameMs);
            Rispondi(FrameRisposta(risultato));
            if (!io || !m_lettura->isEnabled())
                return;
        }
    }

    void Rispondi(const QByteArray& risposta)
    {
        if (m_uscita.isEmpty() && m_uscitaRotta)
            return;
        m_uscita += risposta;
        Svuota();
    }

    void Svuota()
    {
        while (!m_uscita.isEmpty()) {
            const ssize_t n = ::send(m_fd, m_uscita.constData(), size_t(m_uscita.size()), MSG_NOSIGNAL);
            if (n > 0) {
                m_uscita.remove(0, n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                m_scrittura->setEnabled(true);
                return;
            }
            // The peer stopped reading for good; its frames already sent
            // are still delivered, their answers dropped.
            m_uscita.clear();
            m_uscitaRotta = true;
            break;
        }
        m_scrittura->setEnabled(false);
    }

    const int m_fd;
    TFinestraMessaggi* const m_finestra;
    QSocketNotifier* const m_lettura;
    QSocketNotifier* const m_scrittura;
    QTimer* const m_scadenza;
    TLettoreFrame m_lettore;
    QByteArray m_uscita;
    bool m_uscitaRotta = false;
};

} // namespace

TFinestraMessaggi::TFinestraMessaggi(QObject* parent) : QObject(parent)
{
    const QString cartella = CartellaFinestre();
    if (cartella.isEmpty())
        return;
    // A handle is taken by binding its socket: a name in use fails to bind.
    for (int tentativo = 0; tentativo < 64 && m_ascolto < 0; ++tentativo) {
        const qint64 candidata = QRandomGenerator::global()->bounded(1, std::numeric_limits<int>::max());
        const QString nome = SocketFinestra(candidata);
        if (QFile::exists(nome)) {
            // A socket left by a process that died is free again.
            const int prova = ConnettiUnix(nome, 200);
            if (prova >= 0) {
                ChiudiUnix(prova);
                continue;
            }
            QFile::remove(nome);
        }
        m_ascolto = AscoltaUnix(nome);
        if (m_ascolto >= 0)
            m_maniglia = candidata;
    }
    if (m_maniglia == 0)
        return;
    Registro().insert(m_maniglia, this);
    m_notifica = new QSocketNotifier(m_ascolto, QSocketNotifier::Read, this);
    connect(m_notifica, &QSocketNotifier::activated, this, &TFinestraMessaggi::NuovaConnessione);
}

TFinestraMessaggi::~TFinestraMessaggi()
{
    if (m_maniglia != 0) {
        Registro().remove(m_maniglia);
        delete m_notifica;
        ChiudiUnix(m_ascolto);
        QFile::remove(SocketFinestra(m_maniglia));
    }
}

TFinestraMessaggi* TFinestraMessaggi::Locale(qint64 maniglia)
{
    return Registro().value(maniglia, nullptr);
}

qint64 TFinestraMessaggi::Consegna(const TMessaggioFinestra& messaggio)
{
    QPointer<TFinestraMessaggi> io(this);
    emit MessaggioRicevuto(messaggio);
    if (!io)
        return 0;
    switch (messaggio.Messaggio) {
    case WM_ATTESTA_VISIBILE:
        return Visibile && Visibile() ? 1 : 0;
    case WM_ATTESTA_PRIMOPIANO:
        if (PrimoPiano)
            PrimoPiano();
        return 1;
    default:
        return Gestore ? Gestore(messaggio) : 0;
    }
}

void TFinestraMessaggi::NuovaConnessione()
{
    for (;;) {
        const int fd = ::accept4(m_ascolto, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        if (m_connessioni >= ConnessioniMassime || !PeerAmmesso(fd)) {
            ChiudiUnix(fd);
            continue;
        }
        ++m_connessioni;
        auto connessione = new TConnessione(fd, this);
        connect(connessione, &QObject::destroyed, this, [this] { --m_connessioni; });
    }
}
