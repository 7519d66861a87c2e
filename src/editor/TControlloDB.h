#pragma once
// What every data-aware control offers: a binding to one field.
#include "editor/TLegameCampo.h"

class TControlloDB
{
public:
    virtual ~TControlloDB() = default;
    virtual TLegameCampo& Legame() = 0;
    void Collega(TDataSource* sorgente, const QString& campo) { Legame().Collega(sorgente, campo); }
};
