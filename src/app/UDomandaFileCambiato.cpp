/*
 * Asks what to do before overwriting a changed file and turns the pressed button into a
 * TSceltaFileCambiato. A replaceable function, kept in one static for the whole program, can
 * answer instead of the box.
 */
#include "app/UDomandaFileCambiato.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

std::function<TSceltaFileCambiato(const QString&)>& Risponditore()
{
    // Made on first use and handed out by reference, so the setter and the question work on the
    // same object.
    static std::function<TSceltaFileCambiato(const QString&)> r;
    return r;
}

} // namespace

void ImpostaRisponditoreFileCambiato(std::function<TSceltaFileCambiato(const QString& testo)> risponditore)
{
    Risponditore() = std::move(risponditore);
}

QString TestoFileCambiato(const QString& file)
{
    return u"Il file %1 è stato modificato da un altro programma dopo l'apertura. Sovrascriverlo?"_s.arg(
        QFileInfo(file).fileName());
}

TSceltaFileCambiato DomandaFileCambiato(const QString& file, QWidget* padre)
{
    const QString testo = TestoFileCambiato(file);
    // The replacement sees the main text only, not the folder line added to the box.
    if (Risponditore())
        return Risponditore()(testo);
    QMessageBox box(QMessageBox::Warning, u"File modificato"_s, testo, QMessageBox::NoButton, padre);
    // The folder tells two files of the same name apart.
    box.setInformativeText(u"Cartella: "_s + QDir::toNativeSeparators(QFileInfo(file).absolutePath()));
    QPushButton* sovrascrivi = box.addButton(u"Sovrascrivi"_s, QMessageBox::DestructiveRole);
    QPushButton* salvaCome = box.addButton(u"Salva come..."_s, QMessageBox::AcceptRole);
    QPushButton* annulla = box.addButton(u"Annulla"_s, QMessageBox::RejectRole);
    box.setDefaultButton(salvaCome);
    box.setEscapeButton(annulla);
    box.exec();
    if (box.clickedButton() == sovrascrivi)
        return TSceltaFileCambiato::Sovrascrivi;
    if (box.clickedButton() == salvaCome)
        return TSceltaFileCambiato::SalvaCome;
    // Escape and the close box count as annulla, so they end here too.
    return TSceltaFileCambiato::Annulla;
}
