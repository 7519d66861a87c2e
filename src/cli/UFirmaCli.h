#pragma once
// The key options shared by "firma" and "esporta": --firma-p12 FILE or
// --firma-pkcs11 MODULO, with the secret read from --pin-file (never from the
// command line, where other users of the machine could read it).
#include <QString>
#include <QStringList>
#include <memory>

class TFirmatario;

struct TOpzioniFirmaCli
{
    QString P12, Modulo, FilePin;
    bool Richiesta() const { return !P12.isEmpty() || !Modulo.isEmpty(); }
};

// Takes the key option at the front of `argomenti` when there is one.
// Returns false when it is not a key option; raises EErrore when it is given
// wrongly (missing value, both sources).
bool LeggiOpzioneFirma(QStringList& argomenti, const QString& arg, TOpzioniFirmaCli& o);
// Checks the combination (a source needs --pin-file). Raises EErrore.
void ControllaOpzioniFirma(const TOpzioniFirmaCli& o, bool firmaObbligatoria);
// Opens the key; the secret is wiped before this returns.
std::unique_ptr<TFirmatario> ApriFirmatario(const TOpzioniFirmaCli& o);
