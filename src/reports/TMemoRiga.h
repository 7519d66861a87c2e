#pragma once
// Plain-text box of a report line that grows with its text instead of
// scrolling, so that a card shows the whole line.
#include <QTextEdit>

class TMemoRiga : public QTextEdit
{
    Q_OBJECT
public:
    explicit TMemoRiga(QWidget* parent = nullptr);
    // Fits the height to the text (also after a change of font).
    void Adatta();

protected:
    void resizeEvent(QResizeEvent* e) override;
};
