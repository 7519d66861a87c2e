#pragma once
// Small stateless operations on paths, folders, numbers and text shared by
// the whole program. Paths use "/".
#include <QString>

// Shell folder identifiers understood by CartellaSpeciale.
constexpr int CSIDL_DESKTOPDIRECTORY = 16;
constexpr int CSIDL_PERSONAL = 5;
constexpr int CSIDL_TEMPLATES = 21;
constexpr int CSIDL_APPDATA = 26;
constexpr int CSIDL_LOCAL_APPDATA = 28;
constexpr int CSIDL_COMMON_APPDATA = 35;
constexpr int CSIDL_WINDOWS = 36;

// folder + "/" + name, after dropping one "/" at the end of the folder and
// one at the start of the name: ("", "Quarvo") gives "/Quarvo".
QString UnisciPercorso(const QString& cartella, const QString& nome);
// The folder that stands in for a shell folder; empty for an unknown one.
QString CartellaSpeciale(int csidl);
// The system's root, which stands in for the Windows folder.
QString CartellaWindows();
// A temporary folder that exists; raises EErrore when none can be made.
QString CartellaTemporanea();
// The path of a new temporary file name with `estensione` (".pdf") that no
// file uses. An empty "~XXXXXXXX.tmp" file is left behind as the reservation
// of the name; callers that care delete it.
QString FileTemporaneo(const QString& estensione);
// The name of the ".tmp" reservation made for a name that FileTemporaneo gave.
QString PrenotazioneDi(const QString& fileTemporaneo);
// True when something exists at the path; "*" and "?" in the last part match
// like a directory search.
bool EsistePercorso(const QString& percorso);
// A number in Italian ("1.234,56") or plain ("12.5") notation; 0 when the text
// is not a number.
double ConvertiNumero(const QString& testo);
// First character upper case, the rest lower case.
QString Capitalizza(const QString& testo);
