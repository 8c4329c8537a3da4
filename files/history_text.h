// Settings as text: one line per page value, `key = value` with the
// value's caption and unit in a comment, so that a pilot can read, diff and
// keep a tune under version control; and the same text read back.
//
//   # rotordesk settings
//   # Read · 2025-05-01 14:03:22 · 20251 · 3 · 7 · 42
//   airframeType = 3            # Airframe
//   lowVoltage = 14.90          # Low-battery warning (V)
//   gainSettingA = -3           # Setting A
//   infoValue1 = 20251          # Value 1
//
// The keys are the names of the parameter block's fields; the values are
// written at their field's resolution with a '.' whatever the desktop's
// locale.  Reading: '#' starts a comment, blank lines are skipped, spaces
// around the key and the value do not count, a key may come in any order
// (the last of a repeated key counts).
#pragma once

#include "files/settings_file.h"

#include <string>
#include <vector>

// The key of a row of PAGE_VALUES ("lowVoltage"), or nullptr for a row
// that has none (the record's constants).
const char *SettingsTextKey(const PageValue &row);

// The text of `values` (every present row with a key, in the table's
// order), the captions in the language of LanguageSetting, below the
// comment lines of `heading` (each without its '#').
std::string SettingsText(const PageValueSet &values, const std::vector<std::string> &heading);

// Reads a text of settings into `values`: a row is present when its key
// came with a number.  Every line that is neither blank, a comment nor a
// known key with a number goes into `leftOut` ("line 7: colour = red"),
// and so does every selection or numeric of the table that the text lacks
// ("gpsGain: not in the file"), in the language of LanguageSetting.
// Returns the number of rows the text set.
int ReadSettingsText(const std::string &text, PageValueSet *values,
                     std::vector<std::string> *leftOut);
