#pragma once
// The receiving end of an addressable window: a fresh handle, unique in the
// user session, and the socket that listens by it. The owner (a main window
// or a document frame) says what each message does.
#include "platform/TMessaggioFinestra.h"

#include <QObject>
#include <functional>

class QSocketNotifier;

class TFinestraMessaggi : public QObject
{
    Q_OBJECT
public:
    explicit TFinestraMessaggi(QObject* parent = nullptr);
    ~TFinestraMessaggi() override;

    // 0 when no socket could be opened (then nothing reaches this window).
    qint64 Maniglia() const { return m_maniglia; }

    // Result of a message; without it every message answers 0.
    std::function<qint64(const TMessaggioFinestra&)> Gestore;
    // IsWindowVisible and SetForegroundWindow of the owning window.
    std::function<bool()> Visibile;
    std::function<void()> PrimoPiano;

    // Runs a message as if it had arrived on the socket.
    qint64 Consegna(const TMessaggioFinestra& messaggio);
    // The window of this process with that handle, if any.
    static TFinestraMessaggi* Locale(qint64 maniglia);

signals:
    void MessaggioRicevuto(const TMessaggioFinestra& messaggio);

private:
    void NuovaConnessione();

    int m_ascolto = -1;
    QSocketNotifier* m_notifica = nullptr;
    qint64 m_maniglia = 0;
    int m_connessioni = 0;
};
