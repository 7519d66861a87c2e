#include "platform/UCartelle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QString CartellaProgramma()
{
    const QString forzata = qEnvironmentVariable("ATTESTA_PROGRAM_DIR");
    if (!forzata.isEmpty())
        return QDir::cleanPath(forzata);
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists (or without one).
    return QFileInfo(QFile::symLinkTarget(u"/proc/self/exe"_s)).absolutePath();
}

QString CartellaUtente()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (base.isEmpty())
        base = QDir::homePath() + u"/.config"_s;
    const QString cartella = base + u"/Quarvo"_s;
    QDir().mkpath(cartella);
    return cartella;
}
