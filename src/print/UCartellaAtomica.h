#pragma once
// A folder whose content appears whole or not at all: it is written into a
// hidden staging folder beside it (".esportazione-PID-XXXXXX") and put in
// place with one rename. Where the file system can exchange two names
// (renameat2 RENAME_EXCHANGE) the old folder and the new one swap in one
// step; elsewhere the old one is renamed aside first (its name then ends in
// "~" and the folder's own name, so that a run killed between the two
// renames can be put back by the next one). Staging folders left by a run
// that died are removed, or put back, by the next one.
#include <QString>
#include <QStringList>
#include <functional>

class TCartellaAtomica
{
public:
    // `cartella`: the folder to replace (need not exist). `Nostro` says
    // which entries of the old folder the new one replaces: anything else
    // in it stops the replacement (nothing of the user's is ever removed).
    // Clears the stale staging folders beside it, then makes a new one.
    // Raises EErrore.
    TCartellaAtomica(const QString& cartella, std::function<bool(const QString& nome)> nostro);
    ~TCartellaAtomica(); // a staging folder not put in place goes
    TCartellaAtomica(const TCartellaAtomica&) = delete;
    TCartellaAtomica& operator=(const TCartellaAtomica&) = delete;

    // Where the new content is written.
    QString Lavoro() const { return m_lavoro; }
    // Puts the staging folder in place of the folder. Raises EErrore, and
    // then the folder is as it was.
    void Sostituisci();

    // Removes the staging folders of dead runs in `genitore` (and puts back a
    // folder left aside); returns how many were handled.
    static int PulisciAvanzi(const QString& genitore);
    static const QString Prefisso; // ".esportazione-"

private:
    QString m_cartella; // absolute, links resolved
    QString m_lavoro;
    std::function<bool(const QString&)> m_nostro;
};
