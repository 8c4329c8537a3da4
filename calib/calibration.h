// Calibration: the four calibration commands and the stick-range
// countdown on MONITOR_PAGE.
#pragma once

#include <cstdint>

// Stick-calibration countdown, stepped by CalibTimer; set to 30 by every
// real-time frame whose calibration-running flag is clear.
extern uint16_t CalibCount;

// Senders called by the send timer for pending codes 1, 4, 6 and 5: each
// sends one calibration command (command 4).
void Send_CalibCompass(void);  // payload 01 00
void Send_CalibRange(void);    // payload 04 00
void Send_CalibCenter(void);   // payload 06 00
void Send_CalibRev(void);      // payload 05 00 reverseFlags, the boxes read now
