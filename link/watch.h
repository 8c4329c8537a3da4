// The reconnect watch: after a lost controller, a thread of its own looks
// for it once every WATCH_PERIOD_MS (hid_enumerate, under the hidapi lock)
// and, once it is listed again, opens it by its path and hands the open
// device to the window's thread, which takes it with TakeFoundController
// (link/reconnect.h).  The watch then ends.  It touches no record of the
// program and no control: everything it finds goes through here.
#pragma once

#include <hidapi/hidapi.h>

enum {
    WATCH_PERIOD_MS = 1000,  // from the loss to the first look, and between looks
};

// Starts the watch.  Returns 1, or 0 when one already runs or its thread
// cannot be had.
int StartControllerWatch(void);

// Stops the watch and waits for its thread to end (at most one enumeration
// or open under way).  A device it found and nobody took is closed when
// `closeFound` (a switch-off, a language switch), left alone otherwise
// (program end: nothing is closed then).  Nothing when none runs.
void StopControllerWatch(bool closeFound);

// 1 from StartControllerWatch until StopControllerWatch (also after it
// found the controller), else 0.
int ControllerWatchRunning(void);

// The device the watch opened, handed over once; nullptr while it is still
// looking (or none runs).  The caller owns the device from then on.
hid_device *TakeFoundController(void);
