#pragma once
// Start-up: one instance per user session. A second start hands over to the
// running instance (which comes to the front) and ends; the first one shows
// the main window and runs until it closes.
#include "app/UFrameDocumento.h"

#include <functional>

class TFMainAttesta;

// Returns the exit code. `creata`, when given, sees the main window before it
// is shown.
int AvviaAttesta(int& argc, char** argv, const TCreaFrame& creaFrame,
                 const std::function<void(TFMainAttesta&)>& creata = {});
