#pragma once
// The page view of the program's own PDF preview. QtPdf lives in the module
// "anteprima" (see platform/UModuli.h), loaded the first time a preview
// opens; the preview window around it (tool bar, save, sign) is the
// editor's own.
#include <QByteArray>
#include <functional>

class QWidget;

class IVistaPdf
{
public:
    virtual ~IVistaPdf() = default;
    // The view itself, a child of the parent it was made with.
    virtual QWidget* Widget() = 0;
    virtual int NumeroPagine() const = 0;
    virtual int PaginaCorrente() const = 0; // 0-based
    virtual void VaiAPagina(int pagina) = 0;
    virtual void AdattaLarghezza() = 0;
    virtual void Zoom(double fattore) = 0;

    // Told when the document's page count or the page shown changes.
    std::function<void(int pagine)> PagineCambiate;
    std::function<void(int pagina)> PaginaCambiata;
};

// The module's one entry point: a view, owned by `parent`, of its own copy
// of `pdf`, shown fitted to the width.
extern "C" {
using TCreaVistaPdfFn = IVistaPdf* (*)(const QByteArray& pdf, QWidget* parent);
}
inline constexpr char kFunzioneVistaPdf[] = "AttestaCreaVistaPdf";
