// The panel set and its handles: the current language, every panel and
// page handle, the one file handle, loading a set, and saving and restoring
// a whole set around a reload.  Only records and small accessors live here, so every
// feature reaches the current panels without reaching start-up.
#pragma once

#include <cstdint>

enum {
    LANGUAGE_CHINESE = 1,  // panels from "uc.u"
    LANGUAGE_ENGLISH = 2,  // panels from "ue.u"
};

// Current language: 1 Chinese, 2 English.  Chooses every message and the
// resource file.  1 until start-up reads the preference.
extern uint8_t LanguageSetting;

// A text the program shows, in both languages, and that text in the
// language of LanguageSetting.
struct LanguageText {
    const char *english;
    const char *chinese;
};
const char *InLanguage(const LanguageText &text);

// Handles of the current panel set, replaced only when the panels are
// loaded again.  The page handles always belong to the current MAIN_PANEL.
extern int MAIN_PANEL;
extern int AIRFRAME_PANEL_1, AIRFRAME_PANEL_2, AIRFRAME_PANEL_3, AIRFRAME_PANEL_4,
    AIRFRAME_PANEL_5, AIRFRAME_PANEL_6, AIRFRAME_PANEL_7, AIRFRAME_PANEL_8;
extern int MONITOR_PAGE, BASIC_PAGE, GAIN_PAGE, SPARE_PAGE;  // pages of CONFIG_TABS
extern int SENSOR_PAGE;                                      // page of SENSOR_TABS
extern int HISTORY_PANEL;  // the history window
extern int HISTORY_ENTRIES_PAGE, HISTORY_JOURNAL_PAGE;       // pages of HISTORY_TABS

// The one file handle, used by the preference file and the settings files;
// each file is opened and closed within one operation.
extern int Stream;

// Handle of the airframe window of type `number` (1 to 8), or 0.
int AirframePanel(int number);

// Loads panels 1 to 10 of the resource file of LanguageSetting into
// MAIN_PANEL, AIRFRAME_PANEL_1 to _8 and HISTORY_PANEL, obtains the page
// handles and gives the airframe diagrams their layouts.  Stops at the
// first panel that fails and returns -1; returns 0 when all ten loaded.
// Nothing is shown.
int LoadPanelSet(void);

// Every handle of one panel set, so a set can be put back or discarded
// after loading another has overwritten the globals.
struct PanelSet {
    int main;
    int airframe[8];
    int monitor, basic, gain, spare, sensor;
    int history, historyEntries, historyJournal;
};

// The handles in the globals now.
PanelSet CurrentPanelSet(void);

// Makes `set`'s handles the current ones.
void MakeCurrent(const PanelSet &set);

// Hides the main window, the eight airframe windows and the history
// window of `set`.
void HideAll(const PanelSet &set);

// Discards the panels of `set` that `keep` does not hold as well (after a
// failed load only some handles are new).
void DiscardAllBut(const PanelSet &set, const PanelSet &keep);
