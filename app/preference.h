// The language preference file: where it lives, reading it at start-up and
// writing it when the language is changed.
#pragma once

#include <cstdint>
#include <string>

// Where the language preference lives: "d:\VelmoraNote.txt" where drive
// letters exist; elsewhere VelmoraNote.txt in $ROTORDESK_CONFIG_DIR if set,
// else in $XDG_CONFIG_HOME/rotordesk, else in ~/.config/rotordesk.  Empty
// when no location can be found.
std::string PreferencePath();

// Reads the preference: 1 when the file begins "lange=1", 2 for "lange=2",
// 0 for a missing, unreadable, short or different file.  Never creates it.
uint8_t SoftwareConfigCheck(void);

// Writes "lange=" '1' or '2' and three zero bytes at the start of the
// preference file, creating it (and its folder) if needed; later bytes of a
// longer file stay.  Failures are not reported.
void SoftwareConfigWrite(uint8_t language);
