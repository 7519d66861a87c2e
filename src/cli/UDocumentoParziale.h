#pragma once
// The one rule of every subcommand for a document that opened only in part
// (some tables could not be read): what they would write from it lacks
// those tables for good. Commands that make a file from the document refuse
// unless given --forza (exit 4, nothing written); with --forza, and for the
// print, which only reads it, they go on, say so, and end with exit 1
// instead of 0.
#include "docfile/TDocumento.h"

#include <QString>
#include <QStringList>

enum class TUsoDocumento { Salva, Esporta, Firma, Stampa };

// Commands that take --forza: main removes it from their arguments.
bool AccettaForza(const QString& comando);
void ImpostaForza(bool forza);

// Call with the open's result: 2 when the file is not a readable document,
// 4 when the command must stop (the message is written), 0 to go on.
int RegolaApertura(TDocumento::TEsito esito, const QString& documento, TUsoDocumento uso);
// The same for a file that may be a document (firma): anything that is not
// a ".DTP" is signed as it is.
int RegolaFileDaFirmare(const QString& file);

// A command that ended well (0) ends with 1 when it used a partial document.
int StatoFinale(int stato);
