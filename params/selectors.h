// Showing a selection on the radio groups of BASIC_PAGE.
#pragma once

#include "ui/ui.h"

// Sets the `count` buttons from `firstButton` on (consecutive control ids
// on BASIC_PAGE, numbers 1 to count) in ascending order: the button of
// number `chosen` to 1, every other to 0.  A `chosen` outside 1 to count
// leaves all of them as they are.
void ShowSelection(int firstButton, int count, unsigned chosen);

// Commit only: button n of its group lights alone and n goes into Para and
// ConfigData; nothing is sent.  Return 0.
ROTORDESK_CALLBACK(air_type1); ROTORDESK_CALLBACK(air_type2);
ROTORDESK_CALLBACK(air_type3); ROTORDESK_CALLBACK(air_type4);
ROTORDESK_CALLBACK(air_type5); ROTORDESK_CALLBACK(air_type6);
ROTORDESK_CALLBACK(air_type7); ROTORDESK_CALLBACK(air_type8);
ROTORDESK_CALLBACK(receiver1); ROTORDESK_CALLBACK(receiver2);
ROTORDESK_CALLBACK(receiver3); ROTORDESK_CALLBACK(receiver4);
ROTORDESK_CALLBACK(safe_mode1); ROTORDESK_CALLBACK(safe_mode2);
ROTORDESK_CALLBACK(safe_mode3); ROTORDESK_CALLBACK(safe_mode4);
