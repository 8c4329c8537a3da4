// Start-up, the panel set and its handles, the language preference and the
// airframe diagram windows.
#pragma once

#include <cstdint>
#include <string>

enum {
    LANGUAGE_CHINESE = 1,  // panels from "uc.u"
    LANGUAGE_ENGLISH = 2,  // panels from "ue.u"
};

// Current language: 1 Chinese, 2 English.  Chooses every message and the
// resource file.  1 until start-up reads the preference.
extern uint8_t LanguageSetting;

// Handles of the current panel set, replaced only when the panels are
// loaded again.  The page handles always belong to the current MAIN_PANEL.
extern int MAIN_PANEL;
extern int AIRFRAME_PANEL_1, AIRFRAME_PANEL_2, AIRFRAME_PANEL_3, AIRFRAME_PANEL_4,
    AIRFRAME_PANEL_5, AIRFRAME_PANEL_6, AIRFRAME_PANEL_7, AIRFRAME_PANEL_8;
extern int MONITOR_PAGE, BASIC_PAGE, GAIN_PAGE, SPARE_PAGE;  // pages of CONFIG_TABS
extern int SENSOR_PAGE;                                      // page of SENSOR_TABS

// The one file handle, used by the preference file and the settings files;
// each file is opened and closed within one operation.
extern int Stream;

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

// Loads panels 1 to 9 of the resource file of LanguageSetting into
// MAIN_PANEL and AIRFRAME_PANEL_1 to _8, obtains the page handles and gives
// the airframe diagrams their layouts.  Stops at the first panel that fails
// and returns -1; returns 0 when all nine loaded.  Nothing is shown.
int LoadPanelSet(void);

// Start-up: returns the program's exit status, 0 after a normal end, -1
// when the runtime cannot start or a panel cannot be loaded.  Then nothing
// is shown and one line on standard error says why: the runtime's own line,
// or "rotordesk: cannot load the user interface: " and LoadPanelFailure().
int ProgramMain(int argc, char *argv[]);

// Handle of the airframe window of type `number` (1 to 8), or 0.
int AirframePanel(int number);
