#pragma once
// An installation for the due-date tests: a generated document with the
// use, the date, and report lines of the groups asked for.
#include "UPraticheProva.h"

#include <QList>
#include <utility>

struct TImpiantoProva
{
    QString nome; // file name without folder
    QString uso = QStringLiteral("Civile");
    QDate data;
    QList<std::pair<QString, QString>> righe; // report group letter, text
};

// Writes it into `cartella`; its path. Raises EErrore when it cannot.
QString ScriviImpianto(const QString& cartella, const TImpiantoProva& impianto, int numero = 0);
