#include "app/UPreferenze.h"

#include "platform/TFileIni.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString FilePreferenze()
{
    return QDir(CartellaUtente()).filePath(u"Preferenze.ini"_s);
}

QString CartellaRecente(const QString& dialogo)
{
    const QString cartella = TFileIni(FilePreferenze()).LeggiStringa(u"Cartelle"_s, dialogo, QString());
    return !cartella.isEmpty() && QFileInfo(cartella).isDir() ? cartella : QString();
}

void SetCartellaRecente(const QString& dialogo, const QString& cartella)
{
    TFileIni ini(FilePreferenze());
    if (ini.LeggiStringa(u"Cartelle"_s, dialogo, QString()) != cartella)
        ini.ScriviStringa(u"Cartelle"_s, dialogo, cartella);
}

QByteArray GeometriaFinestra()
{
    return QByteArray::fromBase64(
        TFileIni(FilePreferenze()).LeggiStringa(u"Finestra"_s, u"Geometria"_s, QString()).toLatin1());
}

void SetGeometriaFinestra(const QByteArray& geometria)
{
    TFileIni(FilePreferenze()).ScriviStringa(u"Finestra"_s, u"Geometria"_s, QString::fromLatin1(geometria.toBase64()));
}
