#pragma once
// A compact way to write a field list: one line per field.
#include "model/TTabella.h"

#include <initializer_list>

struct TCampoSchema
{
    const char16_t* nome;
    TTipoCampo tipo;
    int dimensione = 0;
    bool calcolato = false;
};

inline void AggiungiCampi(TTabella& t, std::initializer_list<TCampoSchema> campi)
{
    for (const TCampoSchema& c : campi)
        t.AddField(QString::fromUtf16(c.nome), c.tipo, c.dimensione, c.calcolato);
}
