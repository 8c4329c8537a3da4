// What the history window does with its entries: one entry's values beside
// the pages' and the controller's, two entries compared, an entry loaded
// into the pages, saved as a settings file or as text, a text loaded back,
// an entry deleted after asking.  Everything the window needs comes from
// here and files/history.h: no SQL, no logic of its own.  All of it runs
// on the window's thread; texts are in the language of LanguageSetting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One row of PAGE_VALUES (a selection, numeric or information value) of
// one entry.
struct HistoryValueRow {
    int row;                     // index into PAGE_VALUES
    std::string caption;         // "Low-battery warning"
    std::string entryText;       // "14.90 V"; "—" for an entry without one
    std::string pagesText;       // what the pages stand for now
    std::string controllerText;  // the controller's last-known value, "—"
    bool pagesDiffer;            // a setting in which pages and entry
    bool controllerDiffers;      //   differ, marked as the pages mark it
                                 //   (never for information values)
};

// The rows of entry `id`, in the table's order; empty for no such entry.
std::vector<HistoryValueRow> HistoryEntryValues(int64_t id);

// One row of two entries compared.
struct HistoryComparisonRow {
    int row;                     // index into PAGE_VALUES
    std::string caption;
    std::string firstText, secondText;
    bool differs;                // a setting in which they differ
};

// The rows of entries `first` and `second`; empty when either is missing.
std::vector<HistoryComparisonRow> CompareHistoryEntries(int64_t first, int64_t second);

// "Load into pages": the entry's values onto the pages by the load's one
// path (ShowPageValueSet: no clamping, values at their field's resolution,
// out-of-range values brought in with MSG_SETTINGS_BROUGHT_INTO_RANGE).
// The pages' unwritten edits go into the history first; nothing is sent.
// Returns 1, or 0 with MSG_HISTORY_NO_CONFIG for an entry without a
// configuration (and nothing changes), 0 for no such entry.
int LoadHistoryEntryIntoPages(int64_t id);

// "Save as settings file…": the save's dialog, then the 272-byte file: a
// file entry's own bytes, any other entry's values as a save of pages
// showing them would write.  Returns 1 when saved (the file saved goes
// into the history), 0 when cancelled, failed (MSG_SETTINGS_NOT_SAVED) or
// for an entry without a configuration (MSG_HISTORY_NO_CONFIG).
int SaveHistoryEntryAsSettingsFile(int64_t id);

// "Save as text…": a dialog (proposed name settings-YYYYMMDD-HHMMSS.txt,
// the entry's local time), then the entry's text (files/history_text.h)
// with its kind, time and aircraft in the heading.  Returns 1 when saved,
// 0 when cancelled, failed (MSG_TEXT_NOT_SAVED) or for an entry without a
// configuration (MSG_HISTORY_NO_CONFIG).
int SaveHistoryEntryAsText(int64_t id);

// Loads a text of settings from a file the pilot picks, by the load's one
// path: a file that cannot be read brings MSG_SETTINGS_UNREADABLE, one
// without any setting MSG_TEXT_NOT_SETTINGS, and then nothing changes;
// otherwise the pages' unwritten edits go into the history, the text's
// values onto the pages, the text loaded into the history, then
// MSG_TEXT_LINES_LEFT_OUT lists the lines not understood and the settings
// missing, and MSG_SETTINGS_BROUGHT_INTO_RANGE those out of range.
// Returns 1 when loaded, else 0.
int LoadHistoryText(void);

// "Delete": asks MSG_HISTORY_DELETE_CONFIRM, deletes on Yes.  Returns 1
// when deleted.
int AskToDeleteHistoryEntry(int64_t id);
