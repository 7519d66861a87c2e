#pragma once
// Documents named on the command line. The first start opens them in tabs;
// a second start hands them to the running instance in a message of their
// own (WM_ATTESTA_APRI) and ends, and the running instance opens them and
// comes to the front.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class TFMainAttesta;

// More than this in one start is refused: the message stays small.
constexpr int DocumentiConsegnabiliMassimi = 256;
constexpr qsizetype DatiConsegnaMassimi = 1024 * 1024;

// The program's arguments (without the program itself) as absolute paths:
// relative ones against `cartella`, "file:" URLs as their local file.
// Options ("-x", "--x") are left out; after "--" every argument is a file.
QStringList DocumentiDaArgomenti(const QStringList& argomenti, const QString& cartella);

QByteArray CodificaDocumenti(const QStringList& percorsi);
// Empty when the payload is not a list of absolute paths within the limits.
std::optional<QStringList> DecodificaDocumenti(const QByteArray& dati);

// Hands `percorsi` to the instance whose window is recorded in the instance
// file, waiting for a window that is still being made. False, after a message
// to the user, when no running instance took them.
bool ConsegnaDocumenti(const QStringList& percorsi);

// Makes the main window take documents handed over by later starts.
void RiceviDocumenti(TFMainAttesta& principale);
