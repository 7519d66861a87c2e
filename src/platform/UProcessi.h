#pragma once
// Outside programs: the one the desktop opens a document with, and running a
// program until it ends.
#include <QString>
#include <QStringList>

// The executable of the desktop's default application for the document's
// type (xdg-mime and its desktop entry); empty when there is none. For PDF
// files $ATTESTA_PDF_VIEWER, when set, takes its place (empty: none).
QString ProgrammaAssociato(const QString& documento);

// The executable named by the Exec key of a desktop entry; empty when there
// is none.
QString EseguibileDaVoceDesktop(const QByteArray& voce);

enum class TModoFinestra { Nascosta = 0, Normale = 1 };

// Runs the program (never through a shell) in its own folder and waits for
// its end, repainting the windows meanwhile but taking no user input.
// Returns whether the program started.
bool EseguiEAttendi(const QString& programma, const QStringList& argomenti,
                    TModoFinestra modo = TModoFinestra::Normale);
// As above, with the arguments in one text, split as a command line is
// (double quotes group words).
bool EseguiEAttendi(const QString& programma, const QString& parametri,
                    TModoFinestra modo = TModoFinestra::Normale);
