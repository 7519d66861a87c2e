/*
 * Keeps small per-user values in the sections Cartelle, Finestra and Griglie of one ini file. Each
 * call opens the file anew, so nothing is cached between calls. A reader answers a missing or
 * unusable value with an empty result, which callers must take as "nothing remembered".
 */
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
    // The folder last used by either dialog: a document just saved there is
    // the one the user opens next. The dialog's own key is what older
    // versions kept.
    const TFileIni ini(FilePreferenze());
    // A folder that no longer exists falls through to the next key: if "Ultima" names a removed
    // one, the dialog's own folder is still tried.
    for (const QString& chiave : {u"Ultima"_s, dialogo}) {
        const QString cartella = ini.LeggiStringa(u"Cartelle"_s, chiave, QString());
        if (!cartella.isEmpty() && QFileInfo(cartella).isDir())
            return cartella;
    }
    return {};
}

void SetCartellaRecente(const QString& dialogo, const QString& cartella)
{
    TFileIni ini(FilePreferenze());
    // Each key is compared first, so closing a dialog in the same folder again writes nothing.
    for (const QString& chiave : {dialogo, u"Ultima"_s})
        if (ini.LeggiStringa(u"Cartelle"_s, chiave, QString()) != cartella)
            ini.ScriviStringa(u"Cartelle"_s, chiave, cartella);
}

QByteArray GeometriaFinestra()
{
    // The geometry is binary; Base64 keeps it plain ASCII on one line of the ini.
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
    // "120,80" gives 120 and 80, while "120,x" or "120,0" gives an empty list rather than the
    // widths read so far.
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
