#pragma once
// A page of a pager built the first time it is shown or reached. Until then
// the pager holds an empty place; the place is the page's parent from the
// start, so the page is styled once (a page moved between parents is
// styled again with all its controls).
#include <QPointer>
#include <QWidget>
#include <functional>

class TPostoPagina : public QWidget
{
    Q_OBJECT
public:
    using TCrea = std::function<QWidget*(QWidget* posto)>;
    explicit TPostoPagina(TCrea crea, QWidget* parent = nullptr);

    // The page, built now when it was not yet.
    QWidget* Pagina();
    QWidget* SeCostruita() const { return m_pagina; }

signals:
    // The page was just built: what works on its controls attaches now.
    void Costruita(QWidget* pagina);

protected:
    void showEvent(QShowEvent* evento) override;

private:
    void MettiInOrdine();

    TCrea m_crea;
    QPointer<QWidget> m_pagina;
};

// The frame's handle on one such page: `->` and the conversion to `T*`
// build it on demand, so code that reaches a page or its controls before the
// user has opened it (print, save, checks, tests) finds it whole.
template <class T>
class TPaginaPigra
{
public:
    void Imposta(TPostoPagina* posto) { m_posto = posto; }
    TPostoPagina* Posto() const { return m_posto; }
    T* get() const { return m_posto ? static_cast<T*>(m_posto->Pagina()) : nullptr; }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
    bool Costruita() const { return m_posto && m_posto->SeCostruita(); }
    // Runs `fai(pagina)` now when the page is built, else once it is.
    template <class F>
    void QuandoCostruita(QObject* contesto, F fai) const
    {
        if (Costruita()) {
            fai(get());
            return;
        }
        QObject::connect(
            m_posto, &TPostoPagina::Costruita, contesto, [fai](QWidget* p) { fai(static_cast<T*>(p)); },
            Qt::SingleShotConnection);
    }

private:
    TPostoPagina* m_posto = nullptr;
};
