// Shared set-up of the fuzz targets: the program as the operator has it
// (runtime on the offscreen screen, the English panels loaded and shown,
// the simulated controller in scripted mode), started once per process.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Starts the runtime and loads and shows the panels on the first call; the
// preference file lives in the scratch folder.  Later calls do nothing.
// FuzzStartProgram starts it on the offscreen screen, FuzzStartProgramOn
// on the Qt platform named (xcb, with DISPLAY set, for a real window).
void FuzzStartProgram();
void FuzzStartProgramOn(const char *platform);

// Switches the link on against the scripted controller, as a click of
// CONNECT_SWITCH does, unless it is on already.
void FuzzConnect();

// Ticks RECEIVE_TIMER once, as the runtime does when its interval elapses,
// then throws away whatever the tick left in the host's input buffer and
// the pop-ups it raised, so every input starts alike.
void FuzzReceiveTick();
void FuzzDrainInput();

// The simulated controller records at most SIM_WRITTEN_LOG_LIMIT written
// reports; a target that reads them calls this before each input, which
// starts the link afresh (switched off, the scripted controller reset, on
// again) once the record is half full.
void FuzzKeepWrittenLogShort();

// A folder of this process for scratch files.
const std::string &FuzzScratchDir();

// Writes `size` bytes to `path`, replacing the file; aborts on failure.
void FuzzWriteFile(const std::string &path, const uint8_t *data, size_t size);
