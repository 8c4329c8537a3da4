// The calibration and sensor-check records: the stick-calibration
// countdown and the last two sensor-check records with the time split from
// them.  The real-time handler resets the countdown and the receive loop
// fills the sensor records, both through this header.
#pragma once

#include <cstdint>

#include "link/protocol.h"  // Sensor1Record, Sensor2Record, their lengths

enum {
    CALIB_COUNT_START = 30,   // CalibCount while no calibration runs
    CALIB_COUNT_REPEAT = 10,  // where the countdown starts again after 0
    CALIB_COUNT_STICKS_ABOVE = 15,  // counts above this prompt for the
                                    // sticks, the others for the throttle
    CALIB_STEP_MS = 1000,     // one step of the countdown: the interval of
                              // MONITOR_CALIB_TIMER, seconds on the screen
};

// Stick-calibration countdown, stepped by CalibTimer; set to 30 by every
// real-time frame whose calibration-running flag is clear, 0 at start.
extern uint16_t CalibCount;

// What the last channel-reverse calibration sent to the controller, shown
// beside the reverse boxes (which the controller's acknowledgement clears).
// All zero at start: nothing sent yet.
struct ReverseSentRecord {
    uint8_t sent;          // 1 once a channel-reverse calibration went out
    uint8_t reverseFlags;  // its flags: bit k-1 set when channel k was reversed
    uint8_t hour;          // local time its frame was handed to the device
    uint8_t minute;
};

extern ReverseSentRecord ReverseSent;

// Minutes since local midnight (0 to 1439); the reverse calibration reads
// the time only through this, so a test can replace it.  Defaults to the
// local wall clock.
extern int (*ReverseSentClock)(void);
// The countdown's clock, kept by CalibTimer, so that a countdown whose
// ticks were held back (by a message box, a busy moment) catches up with
// the time that passed.  A count that CalibTimer did not leave there (set
// by a frame, or at start) starts it afresh from that count.
struct CalibClockRecord {
    uint16_t fromCount;   // the count the steps started from
    uint32_t steps;       // steps taken since; CalibCount follows from both
    int64_t firstStepMs;  // PlotClock() at the first of those steps
    uint8_t running;      // 0 until the first step after a reset
};
extern CalibClockRecord CalibClock;

// The last sensor-check records, values as received (decoded by
// SENSOR1_FIELDS and SENSOR2_FIELDS, link/protocol.h).
extern Sensor1Record Sensor1Check;
extern Sensor2Record Sensor2Check;
extern uint8_t Week, Hour, Minute, Second;  // split of timeOfWeek

// Every record above back to zero, its state at start (ReverseSentClock
// stays).  For test set-up only.
void ResetCalibRecords(void);
