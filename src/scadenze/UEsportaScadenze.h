#pragma once
// The due checks written for other programs: a customer list for a
// spreadsheet (CSV in UTF-8 with BOM, semicolons: an Italian spreadsheet
// opens it as columns) and an iCalendar file (RFC 5545, written by libical)
// with one all-day event per check, an alarm 30 days before, and a UID made
// from the installation and the check only, so that importing a later export
// updates the events instead of adding new ones.
#include "scadenze/TScadenzario.h"

#include <QByteArray>
#include <QDateTime>

QByteArray ScadenzeInCsv(const QList<TScadenza>& scadenze);
QByteArray ScadenzeInIcs(const QList<TScadenza>& scadenze,
                         const QDateTime& adesso = QDateTime::currentDateTimeUtc());
// The stable UID of a check's event.
QString UidScadenza(const TScadenza& s);

// Writes the bytes to `percorso` at once (a temporary file renamed over it),
// private to the user. Raises EErrore naming the file and the cause.
void ScriviEsportazione(const QString& percorso, const QByteArray& dati);
