#pragma once
// The per-user private folder of temporary files (print pieces, the joined
// print, viewer copies): $XDG_RUNTIME_DIR/quarvo-attesta, else
// "quarvo-attesta-<uid>" in the temporary folder. It is created 0700 and used
// only when it is a real folder (never a link) of this user that no one else
// can enter; files in it are created exclusively with mode 0600.
#include <QByteArray>
#include <QString>

// The folder, created when missing. Raises EErrore (in Italian, naming the
// folder) when it cannot be made or is not safe to use.
QString CartellaPrivata();

// A new "~XXXXXXXX" name with `estensione` in `cartella` that no file uses;
// the empty "~XXXXXXXX.tmp" reservation is created exclusively (0600) and
// left in place, as for FileTemporaneo.
QString FileTemporaneoIn(const QString& cartella, const QString& estensione);

// Creates the file exclusively (O_EXCL, never through a link), mode 0600,
// holding `dati`. Raises EErrore naming the file; nothing is left behind then.
void ScriviFilePrivato(const QString& percorso, const QByteArray& dati = {});

// Replaces `percorso` with `dati` in one step: a new 0600 file beside it,
// renamed over it. Raises EErrore naming the file; the old file is kept then.
void SostituisciFilePrivato(const QString& percorso, const QByteArray& dati);

// The folder of this run's viewer copies, inside the private folder; it is
// removed when the program ends, and by PulisciCopieOrfane after a crash.
QString CartellaCopieVisore();
// Removes the viewer-copy folders of runs that are no longer alive.
void PulisciCopieOrfane();

// Every folder under the per-user folder (CartellaUtente) 0700, every file
// 0600: what a run made with looser modes, or an older version left, becomes
// private. Links are never followed; only this user's entries are changed.
void ProteggiCartellaUtente();
