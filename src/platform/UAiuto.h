#pragma once
// Files from outside (linked drawings, material lists in .xls) are read by
// the helper "attesta-aiuto", a short-lived process beside the program with a
// time and a memory limit: a reader that crashes, hangs or runs wild on a
// hostile file takes only the helper down. See docs/architettura.md.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

struct TLimitiAiuto
{
    int Millisecondi = 5000;              // wall-clock time
    qint64 Memoria = qint64(1024) << 20;  // address space (RLIMIT_AS)
    qint64 UscitaMassima = qint64(256) << 20;
};

enum class TEsitoAiuto {
    Riuscito,  // exit 0: Uscita holds the answer
    Rifiutato, // exit 3: the input is not what was asked for; Motivo says why
    Fallito    // not started, killed at a limit, crashed, any other exit
};

struct TRispostaAiuto
{
    TEsitoAiuto Esito = TEsitoAiuto::Fallito;
    QByteArray Uscita;
    QString Motivo; // in Italian, for the user; empty when Riuscito
};

// Exit code with which the helper refuses its input.
inline constexpr int kAiutoRifiuta = 3;

// The helper: $ATTESTA_AIUTO when set, else "attesta-aiuto" beside the
// running executable, else in the program folder.
QString ProgrammaAiuto();

// Runs `programma` (the helper when empty) with the arguments, `ingresso` on
// its standard input, within the limits. Never raises and never waits past
// the time limit.
TRispostaAiuto EseguiAiuto(const QStringList& argomenti, const QByteArray& ingresso = {},
                           const TLimitiAiuto& limiti = {}, const QString& programma = {});

// --- PDF files ---
enum class TEsitoPdf {
    Leggibile,    // Poppler opens it and it has pages
    NonLeggibile, // not a PDF, damaged, encrypted or without pages
    NonEsaminato  // the helper failed: nothing is known
};
struct TEsamePdf
{
    TEsitoPdf Esito = TEsitoPdf::NonEsaminato;
    QByteArray Jpeg; // first page fitted into 150 x 212, when asked for and drawable
    QString Motivo;
};
// Examines the PDF in the helper, drawing the first page when `miniatura`.
// Results without a picture are remembered for the run (by content).
TEsamePdf EsaminaPdf(const QByteArray& pdf, bool miniatura);

// --- .xls sheets ---
// The cell texts of the first sheet, row by row. Raises EErrore naming the
// file when it cannot be read or the helper fails on it.
QVector<QStringList> LeggiFoglioXls(const QString& percorso);

// Rows as the helper sends them: u32 rows, then per row u32 cells, then per
// cell u32 length and UTF-8 bytes (little-endian).
QByteArray CodificaRighe(const QVector<QStringList>& righe);
bool DecodificaRighe(const QByteArray& dati, QVector<QStringList>& righe);
