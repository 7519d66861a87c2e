/*
 * Wraps event delivery in EseguiProteggendo; a delivery cut short by an error leaves risultato
 * false, which notify returns.
 */
#include "app/TApplicazione.h"

#include "app/UMessaggi.h"

TApplicazione::TApplicazione(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplicazione::notify(QObject* destinatario, QEvent* evento)
{
    bool risultato = false;
    EseguiProteggendo([&] { risultato = QApplication::notify(destinatario, evento); });
    return risultato;
}
