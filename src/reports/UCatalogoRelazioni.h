#pragma once
// Selections over the catalog of report texts (`Relazioni`): the top nodes,
// the next level of a node, the texts that match a search, one text by Id.
// Plain C++ over the table engine; the table is read, never changed.
#include "reports/UNodoCatalogo.h"

#include <QString>
#include <QVector>
#include <optional>

class TTabella;

class TCatalogoRelazioni
{
public:
    struct TVoce
    {
        QString Titolo;
        TNodoCatalogo Nodo;
    };
    struct TTesto
    {
        int Tipo = 0; // `Titoli` read as a number, 0 when it is not one
        QString Testo;
    };
    static constexpr int kColonne = 5;      // Argomento .. Specifica
    static constexpr int kTitoloTesto = 50; // characters of a text shown in the tree

    explicit TCatalogoRelazioni(TTabella& relazioni) : m_t(relazioni) {}

    // One node per `Argomento` (without regard to case), in `CID` order.
    QVector<TVoce> Radici() const;
    // The children of `nodo`, which stands at tree level `livello`.
    QVector<TVoce> Figli(const TNodoCatalogo& nodo, int livello) const;
    // Texts containing every word of `testo`, without regard to case or accents.
    QVector<TVoce> Cerca(const QString& testo) const;
    std::optional<TTesto> Testo(int id) const;

    // Folds case and drops accents, so that "perche" finds "PERCHÉ".
    static QString Normalizza(const QString& s);

private:
    QVector<int> RigheInOrdine() const;
    QString Valore(int riga, const char* campo) const;
    QString Colonna(int riga, int colonna) const;
    bool StessoPercorso(int riga, const TNodoCatalogo& nodo, int fino) const;
    TVoce VoceTesto(int riga, const QString& titolo) const;

    TTabella& m_t;
};
