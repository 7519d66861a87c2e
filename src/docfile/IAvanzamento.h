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

// The messages of an open: the information messages ("Impossibile caricare
// ..."), and the error of a file that could not be opened at all ("Il file
// ... non esiste.", see docfile/UErroreApertura). A message box in the
// program, a list or standard error in attesta-cli and in tests. They come
// after the progress is taken down.
class IMessaggiDocumento
{
public:
    virtual ~IMessaggiDocumento() = default;
    virtual void Messaggio(const QString& testo) = 0;
    virtual void Errore(const QString& testo) { Messaggio(testo); }
};
