#pragma once
// What the data module asks of the document frame that owns it. The frame
// implements it; the model stays free of widgets.
class IFrameAttesta
{
public:
    virtual ~IFrameAttesta() = default;
    // The professional's correspondence page is shown.
    virtual bool PaginaRispondenzaPeritoVisibile() const = 0;
    // The technical manager's correspondence page is shown.
    virtual bool PaginaRispondenzaIngVisibile() const = 0;
};
