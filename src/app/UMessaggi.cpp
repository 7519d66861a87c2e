#include "app/UMessaggi.h"

#include "platform/EErrore.h"

#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

TRisponditore& Risponditore()
{
    static TRisponditore r;
    return r;
}

const QString TitoloApplicazione = u"Quarvo Attesta"_s;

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
    QMessageBox box(QMessageBox::Information, TitoloApplicazione, testo, QMessageBox::Ok, padre);
    box.exec();
}

TRisposta DomandaConferma(const QString& testo, TRisposta predefinita, QWidget* padre, const QString& titolo)
{
    if (Risponditore().domanda)
        return Risponditore().domanda(testo, predefinita);
    QMessageBox box(QMessageBox::Question, titolo.isEmpty() ? u"Confirm"_s : titolo, testo, QMessageBox::NoButton,
                    padre);
    QPushButton* si = box.addButton(QMessageBox::Yes);
    QPushButton* no = box.addButton(QMessageBox::No);
    // Escape and the close box answer neither Yes nor No: a hidden button
    // catches them, otherwise the box would take No for the escape button.
    QPushButton* annulla = box.addButton(QMessageBox::Cancel);
    annulla->hide();
    box.setEscapeButton(annulla);
    box.setDefaultButton(predefinita == TRisposta::No ? no : si);
    box.exec();
    if (box.clickedButton() == si)
        return TRisposta::Si;
    if (box.clickedButton() == no)
        return TRisposta::No;
    return TRisposta::Nessuna;
}

void MostraErrore(const QString& testo, QWidget* padre)
{
    if (Risponditore().errore) {
        Risponditore().errore(testo);
        return;
    }
    QMessageBox box(QMessageBox::Critical, TitoloApplicazione, testo, QMessageBox::Ok, padre);
    box.exec();
}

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
    return DomandaConferma(u"Documento modificato. Vuoi salvare le variazioni?"_s, TRisposta::Si, padre);
}
