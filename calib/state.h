// The calibration and sensor-check records: the stick-calibration
// countdown and the last two sensor-check records with the time split from
// them.  The real-time handler resets the countdown and the receive loop
// fills the sensor records, both through this header.
#pragma once

#include <cstdint>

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

enum {
    SENSOR1_LENGTH = 31,  // payload of sensor check 1
    SENSOR2_LENGTH = 22,  // payload of sensor check 2
};

// Sensor check 1, values as received, in payload order.
struct Sensor1Record {
    int16_t value1, value2, value3, value4, value5, value6;      // /100
    int16_t value7, value8, value9, value10, value11, value12;   // /10
    uint8_t value13;                                             // /10
    uint16_t value14;                                            // /10, odd offset 25
    int16_t value15, value16;                                    // /100
};

// Sensor check 2: GPS data, values as received, in payload order.
struct Sensor2Record {
    int32_t coord1, coord2;        // degrees x 10,000,000
    int16_t gpsValue1, gpsValue2;  // /100
    uint32_t timeOfWeek;           // GPS time of week, milliseconds
    uint8_t gpsValue3;             // as received
    int8_t gpsValue4, gpsValue5, gpsValue6;  // /100
    int16_t gpsValue7;             // /10
};

extern Sensor1Record Sensor1Check;
extern Sensor2Record Sensor2Check;
extern uint8_t Week, Hour, Minute, Second;  // split of timeOfWeek

// Every record above back to zero, its state at start (ReverseSentClock
// stays).  For test set-up only.
void ResetCalibRecords(void);
