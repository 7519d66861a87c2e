#pragma once
// The JSON form of tables that scripts read from attesta-cli (dump, catalogs).
// Keys keep the documented order ("file", "messages", "tables"; "name",
// "fields", "records"), so the text is written here rather than by
// QJsonDocument, which sorts keys.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class TTabella;

// One table as an object: name, fields with their type words, records.
QJsonObject TabellaInJson(TTabella& t);
// The same table as JSON text, keys in the documented order.
QByteArray TabellaInTestoJson(TTabella& t);
// {"file": ..., "messages": [...], "tables": [...]} followed by a newline.
QByteArray DocumentoInJson(const QString& file, const QStringList& messaggi, const QList<TTabella*>& tabelle);
