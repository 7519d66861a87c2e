/*
 * Keeps a text box as high as its wrapped text: a text change or a resize runs Adatta, which lays
 * the text out at the viewport's width and fixes the height to match.
 */
#include "reports/TMemoRiga.h"

#include <QTextDocument>

TMemoRiga::TMemoRiga(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QTextEdit::textChanged, this, &TMemoRiga::Adatta);
    Adatta();
}

void TMemoRiga::resizeEvent(QResizeEvent* e)
{
    QTextEdit::resizeEvent(e);
    Adatta();
}

void TMemoRiga::Adatta()
{
    document()->setTextWidth(viewport()->width());
    const int riga = fontMetrics().lineSpacing();
    const int altezza = int(document()->size().height()) + 2 * frameWidth() + contentsMargins().top() +
                        contentsMargins().bottom();
    const int h = std::max(altezza, riga + 2 * frameWidth() + 8);
    // A new height causes another resizeEvent and so another Adatta; the comparison ends that
    // loop.
    if (h != height())
        setFixedHeight(h);
}
