#pragma once
// Reference catalogs of a new document: norms, report texts, kinds of
// material. Each is read from its cache in the program folder when present,
// else from its workbook, after which the cache is written.
#include <QString>
#include <QStringList>

class TTabella;

// Loads Norme, Relazioni and Generi in that order. Raises EErrore at the
// first failure; the tables loaded before it keep their content.
void CaricaCataloghi(TTabella& norme, TTabella& relazioni, TTabella& generi, const QString& cartellaProgramma);

// The six workbooks of Relazioni, in the order they are read.
const QStringList& CartelleRelazioni();
