#pragma once
// Checks of the identification codes typed in a declaration: partita IVA,
// codice fiscale and CAP. Each returns what is wrong in a few Italian words,
// or nothing when the code is valid.
#include <QString>
#include <optional>

// An 11-digit partita IVA with its check digit, or the 16-character codice
// fiscale that a sole trader may use in its place. Blanks are ignored, an
// "IT" prefix before 11 digits is accepted.
std::optional<QString> ErrorePartitaIva(const QString& valore);
// A 16-character codice fiscale of a person: layout, month, day and check
// character; letters in the digit places of the omocodia are accepted.
std::optional<QString> ErroreCodiceFiscale(const QString& valore);
// Five digits.
std::optional<QString> ErroreCap(const QString& valore);
