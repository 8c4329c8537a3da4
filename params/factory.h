// Factory defaults.
#pragma once

#include "ui/ui.h"

// FACTORY_BUTTON commit: the question MSG_FACTORY_CONFIRM first (while
// disconnected MSG_FACTORY_CONFIRM_OFFLINE, which says that nothing is
// sent); after No (or a closed box) nothing changes.  After Yes both
// records go into their factory state, the factory values onto the pages
// (a voltage limit that excludes one widens to hold it), the battery type
// follows them as after a reply (ShowBatteryType: 3S LiPo, limits 10.0 to
// 12.6 V) and, while connected, the factory configuration is written at
// once, whatever page is active.  Returns 0.
ROTORDESK_CALLBACK(ResumeFactory);
