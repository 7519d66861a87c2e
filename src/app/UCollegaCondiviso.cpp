/*
 * Tries the shared archive on a thread of its own and reports the outcome through one of two
 * signals.
 */
#include "app/UCollegaCondiviso.h"

#include "archivio/TArchivio.h"
#include "archivio/TFilo.h"

TCollegaCondiviso::TCollegaCondiviso(TImpostazioniArchivio impostazioni, QObject* parent) : QObject(parent)
{
    m_filo = std::make_unique<TFilo>([this, imp = std::move(impostazioni)] {
        try {
            const QString indirizzo = imp.IndirizzoCondiviso();
            {
                // Both objects are destroyed before Pronto goes out, so they do not outlive the
                // test.
                TDatabaseArchivio db(indirizzo, 2);
                TArchivio archivio(db, imp.radice);
            }
            emit Pronto(indirizzo);
        } catch (const std::exception& e) {
            emit NonRaggiungibile(QString::fromUtf8(e.what()));
        }
    });
    m_filo->start();
}

TCollegaCondiviso::~TCollegaCondiviso()
{
    // The thread's function emits through this object, so it must finish first.
    m_filo->wait();
}
