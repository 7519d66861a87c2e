#pragma once
// Runs attesta-cli as a script would, and keeps what it said.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct TEsito
{
    int stato = -1; // -1: it did not end normally
    QByteArray out, err;
};

inline TEsito Esegui(const QStringList& argomenti, const QString& cartella = {})
{
    QProcess p;
    if (!cartella.isEmpty())
        p.setWorkingDirectory(cartella);
    p.start(QStringLiteral(ATTESTA_CLI), argomenti);
    if (!p.waitForFinished(120000))
        qFatal("attesta-cli did not end");
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}
