#pragma once
// The boxes in which the fields of one report section print, read from the
// template, so that an editor can tell while the user types whether a text
// will be cut in print (the same fitting as the print: smaller sizes first).
#include "print/TModelloReport.h"

#include <QString>
#include <memory>

class TCaselleStampa
{
public:
    // The detail band of `sezione` in the template at `percorso`; a template
    // that cannot be read leaves no boxes, and nothing is ever reported cut.
    TCaselleStampa(const QString& percorso, const QString& sezione);
    ~TCaselleStampa();

    bool HaCasella(const QString& campo) const;
    // What of `testo` the print leaves out in the box of `campo`; empty when
    // all of it prints (or the field has no box of fixed size).
    QString Tagliato(const QString& campo, const QString& testo) const;

private:
    std::unique_ptr<TModelloReport> m_modello;
    const TBanda* m_banda = nullptr;
};
