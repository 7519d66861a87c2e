#pragma once
// Tab pager whose page changes can be refused: a refused change leaves the
// current page active and says nothing.
#include <QTabWidget>
#include <functional>

class TPager : public QTabWidget
{
    Q_OBJECT
public:
    explicit TPager(QWidget* parent = nullptr);
    // Asked before each change; false refuses it.
    void SetCambiando(std::function<bool(int nuova)> f) { m_cambiando = std::move(f); }
    int PaginaPerNome(const QString& nome) const;

signals:
    // A change that was allowed (the new page is current).
    void Cambiata(int pagina);

protected:
    // Ctrl+PageDown / Ctrl+PageUp move to the next / previous visible page,
    // as Ctrl+Tab does, for a user who fills the pages from the keyboard.
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void Cambio(int pagina);
    std::function<bool(int)> m_cambiando;
    int m_attuale = -1;
    bool m_ripristino = false;
};
