#pragma once
// "Dati della ditta...": the installer defaults of the three declaration
// forms, edited in place in the defaults file (same sections and keys that
// the declarations read and write), the firm's letterhead that new covers
// take, and whether posting a declaration updates the defaults. The dialog
// is laid out to its content: nothing cut at any font or scale the screen
// allows.
#include <QDialog>
#include <QHash>
#include <memory>

namespace Ui {
class TDialogoDitta;
}
class QWidget;

class TDialogoDitta : public QDialog
{
    Q_OBJECT
public:
    // Reads from `lettura`, writes to `scrittura` (the two differ when the
    // program folder cannot be written).
    TDialogoDitta(QString lettura, QString scrittura, QWidget* parent = nullptr);
    ~TDialogoDitta() override;

    // The editor of a key ("Attesta/RagioneSociale", "Intestazione/Riga1"):
    // a QLineEdit, or a QCheckBox for the yes/no keys.
    QWidget* Editore(const QString& sezione, const QString& chiave) const;
    // Writes every key; raises EErrore when the file cannot be written.
    void Scrivi();

    void accept() override;

private:
    void Riempi(QWidget* contenitore, const QString& sezione);
    void RiempiIntestazione();
    QStringList Intestazione() const;
    void SetIntestazione(const QStringList& righe);
    QStringList Composta() const; // the letterhead from the firm's page as it stands
    void DatiDittaCambiati();
    void AdattaAlContenuto();

    std::unique_ptr<Ui::TDialogoDitta> ui;
    QString m_lettura;
    QString m_scrittura;
    QHash<QString, QWidget*> m_editori; // "sezione/chiave"
    QStringList m_ordine;
    QStringList m_composta; // the letterhead composed from the firm's data last time
};

// Shows the dialog for the program's own defaults file.
void MostraDatiDitta(QWidget* padre);
