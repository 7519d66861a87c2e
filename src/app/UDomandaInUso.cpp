/*
 * Tells the user who holds a document and returns how to open it, if at all. The text is built
 * first, from the lock holder's data, and goes either to a replacement function kept in one static
 * or to a message box.
 */
#include "app/UDomandaInUso.h"

#include "docfile/TBloccoDocumento.h"

#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

std::function<TSceltaInUso(const QString&)>& Risponditore()
{
    static std::function<TSceltaInUso(const QString&)> r;
    return r;
}

} // namespace

void ImpostaRisponditoreInUso(std::function<TSceltaInUso(const QString& testo)> risponditore)
{
    Risponditore() = std::move(risponditore);
}

// An unreadable lock with a file name gets its own text; one without a name falls through to the
// ordinary form and shows whatever Descrizione gives.
QString TestoDocumentoInUso(const QString& documento, const TTitolareBlocco& titolare)
{
    const QString consiglio = u"Se lo modificate in due, chi salva per ultimo cancella il lavoro dell'altro. Aprendolo "
                              u"in sola lettura lo si può consultare e salvare con un altro nome."_s;
    // Whoever made that file (or whatever it is) cannot be named.
    if (!titolare.Leggibile && !titolare.File.isEmpty())
        return u"Il documento è bloccato da un file di blocco che non si può leggere: %1\n\n%2"_s.arg(
            QDir::toNativeSeparators(titolare.File), consiglio);
    const QLocale italiano(QLocale::Italian, QLocale::Italy);
    // The leading space belongs to this phrase, so with no valid time the sentence closes without
    // a gap.
    const QString da = titolare.Da.isValid()
                           ? u" dal %1 alle %2"_s.arg(italiano.toString(titolare.Da.toLocalTime(), u"dd/MM/yyyy"_s),
                                                      italiano.toString(titolare.Da.toLocalTime(), u"HH:mm"_s))
                           : QString();
    // One arg call fills all the places in a single pass, so a path holding "%3" is left as it is
    // rather than filled again.
    return u"Il documento \"%1\" è già aperto da %2%3.\n\n%4"_s.arg(QDir::toNativeSeparators(documento),
                                                                  titolare.Descrizione(), da, consiglio);
}

TSceltaInUso DomandaDocumentoInUso(const QString& documento, const TTitolareBlocco& titolare, QWidget* padre)
{
    const QString testo = TestoDocumentoInUso(documento, titolare);
    if (Risponditore())
        return Risponditore()(testo);
    QMessageBox box(QMessageBox::Warning, u"Documento in uso"_s, testo, QMessageBox::NoButton, padre);
    QPushButton* sola = box.addButton(u"Apri in sola lettura"_s, QMessageBox::AcceptRole);
    QPushButton* comunque = box.addButton(u"Apri comunque"_s, QMessageBox::DestructiveRole);
    QPushButton* annulla = box.addButton(u"Annulla"_s, QMessageBox::RejectRole);
    // Enter picks the answer that does not risk overwriting the other user's work.
    box.setDefaultButton(sola);
    box.setEscapeButton(annulla);
    box.exec();
    if (box.clickedButton() == sola)
        return TSceltaInUso::SolaLettura;
    if (box.clickedButton() == comunque)
        return TSceltaInUso::Comunque;
    return TSceltaInUso::Annulla;
}
