// Switching the interface language at run time.
#pragma once

#include "ui/ui.h"

// LANGUAGE_SELECT value changed to 1 (Chinese) or 2 (English): closes the
// link, loads and shows the panels of the new language (the history window
// too when it was open), writes the preference and discards the old
// panels; sensor-check mode ends.  When a
// panel cannot be loaded the old panels come back and -1 is returned (see
// language.cpp); otherwise 0.
ROTORDESK_CALLBACK(Language);
