#pragma once
// Folders of the program (see docs/architettura.md).
#include <QString>

// Folder of the running executable, or $ATTESTA_PROGRAM_DIR when set.
QString CartellaProgramma();
// $XDG_CONFIG_HOME (or ~/.config) + "/Quarvo", created when missing.
QString CartellaUtente();

// Files that the program keeps in its own folder (the installer defaults,
// the catalog caches). An installed program's folder cannot be written: the
// files then live in the per-user folder, and are read from there when they
// exist there, else from the program folder, as Windows does for programs
// under Program Files. `cartella` is the program folder in use.
bool CartellaScrivibile(const QString& cartella);
QString FileProgrammaDaLeggere(const QString& cartella, const QString& nome);
QString FileProgrammaDaScrivere(const QString& cartella, const QString& nome);
