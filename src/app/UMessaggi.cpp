/*
 * Shows messages, errors and questions in modal boxes, or passes them to functions installed in
 * their place. Messages, errors and questions first look in one shared TRisponditore; when the
 * matching function is set, it gets the text and no box opens. The two question calls share one
 * helper and differ only in whether a Cancel button is visible. EseguiProteggendo runs an
 * operation and reports its exceptions through the same error path.
 */
#include "app/UMessaggi.h"

#include "platform/EErrore.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

TRisponditore& Risponditore()
{
    // A local static is built at the first call, so it is ready even for a caller that runs during
    // static initialisation.
    static TRisponditore r;
    return r;
}

const QString TitoloApplicazione = u"Quarvo Attesta"_s;

// The texts are set here: a box shown before Qt's Italian translations are
// installed (or where they are missing) must not fall back to "Yes".
QPushButton* Pulsante(QMessageBox& box, QMessageBox::StandardButton tipo, const QString& testo)
{
    QPushButton* p = box.addButton(tipo);
    p->setText(testo);
    return p;
}

TRisposta Domanda(const QString& testo, TRisposta predefinita, QWidget* padre, const QString& titolo,
                  bool conAnnulla)
{
    // The installed function learns neither the title nor whether Cancel was offered, and its
    // answer is returned as it is.
    if (Risponditore().domanda)
        return Risponditore().domanda(testo, predefinita);
    QMessageBox box(QMessageBox::Question, titolo.isEmpty() ? u"Conferma"_s : titolo, testo,
                    QMessageBox::NoButton, padre);
    QPushButton* si = Pulsante(box, QMessageBox::Yes, u"&Sì"_s);
    QPushButton* no = Pulsante(box, QMessageBox::No, u"&No"_s);
    // Escape and the close box answer neither Yes nor No: without a Cancel
    // button to catch them the box would take No for the escape button.
    QPushButton* annulla = Pulsante(box, QMessageBox::Cancel, u"Annulla"_s);
    annulla->setVisible(conAnnulla);
    box.setEscapeButton(annulla);
    // Any default other than No, Nessuna included, selects Yes.
    box.setDefaultButton(predefinita == TRisposta::No ? no : si);
    box.exec();
    if (box.clickedButton() == si)
        return TRisposta::Si;
    if (box.clickedButton() == no)
        return TRisposta::No;
    // Cancel, Escape or the close box. DomandaConferma can return this too, so its callers must
    // not take "not Si" to mean No.
    return TRisposta::Nessuna;
}

void Avviso(QMessageBox::Icon icona, const QString& testo, QWidget* padre)
{
    QMessageBox box(icona, TitoloApplicazione, testo, QMessageBox::NoButton, padre);
    box.setDefaultButton(Pulsante(box, QMessageBox::Ok, u"OK"_s));
    box.exec();
}

} // namespace

void ImpostaRisponditore(TRisponditore r)
{
    Risponditore() = std::move(r);
}

void MostraMessaggio(const QString& testo, QWidget* padre)
{
    if (Risponditore().messaggio) {
        Risponditore().messaggio(testo);
        return;
    }
    Avviso(QMessageBox::Information, testo, padre);
}

TRisposta DomandaConferma(const QString& testo, TRisposta predefinita, QWidget* padre, const QString& titolo)
{
    return Domanda(testo, predefinita, padre, titolo, false);
}

TRisposta DomandaSiNoAnnulla(const QString& testo, TRisposta predefinita, QWidget* padre,
                             const QString& titolo)
{
    return Domanda(testo, predefinita, padre, titolo, true);
}

void MostraErrore(const QString& testo, QWidget* padre)
{
    if (Risponditore().errore) {
        Risponditore().errore(testo);
        return;
    }
    Avviso(QMessageBox::Critical, testo, padre);
}

// True only when the operation ran to its end. An exception that is neither an EErrore nor a
// std::exception passes through to the caller.
bool EseguiProteggendo(const std::function<void()>& operazione, QWidget* padre)
{
    try {
        operazione();
        return true;
    } catch (const EErrore& e) {
        MostraErrore(e.Messaggio(), padre);
    } catch (const std::exception& e) {
        MostraErrore(QString::fromLocal8Bit(e.what()), padre);
    }
    return false;
}

TRisposta DomandaSalvareModifiche(QWidget* padre)
{
    return DomandaSiNoAnnulla(u"Documento modificato. Vuoi salvare le variazioni?"_s, TRisposta::Si, padre);
}
