// Saving the pages to a settings file and loading them back (SAVE_BUTTON,
// LOAD_BUTTON).  A settings file is the 272 bytes of Para (files/para.h).
//
// Both file dialogs always open in the same start directory, whatever
// folder the operator chose last time:
// - where drive letters exist: "d:\";
// - elsewhere: the desktop's documents folder (XDG_DOCUMENTS_DIR of
//   $XDG_CONFIG_HOME/user-dirs.dirs, by default ~/.config/user-dirs.dirs)
//   when that folder exists, else the home folder ($HOME), else "/".
//
// CreateConfigFile and LoadConfigFile act on EVENT_COMMIT only and return 0.
//
// Save: takes the pages and the three selections into Para (a selection
// still 0 is stored as airframe 1, receiver 2, failsafe 1 in Para alone;
// ConfigData and the buttons stay), then asks for a file.  A cancelled
// dialog leaves Para so filled and touches no file.  The file is opened
// without truncation: its first 272 bytes are replaced and any later bytes
// stay.  A file that cannot be opened, or does not take all 272 bytes,
// brings MSG_SETTINGS_NOT_SAVED; a good save shows nothing.  A file that
// the failed save itself created is removed again; one that was there
// before is neither removed nor truncated.
//
// Only a regular file is read or written, and opening never waits: a FIFO,
// a device or a folder is a file that cannot be opened.
//
// Load: asks for a file and reads its first 272 bytes (later bytes are
// ignored).  Only a complete record is used: a file that cannot be opened
// or read brings MSG_SETTINGS_UNREADABLE, one shorter than 272 bytes
// MSG_SETTINGS_TOO_SHORT, and in both cases nothing changes, neither Para
// nor ConfigData nor any control.  Otherwise the file becomes Para, the
// three selections go into ConfigData and onto their buttons (a value no
// button stands for lights none and is named beside its group), and the
// values go into the controls of BASIC_PAGE and GAIN_PAGE without running
// their callbacks, each brought to its field's resolution and range as a
// write converts it; a selection beyond its 8-bit field keeps its low byte
// in Para too.  A load that brought anything into range says which in one
// message (MSG_SETTINGS_BROUGHT_INTO_RANGE); any other good load shows
// nothing.
//
// A load, a text of settings and a configuration from the history all come
// onto the pages by one path, ShowPageValueSet.
#pragma once

#include <cstdint>
#include <string>

#include "files/para.h"
#include "params/pagevalues.h"
#include "ui/ui.h"

// The folder both settings-file dialogs open in (see above).
std::string SettingsStartDirectory();

// The values one source (a settings file, a text of settings, a history
// entry) holds, one per row of PAGE_VALUES, as the pages show them: a
// selection's number, a numeric's value, an information value.  A row that
// is not present keeps what the pages show.
struct PageValueSet {
    bool present[PAGE_VALUE_COUNT] = {};
    double value[PAGE_VALUE_COUNT] = {};
};

// The values of a settings record (a whole file) by that table: every
// selection, numeric and information row; a voltage as the page held it
// when the file was saved.
PageValueSet PageValuesOfRecord(const SettingsRecord &record);

// Brings `values` onto the pages as a load does: a selection into both
// records (low byte into ConfigData) and, when in range, onto its buttons;
// a numeric at its field's resolution, brought into the field's range, its
// limits widened to hold it (no clamping), without running its callback;
// an information value into its display.  Then the marks follow.  Returns
// the settings that had to be brought into range, one line each ("name:
// value" in the language of LanguageSetting), for
// MSG_SETTINGS_BROUGHT_INTO_RANGE; "" when none.
std::string ShowPageValueSet(const PageValueSet &values);

// The settings record a save of pages showing `values` would write: what
// `base` holds (reserved bytes, information values) with every present
// selection and numeric of `values`, the constants and the mixer rows of
// its airframe; a selection of 0 is stored as its default.
SettingsRecord RecordOfPageValues(const PageValueSet &values, const SettingsRecord &base);

// Asks for a file as the save does (same folder, proposed name, title) and
// writes `record` into it; MSG_SETTINGS_NOT_SAVED when it cannot be
// written.  The file saved goes into the history.  Returns 1 when saved, 0
// when cancelled or failed.
int SaveSettingsRecordAs(const SettingsRecord &record);

ROTORDESK_CALLBACK(CreateConfigFile);  // SAVE_BUTTON
ROTORDESK_CALLBACK(LoadConfigFile);    // LOAD_BUTTON
