// Factory defaults.
#pragma once

#include "ui/ui.h"

// FACTORY_BUTTON commit: both records into their factory state, the factory
// values onto the pages and the factory configuration written at once,
// whatever page is active.  Returns 0.
ROTORDESK_CALLBACK(ResumeFactory);
