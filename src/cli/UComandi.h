#pragma once
// Subcommands of attesta-cli register themselves with a static TRegistraComando
// in their own file, so that each capability lives in one place.
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

struct TComando
{
    QString uso;   // one line for --help, e.g. "dump FILE"
    QString descrizione;
    std::function<int(const QStringList& argomenti)> esegui; // exit status
};

std::map<QString, TComando>& ComandiRegistrati();

struct TRegistraComando
{
    TRegistraComando(const QString& nome, TComando comando)
    {
        ComandiRegistrati()[nome] = std::move(comando);
    }
};

// Writes to standard output / standard error as UTF-8.
void ScriviOut(const QString& testo);
void ScriviErr(const QString& testo);
