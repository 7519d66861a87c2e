#pragma once
// Folders of the program (see docs/architettura.md).
#include <QString>

// Folder of the running executable, or $ATTESTA_PROGRAM_DIR when set.
QString CartellaProgramma();
// $XDG_CONFIG_HOME (or ~/.config) + "/Quarvo", created when missing.
QString CartellaUtente();
