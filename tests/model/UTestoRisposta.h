#pragma once
// Table texts as the host program sends them, for the import tests: every
// field a string; a value written as Null() travels as null.
#include <QByteArray>
#include <QList>
#include <QStringList>

inline QString Null()
{
    return QStringLiteral("\x01null");
}

inline QByteArray TestoRisposta(const QStringList& campi, const QList<QStringList>& righe)
{
    QByteArray t = "@@FILE VERSION@@,251,\r\n@@TABLEDEF START@@\r\n";
    for (const QString& c : campi)
        t += "\"" + c.toUtf8() + "=String,200,,,200,Data,\"\r\n";
    t += "@@TABLEDEF END@@\r\n";
    for (const QString& c : campi)
        t += "\"" + c.toUtf8() + "\",";
    t += "\r\n";
    for (const QStringList& r : righe) {
        for (const QString& v : r) {
            if (v != Null())
                t += "\"" +
                     QString(v)
                         .replace(QStringLiteral("%"), QStringLiteral("%%"))
                         .replace(QStringLiteral("\""), QStringLiteral("\"\""))
                         .toUtf8() +
                     "\"";
            t += ",";
        }
        t += "\r\n";
    }
    return t;
}
