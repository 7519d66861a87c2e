#pragma once
// The archive the due dates are read from: the firm's shared one when the
// preferences name it and it answers, else the per-user one. Each call opens
// its own connection, so it may run on any thread.
#include "scadenze/TScadenzario.h"

#include <functional>

struct TEsitoScadenze
{
    QList<TScadenza> scadenze;
    QString avviso; // the shared archive did not answer, or the archive could not be read
};

// Runs `lavoro` on the archive's due dates; what it raised goes to `avviso`.
TEsitoScadenze ConScadenzario(const std::function<void(TScadenzario&, TEsitoScadenze&)>& lavoro);
// Every due check as of today (facts of entries indexed before completed).
TEsitoScadenze LeggiScadenze();
