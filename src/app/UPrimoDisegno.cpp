/*
 * Holds callbacks back until their top-level window has painted once. Each such window gets one
 * TAttesaDisegno, a child that watches its events and keeps the queue; the child stays after the
 * paint to remember that it happened, so later callbacks go straight to a zero timer.
 */
#include "app/UPrimoDisegno.h"

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace {

class TAttesaDisegno : public QObject
{
    Q_OBJECT
public:
    explicit TAttesaDisegno(QWidget* finestra) : QObject(finestra)
    {
        // DopoPrimoDisegno searches by this name; without it each call would create a second
        // waiter, which would miss a paint already past.
        setObjectName(u"AttesaPrimoDisegno"_s);
        finestra->installEventFilter(this);
    }

    void Aggiungi(QObject* contesto, std::function<void()> fai)
    {
        if (m_disegnata)
            QTimer::singleShot(0, contesto, std::move(fai));
        else
            m_attesa.append({contesto, std::move(fai)});
    }

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Paint && oggetto == parent() && !m_disegnata) {
            m_disegnata = true;
            parent()->removeEventFilter(this);
            // Queued: the frame is painted and shown when the work starts.
            QTimer::singleShot(0, this, [this] {
                // The queue is moved out before the loop, so a callback that changes it cannot
                // disturb the iteration. The QPointer is null once its context has been destroyed,
                // and that entry is skipped.
                for (auto& [contesto, fai] : std::exchange(m_attesa, {}))
                    if (contesto)
                        fai();
            });
        }
        return false;
    }

private:
    bool m_disegnata = false;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_attesa;
};

} // namespace

void DopoPrimoDisegno(QWidget* widget, QObject* contesto, std::function<void()> fai)
{
    // The window is looked up now: a widget moved to another window later still waits for this
    // one.
    QWidget* finestra = widget->window();
    auto* attesa = finestra->findChild<TAttesaDisegno*>(u"AttesaPrimoDisegno"_s, Qt::FindDirectChildrenOnly);
    if (!attesa)
        attesa = new TAttesaDisegno(finestra);
    attesa->Aggiungi(contesto, std::move(fai));
}

#include "UPrimoDisegno.moc"
