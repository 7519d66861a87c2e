#pragma once
// The start-up measurement (bench/avvio): with the hidden option
// "--misura-avvio" the program prints "disegnata N", N the shared libraries
// mapped into it, and ends at once, as soon as the first frame of its main
// window has been painted. Header only: the empty window it is measured
// against uses the very same code without linking the program's libraries.
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QSet>
#include <QWidget>
#include <cstdio>
#include <unistd.h>

namespace MisuraAvvio {

inline constexpr char Opzione[] = "--misura-avvio";

// Distinct shared objects in /proc/self/maps.
inline int LibrerieCaricate()
{
    QFile mappe(QStringLiteral("/proc/self/maps"));
    if (!mappe.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> librerie;
    for (const QByteArray& riga : mappe.readAll().split('\n')) {
        const qsizetype barra = riga.indexOf('/');
        if (barra < 0)
            continue;
        const QByteArray percorso = riga.mid(barra);
        const QByteArray nome = percorso.mid(percorso.lastIndexOf('/') + 1);
        if (nome.endsWith(".so") || nome.contains(".so."))
            librerie.insert(percorso);
    }
    return int(librerie.size());
}

class TUscitaAlPrimoDisegno : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Paint && oggetto == parent()) {
            // After this paint the frame is complete and flushed: end there,
            // skipping the teardown, which is no part of a start.
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::printf("disegnata %d\n", LibrerieCaricate());
                    std::fflush(stdout);
                    ::_exit(0);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

// Ends the program right after the first paint of `finestra`.
inline void EsciAlPrimoDisegno(QWidget& finestra)
{
    finestra.installEventFilter(new TUscitaAlPrimoDisegno(&finestra));
}

} // namespace MisuraAvvio
