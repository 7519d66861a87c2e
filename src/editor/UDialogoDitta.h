#pragma once
// "Dati della ditta...": the installer defaults of the three declaration
// forms, edited in place in the defaults file (same sections and keys that
// the declarations read and write), and whether posting a declaration
// updates them.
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

    // The editor of a key ("Attesta/RagioneSociale"): a QLineEdit, or a
    // QCheckBox for the yes/no keys.
    QWidget* Editore(const QString& sezione, const QString& chiave) const;
    // Writes every key; raises EErrore when the file cannot be written.
    void Scrivi();

    void accept() override;

private:
    void Riempi(QWidget* contenitore, const QString& sezione);

    std::unique_ptr<Ui::TDialogoDitta> ui;
    QString m_lettura;
    QString m_scrittura;
    QHash<QString, QWidget*> m_editori; // "sezione/chiave"
    QStringList m_ordine;
};

// Shows the dialog for the program's own defaults file.
void MostraDatiDitta(QWidget* padre);
