#pragma once
// What the main window shows when no document is open: a new declaration,
// open, and the recent documents (name, folder, date of the last change;
// one that is gone is shown as such and can be taken off the list).
#include <QWidget>
#include <memory>

namespace Ui {
class TPaginaIniziale;
}
class TDocumentiRecenti;

class TPaginaIniziale : public QWidget
{
    Q_OBJECT
public:
    explicit TPaginaIniziale(TDocumentiRecenti& recenti, QWidget* parent = nullptr);
    ~TPaginaIniziale() override;

    // Reads the recent list afresh; the main window calls it before the
    // page is shown.
    void Aggiorna();
    // The paths shown, in order (for tests and the keyboard trial).
    QStringList Mostrati() const;
    void ApriRecente(int riga);
    void RimuoviRecente(int riga);

signals:
    void NuovaRichiesta();
    void ApriRichiesto();
    void RecenteScelto(const QString& percorso);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    std::unique_ptr<Ui::TPaginaIniziale> ui;
    TDocumentiRecenti& m_recenti;
};
