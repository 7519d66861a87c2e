#include "platform/TFinestraMessaggi.h"

#include "platform/UFinestre.h"

#include <QFile>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <limits>
#include <memory>

namespace {

// A connection that sends no complete frame within this time is dropped.
constexpr int AttesaFrameMs = 15000;
constexpr int ConnessioniMassime = 32;

QHash<qint64, TFinestraMessaggi*>& Registro()
{
    static QHash<qint64, TFinestraMessaggi*> r;
    return r;
}

} // namespace

TFinestraMessaggi::TFinestraMessaggi(QObject* parent) : QObject(parent)
{
    const QString cartella = CartellaFinestre();
    if (cartella.isEmpty())
        return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A handle is taken by binding its socket: a name in use fails to bind.
    for (int tentativo = 0; tentativo < 64; ++tentativo) {
        const qint64 candidata = QRandomGenerator::global()->bounded(1, std::numeric_limits<int>::max());
        const QString nome = SocketFinestra(candidata);
        if (QFile::exists(nome)) {
            // A socket left by a process that died is free again.
            QLocalSocket prova;
            prova.connectToServer(nome);
            if (prova.waitForConnected(200))
                continue;
            QFile::remove(nome);
        }
        if (m_server->listen(nome)) {
            m_maniglia = candidata;
            break;
        }
    }
    if (m_maniglia == 0)
        return;
    Registro().insert(m_maniglia, this);
    connect(m_server, &QLocalServer::newConnection, this, &TFinestraMessaggi::NuovaConnessione);
}

TFinestraMessaggi::~TFinestraMessaggi()
{
    if (m_maniglia != 0) {
        Registro().remove(m_maniglia);
        m_server->close();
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
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        if (m_connessioni >= ConnessioniMassime || !PeerAmmesso(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        ++m_connessioni;
        connect(socket, &QObject::destroyed, this, [this] { --m_connessioni; });
        Servi(socket);
    }
}

void TFinestraMessaggi::Servi(QLocalSocket* socket)
{
    auto lettore = std::make_shared<TLettoreFrame>();
    auto scadenza = new QTimer(socket);
    scadenza->setSingleShot(true);
    scadenza->start(AttesaFrameMs);
    connect(scadenza, &QTimer::timeout, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, lettore, scadenza] {
        QPointer<QLocalSocket> s(socket);
        lettore->Aggiungi(socket->read(std::min<qint64>(socket->bytesAvailable(), lettore->Mancanti())));
        TMessaggioFinestra m;
        for (;;) {
            const TLettoreFrame::TEsito esito = lettore->Prossimo(m);
            if (esito == TLettoreFrame::TEsito::Errato) {
                s->abort();
                s->deleteLater();
                return;
            }
            if (esito == TLettoreFrame::TEsito::Incompleto)
                break;
            scadenza->start(AttesaFrameMs);
            const qint64 risultato = Consegna(m);
            if (!s)
                return;
            s->write(FrameRisposta(risultato));
        }
        // More bytes may wait beyond what this frame needed.
        if (s->bytesAvailable() > 0)
            QMetaObject::invokeMethod(s, "readyRead", Qt::QueuedConnection);
    });
}
