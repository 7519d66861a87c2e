// Fitting texts to their boxes: a one-line text or a wrapped text in a box
// of fixed height is set smaller, down to the smallest size, before anything
// is cut; what is cut is recorded, and lands in TImpaginato::Tagli with the
// page it prints on.
#include "model/TTabella.h"
#include "print/TImpaginatore.h"
#include "print/UAdatta.h"
#include "print/UMisura.h"

#include <cmath>

std::shared_ptr<const TTaglio> TImpaginatore::Taglio(const TElemento& e, const QString& testo,
                                                     double punti) const
{
    auto t = std::make_shared<TTaglio>();
    t->Sezione = m_sezione;
    t->Elemento = e.Nome;
    t->Testo = testo;
    t->Punti = punti;
    if (e.Tipo == TTipoElemento::Dato || e.Tipo == TTipoElemento::Memo) {
        t->Campo = e.Campo;
        t->Sorgente = e.Sorgente.isEmpty() ? m_pipeline : e.Sorgente;
        if (const TTabella* tabella = Tabella(e.Sorgente); tabella && tabella->Active())
            t->Record = tabella->RecNo();
    }
    return t;
}

void TImpaginatore::Adatta(const TElemento& e, TPrimitiva& p) const
{
    const TRigaAdattata r = AdattaRiga(p.Testo, e.Carattere, p.Box.width());
    if (r.Punti != e.Carattere.Punti) {
        // The smaller text keeps the baseline of the row it stands in.
        const double prima = Ascendente(e.Carattere);
        p.Carattere.Punti = r.Punti;
        const double scende = prima - Ascendente(p.Carattere);
        p.Box.adjust(0, scende, 0, 0);
    }
    if (!r.Tagliato.isEmpty()) {
        p.Testo = r.Stampato;
        p.Taglio = Taglio(e, r.Tagliato, r.Punti);
    }
}

void TImpaginatore::AdattaRighe(const TElemento& e, const QString& testo, const TPrimitiva& base,
                                QVector<TPrimitiva>& out) const
{
    const TMemoAdattato m = AdattaMemo(testo, e.Carattere, e.W, e.H);
    TPrimitiva modello = base;
    modello.Carattere.Punti = m.Punti;
    const double riga = AltezzaRiga(modello.Carattere);
    // The cut is recorded on the last line that prints.
    qsizetype ultima = m.Righe.size() - 1;
    while (ultima > 0 && m.Righe[ultima].isEmpty())
        --ultima;
    for (qsizetype i = 0; i < m.Righe.size(); ++i) {
        if (m.Righe[i].isEmpty() && !(i == ultima && !m.Tagliato.isEmpty()))
            continue;
        TPrimitiva p = modello;
        p.Testo = m.Righe[i];
        p.Box = QRectF(e.X, e.Y + double(i) * riga, e.W, riga);
        if (i == ultima && !m.Tagliato.isEmpty())
            p.Taglio = Taglio(e, m.Tagliato, m.Punti);
        out.append(p);
    }
    if (m.Righe.isEmpty() && !m.Tagliato.isEmpty()) {
        TPrimitiva p = modello;
        p.Box = QRectF(e.X, e.Y, e.W, riga);
        p.Taglio = Taglio(e, m.Tagliato, m.Punti);
        out.append(p);
    }
}
