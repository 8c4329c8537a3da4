// The receive loop: RecTimer, the tick callback of RECEIVE_TIMER, reads at
// most one input report per tick, accepts it as a frame, hands it to the
// decoder of its command code and toggles LINK_LED after every dispatched
// frame.  It also keeps the link statistics shown in LINK_STATS.
//
// RecTimer (declared in app/callbacks.h), on EVENT_TIMER_TICK only and only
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

enum {
    RECEIVE_WAIT_MS = 100,        // longest wait for one input report
    RECEIVE_REPORT_SIZE = 65,     // bytes asked for per read
    LINK_STATS_PERIOD_MS = 1000,  // LINK_STATS is brought up to date this often
};

// What the receive loop has counted since connecting.
struct LinkStatsRecord {
    uint32_t accepted;        // frames accepted in the current period
    uint32_t acceptedTotal;   // frames accepted since connecting
    uint32_t invalid;         // reports dropped as invalid since connecting
    int64_t periodStartMs;    // LinkStatsClock() when the period began
    uint8_t periodRunning;    // 0 until the first tick after connecting
};

extern LinkStatsRecord LinkStats;

// Milliseconds of a steady clock; the link statistics read time only
// through this, so a test can replace it.  Defaults to the steady clock.
extern int64_t (*LinkStatsClock)(void);

// Starts the statistics afresh and empties LINK_STATS on `mainPanel`, its
// tool tip with the count of repeated messages not shown included
// (ResetMessageRepeats).
// Disconnect calls it, so the display is empty while disconnected and the
// counts begin again with the next connection.
void ResetLinkStats(int mainPanel);
