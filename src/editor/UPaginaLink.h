#pragma once
// Page "Link esterni": the cards of the files linked to the document.
// Dropping files and opening them come with the linked-files work.
#include <QWidget>

class TDBCardView;
class TDataSource;

class TPaginaLink : public QWidget
{
    Q_OBJECT
public:
    TPaginaLink(TDataSource* dsLink, QWidget* parent = nullptr);
    TDBCardView* Schede;
};
