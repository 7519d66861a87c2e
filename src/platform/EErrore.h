#pragma once
// Errors are exceptions carrying the message shown to the user. An operation
// that expects a failure catches it and turns it into its own words; any other
// one ends the operation and reaches the standard error box.
#include <QByteArray>
#include <QString>
#include <exception>

class EErrore : public std::exception
{
public:
    explicit EErrore(QString messaggio) : m_messaggio(std::move(messaggio)), m_utf8(m_messaggio.toUtf8()) {}
    const QString& Messaggio() const noexcept { return m_messaggio; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_messaggio;
    QByteArray m_utf8;
};
