// The exit button and the airframe diagram windows.
#pragma once

#include "ui/ui.h"

// EXIT_BUTTON commit: ends the event loop, and so the program.
ROTORDESK_CALLBACK(ExitSystem);
// Left double click on AIRFRAME_VIEW_n of BASIC_PAGE: shows airframe
// window n.  Commit of its close button: hides it again.
ROTORDESK_CALLBACK(AircraftType1); ROTORDESK_CALLBACK(AircraftType2);
ROTORDESK_CALLBACK(AircraftType3); ROTORDESK_CALLBACK(AircraftType4);
ROTORDESK_CALLBACK(AircraftType5); ROTORDESK_CALLBACK(AircraftType6);
ROTORDESK_CALLBACK(AircraftType7); ROTORDESK_CALLBACK(AircraftType8);
ROTORDESK_CALLBACK(AircraftType1Exit); ROTORDESK_CALLBACK(AircraftType2Exit);
ROTORDESK_CALLBACK(AircraftType3Exit); ROTORDESK_CALLBACK(AircraftType4Exit);
ROTORDESK_CALLBACK(AircraftType5Exit); ROTORDESK_CALLBACK(AircraftType6Exit);
ROTORDESK_CALLBACK(AircraftType7Exit); ROTORDESK_CALLBACK(AircraftType8Exit);
