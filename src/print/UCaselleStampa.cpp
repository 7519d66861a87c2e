/*
 * Tells which part of a text would be cut by the box of a field. The constructor reads the
 * template and finds the detail band of one section; both queries then look the field up in that
 * band, and the cut part comes from the fitting functions for a line or a memo. The band pointer
 * leads into the loaded model, so it is good only while the model lives.
 */
#include "print/UCaselleStampa.h"

#include "platform/EErrore.h"
#include "print/UAdatta.h"

#include <QFile>

using namespace Qt::StringLiterals;

TCaselleStampa::TCaselleStampa(const QString& percorso, const QString& sezione)
{
    QFile file(percorso);
    if (!file.open(QIODevice::ReadOnly))
        return;
    try {
        m_modello = TModelloReport::Leggi(file.readAll(), percorso);
    } catch (const EErrore&) {
        return; // the print itself says what is wrong with the template
    }
    if (const TSezione* s = m_modello->TrovaSezione(sezione))
        m_banda = &s->Dettaglio;
}

TCaselleStampa::~TCaselleStampa() = default;

namespace {

const TElemento* Casella(const TBanda* banda, const QString& campo)
{
    if (!banda)
        return nullptr;
    // The first match in band order wins; a box that has no width, grows or has a source of its
    // own is passed over.
    for (const TElemento& e : banda->Elementi)
        if ((e.Tipo == TTipoElemento::Dato || e.Tipo == TTipoElemento::Memo) && e.HaW && !e.Cresce &&
            e.Sorgente.isEmpty() && e.Campo.compare(campo, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

} // namespace

bool TCaselleStampa::HaCasella(const QString& campo) const
{
    return Casella(m_banda, campo) != nullptr;
}

QString TCaselleStampa::Tagliato(const QString& campo, const QString& testo) const
{
    const TElemento* e = Casella(m_banda, campo);
    if (!e || testo.isEmpty())
        return {};
    if (e->ACapo && e->HaH)
        return AdattaMemo(testo, e->Carattere, e->W, e->H).Tagliato;
    if (e->ACapo)
        return {};
    QString riga = testo;
    // The pair goes first, so that a "\r\n" becomes one blank and not two.
    riga.replace(u"\r\n"_s, u" "_s).replace(u'\r', u' ').replace(u'\n', u' ');
    return AdattaRiga(riga, e->Carattere, e->W).Tagliato;
}
