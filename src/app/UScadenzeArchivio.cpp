/*
 * Opens an archive, runs the given work on its due dates and turns a std::exception into text in
 * the result. The shared archive is tried first if configured, then the local one. The connection,
 * archive and schedule live only during the call, so the work must not keep the reference it gets.
 */
#include "app/UScadenzeArchivio.h"

#include "app/UImpostazioniArchivio.h"

#include <QFileInfo>
#include <memory>

using namespace Qt::StringLiterals;

TEsitoScadenze ConScadenzario(const std::function<void(TScadenzario&, TEsitoScadenze&)>& lavoro)
{
    TEsitoScadenze esito;
    const TImpostazioniArchivio imp = TImpostazioniArchivio::Leggi();
    auto esegui = [&](const QString& indirizzo, const QString& radice, int secondi) {
        TDatabaseArchivio db(indirizzo, secondi);
        TArchivio archivio(db, radice);
        TScadenzario scadenzario(archivio);
        lavoro(scadenzario, esito);
    };
    if (imp.Condiviso()) {
        try {
            esegui(imp.IndirizzoCondiviso(), imp.radice, 2);
            return esito;
        } catch (const std::exception& e) {
            // The work may have filled part of the result before it failed. It is emptied because
            // the same work now runs again, from the start, on the local archive.
            esito = {};
            esito.avviso = u"Archivio condiviso non raggiungibile: scadenze dell'archivio locale. (%1)"_s.arg(
                QString::fromUtf8(e.what()));
        }
    }
    // No archive yet: nothing is due, and no empty database is made for it.
    if (!QFileInfo::exists(TArchivio::DatabaseLocale()))
        return esito;
    try {
        esegui(TArchivio::DatabaseLocale(), {}, 5);
    } catch (const std::exception& e) {
        esito.avviso = QString::fromUtf8(e.what());
    }
    return esito;
}

TEsitoScadenze LeggiScadenze()
{
    return ConScadenzario([](TScadenzario& s, TEsitoScadenze& esito) {
        // Completa comes first so that the list is drawn from completed entries.
        s.Completa();
        esito.scadenze = s.Scadenze();
    });
}
