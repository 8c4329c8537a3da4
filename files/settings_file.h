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
#pragma once

#include <string>

#include "ui/ui.h"

// The folder both settings-file dialogs open in (see above).
std::string SettingsStartDirectory();

ROTORDESK_CALLBACK(CreateConfigFile);  // SAVE_BUTTON
ROTORDESK_CALLBACK(LoadConfigFile);    // LOAD_BUTTON
