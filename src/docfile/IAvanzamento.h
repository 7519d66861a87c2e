#pragma once
// What save and open report while they work: the progress window in the
// program, nothing or a line of text in attesta-cli.
#include <QString>

class IAvanzamento
{
public:
    virtual ~IAvanzamento() = default;
    virtual void Mostra(const QString& titolo, const QString& messaggio, int totale) = 0;
    virtual void Avanza() = 0;
    virtual void Nascondi() = 0;
};

// The information messages of an open ("Formato documento non valido.",
// "Impossibile caricare ..."): a message box in the program, a list in
// attesta-cli and in tests.
class IMessaggiDocumento
{
public:
    virtual ~IMessaggiDocumento() = default;
    virtual void Messaggio(const QString& testo) = 0;
};
