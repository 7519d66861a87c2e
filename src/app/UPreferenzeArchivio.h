#pragma once
// "Preferenze archivio": the firm's shared PostgreSQL archive (host, port,
// database, user, password, the root folder as this computer sees it).
// The password goes to the desktop keyring, else to its 0600 file; never
// to the ini.
#include <QDialog>
#include <memory>

namespace Ui {
class TFPreferenzeArchivio;
}

class TFPreferenzeArchivio : public QDialog
{
    Q_OBJECT
public:
    explicit TFPreferenzeArchivio(QWidget* parent = nullptr);
    ~TFPreferenzeArchivio() override;

    void accept() override;

private:
    void Prova();

    std::unique_ptr<Ui::TFPreferenzeArchivio> ui;
};
