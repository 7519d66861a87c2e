#pragma once
// One row of the Generi catalog and how it completes an article: the host
// import and the material-list import complete their articles alike.
#include "model/TTabella.h"

#include <QByteArray>

// B description, C and D marks, E standards, F other references.
struct TRigaGenere
{
    QByteArray b, c, d, e, f;
};

// Fills the current record of `articolo` from `g`; a mark "X" keeps the
// article's own.
inline void ApplicaRigaGenere(TTabella& articolo, const TRigaGenere& g)
{
    using namespace Qt::StringLiterals;
    if (g.c != "X")
        articolo.FieldByName(u"Marchio1"_s).SetAsAnsi(g.c);
    if (g.d != "X")
        articolo.FieldByName(u"Marchio2"_s).SetAsAnsi(g.d);
    articolo.FieldByName(u"Descrizione"_s).SetAsAnsi(g.b);
    articolo.FieldByName(u"Norme"_s).SetAsAnsi(g.e);
    articolo.FieldByName(u"Altri"_s).SetAsAnsi(g.f);
}
