#pragma once
// Page "Certificato conformità quadro": one card per switchboard certificate.
#include <QWidget>

class TDBCardView;
class TDataSource;

class TPaginaCertificato : public QWidget
{
    Q_OBJECT
public:
    TPaginaCertificato(TDataSource* dsQuadri, QWidget* parent = nullptr);
    TDBCardView* Schede;
};
