#pragma once
// Picture bound to a blob field: stretched to its frame or shown at its own
// size. Loading a picture is the owner's business (double click).
#include "editor/TControlloDB.h"

#include <QLabel>

class TDBImage : public QLabel, public TControlloDB
{
    Q_OBJECT
public:
    explicit TDBImage(QWidget* parent = nullptr);
    TLegameCampo& Legame() override { return *m_legame; }
    void SetStretch(bool adatta);
    bool Stretch() const { return m_adatta; }
    // The picture shown, null when the field is empty or not a picture.
    const QPixmap& Immagine() const { return m_immagine; }

signals:
    void DoppioClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void Aggiorna();
    void Mostra();
    TLegameCampo* m_legame;
    QPixmap m_immagine;
    bool m_adatta = true;
};
