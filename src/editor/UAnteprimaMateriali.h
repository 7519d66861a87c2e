#pragma once
// The preview of a material list read from a file, before anything
// changes: which column goes into which field (each can be changed), the
// articles that will be added, the rows whose kind is to be chosen, and the
// choice between adding to the list and replacing it.
#include "model/TTabella.h"
#include "model/UListaMateriali.h"

#include <QDialog>
#include <memory>

class QComboBox;
namespace Ui {
class TFAnteprimaMateriali;
}

class TFAnteprimaMateriali : public QDialog
{
    Q_OBJECT
public:
    // `generi` is the document's catalog; `presenti` the articles the list has now.
    TFAnteprimaMateriali(TListaMateriali lista, TTabella& generi, int presenti, QWidget* parent = nullptr);
    ~TFAnteprimaMateriali() override;

    // The articles to add, as the columns are chosen now.
    TTabella& Articoli() { return m_articoli; }
    const TArticoliPreparati& Preparati() const { return m_preparati; }
    const TListaMateriali& Lista() const { return m_lista; }
    bool Sostituisci() const;
    // The combo box of the file's column `colonna` (in the columns table).
    QComboBox* SceltaColonna(int colonna) const;

    // At most this many articles are shown; all are added.
    static constexpr int kMostrati = 1000;

private:
    void Prepara();
    void ColonnaScelta(int colonna);

    std::unique_ptr<Ui::TFAnteprimaMateriali> ui;
    TListaMateriali m_lista;
    TTabella& m_generi;
    TTabella m_articoli;
    TArticoliPreparati m_preparati;
    int m_presenti = 0;
};
