/*
 * Locates the instance file, making sure its folder exists at each lookup, and stores the window
 * handle there as decimal text through a temporary TFileIni.
 */
#include "app/UIstanza.h"

#include "platform/TFileIni.h"
#include "platform/UUtilita.h"

#include <QDir>

using namespace Qt::StringLiterals;

QString CartellaIstanza()
{
    const QString cartella = UnisciPercorso(CartellaSpeciale(CSIDL_APPDATA), u"Quarvo"_s);
    QDir().mkpath(cartella);
    return cartella;
}

QString FileIstanza()
{
    return UnisciPercorso(CartellaIstanza(), u"IstanzaAttesta.txt"_s);
}

void ScriviHandle(qint64 handle)
{
    TFileIni(FileIstanza()).ScriviStringa(SezioneIstanza, ChiaveHandle, QString::number(handle));
}
