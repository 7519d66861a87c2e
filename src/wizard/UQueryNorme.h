#pragma once
// The two selections of the standards wizard over the Norme catalog:
// column A kind of installation, B use of the building, C schematic
// description, D to P the standards of the row.
#include <QString>
#include <QStringList>
#include <QVector>

class TTabella;

struct TRigaNorme
{
    QString descrizione; // column C
    QStringList norme;   // columns D to P, in order; a missing column is empty
};

// Q1: the distinct kinds (column A) of the rows whose use (column B) is
// `pUso`, in the order of their first row in the catalog.
QStringList Q1(TTabella& norme, const QString& pUso);
// Q2: the rows whose use is `pUso` and kind is `pTipo`, in catalog order.
QVector<TRigaNorme> Q2(TTabella& norme, const QString& pUso, const QString& pTipo);

// The non-empty standards of a row, trimmed, separated by "; ".
QString NormeDellaRiga(const TRigaNorme& riga);
// `nuove` added after the standards already written, `vecchie`: one "; "
// between them (a ";" that ends `vecchie` is not doubled); blanks alone are
// kept as they are, and nothing new leaves `vecchie` unchanged.
QString AccodaNorme(const QString& vecchie, const QString& nuove);
