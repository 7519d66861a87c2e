/*
 * Shows the picture held in a blob field, keeping the unscaled original in m_immagine so that each
 * resize scales from full quality.
 */
#include "editor/TDBImage.h"

#include <QMouseEvent>

TDBImage::TDBImage(QWidget* parent) : QLabel(parent), m_legame(new TLegameCampo(this, [this] { Aggiorna(); }))
{
    setFrameShape(QFrame::StyledPanel);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Without this, the pixmap's size would be the label's minimum and a stretched picture could
    // never shrink.
    setMinimumSize(1, 1);
}

void TDBImage::SetStretch(bool adatta)
{
    m_adatta = adatta;
    Mostra();
}

void TDBImage::mouseDoubleClickEvent(QMouseEvent* e)
{
    emit DoppioClick();
    e->accept();
}

void TDBImage::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    if (m_adatta)
        Mostra();
}

void TDBImage::Aggiorna()
{
    const auto campo = m_legame->Campo();
    m_immagine = QPixmap();
    // Bytes that can't be decoded leave the pixmap null, and Mostra clears the label.
    if (campo && !campo->IsNull())
        m_immagine.loadFromData(campo->AsBytes());
    Mostra();
}

void TDBImage::Mostra()
{
    if (m_immagine.isNull())
        clear();
    else if (m_adatta)
        setPixmap(m_immagine.scaled(contentsRect().size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    else
        setPixmap(m_immagine);
}
