// The radio groups of BASIC_PAGE: the sixteen selection callbacks.  A
// selection is set, in both records and on its buttons, by SetSelection and
// shown by ShowSelection, both with the page values (pagevalues.h).
#pragma once

#include "params/pagevalues.h"
#include "ui/ui.h"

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
