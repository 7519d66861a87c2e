#pragma once
// The dialog shown at start when a run that ended badly left copies of
// unsaved documents: name, folder and time of the last autosave of each,
// with "Ripristina" and "Elimina" for the chosen ones, and the copies that
// could not be read, set aside where the user can find them.
#include "app/TAutosalvataggio.h"

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class TFDialogoRipristino;
}

class TFDialogoRipristino : public QDialog
{
    Q_OBJECT
public:
    TFDialogoRipristino(QList<TVoceRipristino> voci, const QStringList& messiDaParte, QWidget* parent = nullptr);
    ~TFDialogoRipristino() override;

    // Opens one copy; false keeps it in the list.
    std::function<bool(const TVoceRipristino&)> OnRipristina;
    std::function<void(const TVoceRipristino&)> OnElimina;

    // The copies still listed.
    const QList<TVoceRipristino>& Voci() const { return m_voci; }
    void Seleziona(const QList<int>& righe);
    void RipristinaClick();
    void EliminaClick();

protected:
    void showEvent(QShowEvent* evento) override;

private:
    QList<int> Scelte() const;
    void Riempi();
    void AdattaLarghezza();

    std::unique_ptr<Ui::TFDialogoRipristino> ui;
    QList<TVoceRipristino> m_voci;
};
