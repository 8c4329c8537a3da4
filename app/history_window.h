// The history window (HISTORY_PANEL): the configuration history's entries
// newest first with a filter by aircraft and by kind; one entry's values
// beside the pages' and the controller's, or two entries compared, row by
// row; the actions on an entry; the link journal under a tab of its own.
// It calls only the history (files/history.h, files/history_actions.h)
// and the ui layer.  What the pilot chose lives in HistoryWindowState, so
// that a language switch, which loads the window anew, brings it back as
// it was.
#pragma once

#include "files/history.h"
#include "ui/ui.h"

#include <cstdint>
#include <string>
#include <vector>

enum {
    HISTORY_LABEL_MAX_BYTES = 200,  // an entry's label, UTF-8
    HISTORY_NAME_MAX_BYTES = 80,    // an aircraft's name, UTF-8
};

// What the window shows and what the pilot chose in it.  Start state:
// every aircraft and kind, nothing chosen, nothing shown yet.
struct HistoryWindowRecord {
    HistoryFilter filter;           // the rings' choice
    std::vector<int64_t> listed;    // the entry of each row of HISTORY_LIST
    std::vector<int64_t> chosen;    // the entries chosen, in list order
    uint64_t entriesShown = ~0ull;  // History.entriesGeneration the list shows
    uint64_t journalShown = ~0ull;  // History.journalGeneration HISTORY_JOURNAL shows
    std::vector<std::string> aircraftItems;  // HISTORY_AIRCRAFT_FILTER's items
    std::vector<std::string> valuesShown;    // the texts HISTORY_VALUES shows
    int panelFilled = 0;            // the HISTORY_PANEL these belong to
};

extern HistoryWindowRecord HistoryWindowState;

// HistoryWindowState back to its start state (the window is not touched).
void ResetHistoryWindowRecords(void);

// True while the history window is shown.
bool HistoryWindowShown(void);

// Fills HISTORY_PANEL from HistoryWindowState and the history and shows
// it: after a language switch loaded the window anew, it comes back with
// the pilot's filter and choice, in the new language.
void ShowHistoryWindowAgain(void);

// HISTORY_BUTTON commit: shows the window, up to date with the history.
ROTORDESK_CALLBACK(OpenHistoryWindow);
// HISTORY_CLOSE_BUTTON commit (Escape too): hides the window.
ROTORDESK_CALLBACK(CloseHistoryWindow);
// HISTORY_TIMER tick, twice a second while the window is shown: new
// entries, labels, deletions and journal lines, and the pages' and the
// controller's values beside the chosen entry, come into view.
ROTORDESK_CALLBACK(HistoryTimer);
// HISTORY_TABS page changed: the journal, listed when its page is first
// shown (20,000 lines need not hold up the window's opening).
ROTORDESK_CALLBACK(HistoryPageChosen);
// HISTORY_AIRCRAFT_FILTER and HISTORY_KIND_FILTER value changed: the list
// shows the entries that pass both; the chosen ones that pass stay chosen.
ROTORDESK_CALLBACK(HistoryFilterChosen);
// HISTORY_LIST choice changed: the values and the buttons follow it.
ROTORDESK_CALLBACK(HistoryChoose);
// The buttons, each on the one chosen entry (dimmed otherwise; Load text…
// needs none): files/history_actions.h does the work.
ROTORDESK_CALLBACK(HistoryLoadIntoPages);
ROTORDESK_CALLBACK(HistorySaveAsFile);
ROTORDESK_CALLBACK(HistorySaveAsText);
ROTORDESK_CALLBACK(HistoryLoadText);
// "Label…": asks for the entry's label (MSG_HISTORY_LABEL_PROMPT).
ROTORDESK_CALLBACK(HistoryLabel);
// "Delete": asks first; No keeps the entry.
ROTORDESK_CALLBACK(HistoryDelete);
// "Name this aircraft…": asks for the name of the entry's aircraft
// (MSG_HISTORY_NAME_PROMPT); dimmed for an entry of no aircraft.
ROTORDESK_CALLBACK(HistoryNameAircraft);
