// The configuration the pages stand for, and the pilot's edits that no
// write has sent: they go into the history (files/history.h) before a
// Read, a load, a factory reset or a restore replaces them, so that no edit
// is lost without a trace.
//
// "Edited and not written": what a write would send now (the selections
// and numerics of the page-value table, as Send_Config converts them)
// differs from what the pages last took over whole (a configuration reply,
// a settings file, a text of settings, a history entry, a factory reset)
// or last sent in a write that went out.  Before any of these the pages as
// loaded count: every numeric 0, nothing chosen.
#pragma once

#include "params/config.h"

#include <cstdint>

// What the pages last took over or sent.  All zero at start: the pages as
// loaded.
struct PagesBaselineRecord {
    int set;                                   // 1 once taken
    uint8_t config[CONFIG_WRITE_LENGTH];       // as the write lays it out
};

extern PagesBaselineRecord PagesBaseline;

// PagesBaseline back to its start state, for a test's set-up.
void ResetPagesBaseline(void);

// The configuration write the pages stand for, as Send_Config would send
// it now (a selection not chosen as its default, the opaque block zero),
// without changing ConfigData.
void PagesConfigBytes(uint8_t bytes[CONFIG_WRITE_LENGTH]);

// The values GAIN_INFO_1 to GAIN_INFO_4 show.
void PagesInfoValues(uint32_t info[4]);

// True while the pages hold edits that no write sent (see above).
bool PagesHoldUnwrittenEdits(void);

// Keeps the pages in the history (HISTORY_PAGES) when they hold unwritten
// edits; called just before something replaces the pages' values.
void KeepUnwrittenEdits(void);

// The pages have just taken over a whole configuration: it is what they
// hold now.
void NotePagesTakenOver(void);

// A configuration write with `payload` went out.
void NotePagesWritten(const uint8_t payload[CONFIG_WRITE_LENGTH]);

// A flight recording started into `path`: kept in the history with the
// controller's last-known configuration (ControllerState).
void KeepRecordingInHistory(const char *path);
