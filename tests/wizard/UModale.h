#pragma once
// Answers the modal dialog that a call is about to open: `azione` runs as
// soon as the dialog shows and should close it. A dialog that never shows
// leaves `aperta` false; one that the action leaves open is cancelled, so
// that a failing test never hangs.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <functional>

class TModale : public QObject
{
public:
    explicit TModale(std::function<void(QDialog*)> azione) : m_azione(std::move(azione))
    {
        m_orologio.start();
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { Prova(); });
        m_timer.start();
    }
    bool aperta = false;

private:
    void Prova()
    {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d) {
            if (m_orologio.elapsed() > 5000)
                m_timer.stop();
            return;
        }
        m_timer.stop();
        aperta = true;
        QPointer<QDialog> guardia(d);
        m_azione(d);
        if (guardia && guardia->isVisible())
            guardia->reject();
    }

    std::function<void(QDialog*)> m_azione;
    QElapsedTimer m_orologio;
    QTimer m_timer;
};
