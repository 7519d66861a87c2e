#pragma once
// The list of the problems that "Controlla" found: severity icon, page and
// message. A double click closes the list and names the problem chosen, so
// that the frame can take the user to its field. Before a print the same
// list asks whether to print all the same.
#include "verifica/UVerifica.h"

#include <QDialog>
#include <optional>

namespace Ui {
class TDialogoVerifica;
}
class QTreeWidgetItem;
class QPushButton;
class TDati;

class TDialogoVerifica : public QDialog
{
    Q_OBJECT
public:
    enum class TModo {
        Elenco,       // "Chiudi"
        PrimaDiStampa // "Stampa comunque" (accepts) and "Annulla"
    };

    TDialogoVerifica(const QList<TProblema>& problemi, TModo modo, QWidget* parent = nullptr);
    ~TDialogoVerifica() override;

    // The problem double-clicked, when the list closed that way.
    std::optional<TProblema> Scelto() const { return m_scelto; }
    int Righe() const;
    // The row of the first problem on `tabella`.`campo`; -1 when none.
    int RigaDi(const QString& tabella, const QString& campo) const;
    QPushButton* Pulsante(const QString& testo) const;

private:
    void DoppioClick(QTreeWidgetItem* voce);

    Ui::TDialogoVerifica* ui;
    QList<TProblema> m_problemi;
    std::optional<TProblema> m_scelto;
};

// Before a print: when the document has "errore" problems, shows them with
// "Stampa comunque" and "Annulla"; warnings alone never ask. Returns false
// when the user cancels (or double-clicks a problem, which also takes a
// document frame among `padre`'s ancestors to its field).
bool ConfermaStampaConProblemi(QWidget* padre, TDati& dati);
