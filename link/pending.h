// The command waiting in the scheduler's one slot, CalibFlag, as the main
// window shows it: its name, with a button that empties the slot.  This
// only shows the slot and empties it; what waits and when it is sent stay
// the scheduler's (scheduler.h).
#pragma once

#include <cstdint>

// Shows on MAIN_PANEL which command waits in CalibFlag ("Waiting to send:
// compass calibration" / "等待发送：罗盘校准") with PENDING_CANCEL_BUTTON
// beside it, or hides both when nothing (or an unknown code) waits.
void ShowPendingCommand(void);

// Puts `code` into CalibFlag (0 empties it) and shows it.
void SetPendingCommand(uint8_t code);
