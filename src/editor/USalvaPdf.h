#pragma once
// "Salva PDF...": a printed or linked PDF saved where the user chooses.
#include "editor/USceltaFile.h"

#include <QByteArray>
#include <QString>

// A file name made of `testo` (a reference or a client's name) that every
// file system takes: no folder separators, no control characters, trimmed;
// empty when nothing usable is left.
QString NomeFilePdf(const QString& testo);

// Asks where to save `pdf` (proposing `proposto`, a full path), asks before
// replacing an existing file and writes it safely. Returns the path written,
// empty when the user cancelled. Raises EErrore when it cannot be written.
QString SalvaPdfConNome(const QByteArray& pdf, const QString& proposto, const TSceltaFile& scelta,
                        QWidget* padre);
