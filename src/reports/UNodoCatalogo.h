#pragma once
// What one node of the report catalog tree stands for.
#include <QString>

struct TNodoCatalogo
{
    enum { NonClassificato = 0, Gruppi = 1, Testi = 2, Testo = 3 };
    int Stato = NonClassificato; // see the enum: top node, group of groups, group of texts, a text
    QString Argomento, Tipo, Categoria, Oggetto, Specifica; // path as far as the node's level
    int Id = -1;                                            // texts: Id of the catalog row

    QString Percorso(int colonna) const;
    void SetPercorso(int colonna, const QString& valore);
};
