#include "app/UPreferenze.h"

#include "platform/TFileIni.h"
#include "platform/UCartelle.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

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

QList<int> LarghezzeColonne(const QString& griglia)
{
    QList<int> larghezze;
    const QString testo = TFileIni(FilePreferenze()).LeggiStringa(u"Griglie"_s, griglia, QString());
    for (const QString& parte : testo.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int l = parte.trimmed().toInt(&ok);
        if (!ok || l <= 0)
            return {}; // a damaged line is no memory at all
        larghezze << l;
    }
    return larghezze;
}

void SetLarghezzeColonne(const QString& griglia, const QList<int>& larghezze)
{
    QStringList parti;
    for (int l : larghezze)
        parti << QString::number(l);
    TFileIni ini(FilePreferenze());
    if (ini.LeggiStringa(u"Griglie"_s, griglia, QString()) != parti.join(u','))
        ini.ScriviStringa(u"Griglie"_s, griglia, parti.join(u','));
}
