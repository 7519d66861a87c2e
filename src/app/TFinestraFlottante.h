#pragma once
// A floating window holding one document tab dragged out of the main pager:
// a pager of its own with that single page. Its close asks like a tab close.
#include <QWidget>
#include <functional>

class QTabWidget;

class TFinestraFlottante : public QWidget
{
    Q_OBJECT
public:
    TFinestraFlottante(QWidget* pagina, const QString& titolo, QWidget* parent = nullptr);

    QTabWidget* Pager() const { return m_pager; }
    // Decides whether the window may close; without it, it may.
    std::function<bool(TFinestraFlottante*)> OnClose;

protected:
    void closeEvent(QCloseEvent* evento) override;

private:
    QTabWidget* m_pager;
};
