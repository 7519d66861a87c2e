#pragma once
// Page "Link esterni": the cards of the PDF files linked to the document.
// A file is linked by a drop from the file manager or with "Aggiungi PDF...";
// a double click opens the stored copy; deleting a card asks first.
#include "editor/USceltaFile.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class QPushButton;
class TDBCardView;
class TDataSource;
namespace Ui {
class TPaginaLink;
}

class TPaginaLink : public QWidget
{
    Q_OBJECT
public:
    TPaginaLink(TDataSource* dsLink, QWidget* parent = nullptr);
    ~TPaginaLink() override;

    TDBCardView* Schede;
    QPushButton* BottoneAggiungi() const;
    // The file dialog of "Aggiungi PDF..." and of the preview's "Salva PDF..."
    // (tests answer it).
    void SetSceltaFile(TSceltaFile scelta) { m_scelta = std::move(scelta); }

    // Links the dropped files when the drop rules take them; returns whether
    // they were taken (a refused drop changes nothing and says nothing).
    bool DropFileTarget1Drop(const QStringList& percorsi);
    void AggiungiPdfClick();
    // Opens the stored copy of the card's file. The copies stay until the
    // page goes (its tab closes) or the program ends.
    void cxGridDBCardView1CellDblClick(int riga);
    const QStringList& CopieVisore() const { return m_copie; }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void SistemaSchede();
    bool AccettaTrascinamento(QDropEvent* e) const;
    void Avvisa(const QString& avviso);

    std::unique_ptr<Ui::TPaginaLink> ui;
    TDataSource* m_sorgente;
    TSceltaFile m_scelta;
    QString m_ultimaCartella;
    QStringList m_copie;
};
