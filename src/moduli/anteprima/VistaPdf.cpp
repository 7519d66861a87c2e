// QtPdf behind the interface of editor/IVistaPdf.h.
#include "editor/IVistaPdf.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {

// The widget and the interface are one object: when the Qt parent deletes its children, the
// IVistaPdf pointer goes with them.
class TVistaPdf final : public QWidget, public IVistaPdf
{
public:
    TVistaPdf(const QByteArray& pdf, QWidget* parent)
        : QWidget(parent), m_pdf(pdf), m_buffer(new QBuffer(&m_pdf, this)),
          m_documento(new QPdfDocument(this)), m_vista(new QPdfView(this))
    {
        setObjectName(QStringLiteral("VistaPdf"));
        auto* l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(m_vista);
        // The document reads through the device, so the buffer has to be open before load().
        m_buffer->open(QIODevice::ReadOnly);
        m_documento->load(m_buffer);
        m_vista->setDocument(m_documento);
        m_vista->setPageMode(QPdfView::PageMode::MultiPage);
        m_vista->setZoomMode(QPdfView::ZoomMode::FitToWidth);
        // The callback is tested when the signal arrives, since the caller can set it only once
        // the constructor has returned.
        connect(m_documento, &QPdfDocument::pageCountChanged, this, [this](int pagine) {
            if (PagineCambiate)
                PagineCambiate(pagine);
        });
        connect(m_vista->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this](int pagina) {
            if (PaginaCambiata)
                PaginaCambiata(pagina);
        });
    }
    ~TVistaPdf() override
    {
        // The view lets go of the document, and the document of the buffer,
        // before the buffer goes.
        m_vista->setDocument(nullptr);
        // Deleting a child takes it off its parent's list, so QWidget does not delete it again.
        delete m_documento;
    }

    QWidget* Widget() override { return this; }
    int NumeroPagine() const override { return m_documento->pageCount(); }
    int PaginaCorrente() const override { return m_vista->pageNavigator()->currentPage(); }

    void VaiAPagina(int pagina) override
    {
        // With no pages the upper bound below would be -1, under the lower one, which std::clamp
        // does not allow.
        if (NumeroPagine() < 1)
            return;
        // Pages count from 0: in a document of 5 pages, -3 becomes 0 and 9 becomes 4.
        pagina = std::clamp(pagina, 0, NumeroPagine() - 1);
        // The current zoom is passed back so that the jump changes only the page.
        m_vista->pageNavigator()->jump(pagina, QPointF(), m_vista->pageNavigator()->currentZoom());
    }

    void AdattaLarghezza() override { m_vista->setZoomMode(QPdfView::ZoomMode::FitToWidth); }

    void Zoom(double fattore) override
    {
        const double attuale = m_vista->zoomFactor();
        m_vista->setZoomMode(QPdfView::ZoomMode::Custom);
        // The factor multiplies the current zoom and the result is limited: 2.0 times 5 gives 8.0,
        // not 10.
        m_vista->setZoomFactor(std::clamp(attuale * fattore, 0.1, 8.0));
    }

private:
    // Must stay declared before m_buffer, which is built on its address.
    QByteArray m_pdf;
    QBuffer* m_buffer;
    QPdfDocument* m_documento;
    QPdfView* m_vista;
};

} // namespace

extern "C" Q_DECL_EXPORT IVistaPdf* AttestaCreaVistaPdf(const QByteArray& pdf, QWidget* parent)
{
    return new TVistaPdf(pdf, parent);
}
