// Start-up: the program's main function.  Also declares, through the
// headers it includes, the panel set (app/panelset.h) and the language
// preference (app/preference.h) that start-up uses.
#pragma once

#include <cstdint>
#include <string>

#include "app/panelset.h"    // LanguageSetting, the handles, Stream, LoadPanelSet
#include "app/preference.h"  // PreferencePath, SoftwareConfigCheck, SoftwareConfigWrite

// Start-up: returns the program's exit status, 0 after a normal end, -1
// when the runtime cannot start or a panel cannot be loaded.  Then nothing
// is shown and one line on standard error says why: the runtime's own line,
// or "rotordesk: cannot load the user interface: " and LoadPanelFailure().
int ProgramMain(int argc, char *argv[]);
