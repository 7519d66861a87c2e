#pragma once
// Generated document files for the archive's tests, benchmark and user
// trials: real .DTP files written by the document writer, each with its own
// client, address, town, date, kind of work and sections.
#include <QDate>
#include <QString>
#include <QStringList>

struct TPratica
{
    QString riferimento, committente, indirizzo, numero, comune, provincia, cap;
    QDate data;                // of the declaration of conformity
    QString tipo = QStringLiteral("NuovoImpianto"); // the flag of the kind of work
    QString uso = QStringLiteral("Civile");
    bool rispondenza = false;  // a declaration of correspondence too
    QDate dataRispondenza;
    QStringList articoli;      // material descriptions
    QStringList righeRelazione; // report paragraphs (group A)
    int quadri = 0;
    int fileCollegati = 0;
    QString ditta = QStringLiteral("Elettrica Rossi S.r.l.");
    QString partitaIva = QStringLiteral("05512340489");
};

// The n-th of a varied series (n from 0): names, streets and towns cycle
// through lists of their own, dates spread over 2015-2026.
TPratica PraticaNumero(int n);
// Writes the document; raises EErrore when it cannot.
void ScriviPratica(const QString& percorso, const TPratica& p);
