#pragma once
// The start-up test programs obey commands read from their standard input,
// one per line; `esegui` gets each line without its spaces at either end.
#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <unistd.h>

inline void LeggiComandi(QObject* padre, std::function<void(const QByteArray&)> esegui)
{
    auto* stdin_ = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, padre);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(stdin_, &QSocketNotifier::activated, padre, [stdin_, buffer, esegui = std::move(esegui)] {
        char blocco[512];
        const ssize_t n = ::read(STDIN_FILENO, blocco, sizeof(blocco));
        if (n <= 0) {
            stdin_->setEnabled(false);
            return;
        }
        buffer->append(blocco, n);
        for (qsizetype a; (a = buffer->indexOf('\n')) >= 0;) {
            const QByteArray comando = buffer->left(a).trimmed();
            buffer->remove(0, a + 1);
            esegui(comando);
        }
    });
}
