#pragma once
// The linked files of a document: each must be a PDF that the reader opens,
// or the print would stop at it. Examined in the helper process.
#include "verifica/UVerifica.h"

#include <QList>

class TDati;

void VerificaFileCollegati(TDati& dati, QList<TProblema>& problemi);
