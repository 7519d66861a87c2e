#pragma once
// Text forms of field values as the dataset blocks hold them, read with the
// rules of the Windows field classes. Invalid text raises EErrore.
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

class TCampo;

namespace Conversioni {

// "True"/"False" or any leading part of them, without regard to case;
// empty text gives an invalid QVariant (null).
QVariant Booleano(const QString& testo);
QVariant Intero(const QString& testo, qint64 minimo, qint64 massimo);
// "yyyy-mm-dd", optionally followed by a time "hh:mm[:ss[:zzz]]".
QVariant DataOra(const QString& testo);
QVariant Ora(const QString& testo);

// Assigns a value of any of the kinds above (QByteArray is Windows-1252 text
// or raw bytes) to a table field, converting it to the field's type.
void Assegna(TCampo campo, const QVariant& valore);

} // namespace Conversioni
