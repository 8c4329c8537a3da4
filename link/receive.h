// The receive loop: RecTimer, the tick callback of RECEIVE_TIMER, reads at
// most one input report per tick, accepts it as a frame, hands it to the
// decoder of its command code and toggles LINK_LED after every dispatched
// frame.  It also keeps the link statistics shown in LINK_STATS.
//
// RecTimer, on EVENT_TIMER_TICK only and only
// while a device is open (handle), always returning 0:
//   1. hid_read_timeout(handle, Com.rxReport, 65, RECEIVE_WAIT_MS).
//      Negative: the controller is gone; the link is closed as switching
//      off closes it (Disconnect), CONNECT_SWITCH is turned off, LINK_STATS
//      cleared and MSG_CONTROLLER_LOST shown.  CalibFlag stays pending.
//      0 (time-out): nothing.
//   2. AcceptFrame; a report that is no frame is counted as invalid and
//      dropped silently, LINK_LED unchanged.
//   3. By Com.rxCommand: 1 RealTimeFrame, 2 Sensor1Frame, 3 Sensor2Frame,
//      5 ConfigReply (when it returns 0 the tick ends here, LINK_LED
//      unchanged), 15 the acknowledgement below, every other code nothing.
//      A real-time or sensor frame whose payload is shorter than its record
//      is still a valid frame: its decoder shows nothing of it, but it is
//      dispatched and counted, so LINK_LED toggles.
//   4. LINK_LED toggles (Com.linkLedState 0 <-> 1).
// Acknowledgement (command 15), the acknowledged code in payload bytes 0, 1:
//   4  MONITOR_CALIB_TIMER disabled, MONITOR_CALIB_COUNTDOWN hidden,
//      MSG_CALIBRATION_FINISHED, then MONITOR_REVERSE_1 to _4 unchecked
//   5  MSG_WRITE_SUCCESSFUL
//   6  MSG_RESET_SYSTEM
//   any other code, or a payload shorter than 2 bytes: nothing
// Once a second of ticks RecTimer writes into LINK_STATS the frames accepted
// per second over that second and the reports dropped as invalid since
// connecting, e.g. "48 frames/s · 0 invalid" or "48 帧/秒 · 0 无效".
#pragma once

#include <cstdint>

#include "link/state.h"  // LinkStats, LinkStatsClock
#include "ui/ui.h"

enum {
    RECEIVE_WAIT_MS = 100,        // longest wait for one input report
    RECEIVE_REPORT_SIZE = 65,     // bytes asked for per read
};

ROTORDESK_CALLBACK(RecTimer);
