// The flight monitor: real-time frames (command 1) decoded and shown on
// MONITOR_PAGE, including the calibration-running and locked states.
#pragma once

#include <cstdint>

enum {
    REALTIME_LENGTH = 29,  // payload of a real-time frame
};

// The last real-time payload, values as received (unscaled), in payload
// order.  One global, all zero at start.
struct RealTimeRecord {
    int16_t readout1, readout2, readout3, readout4;  // offsets 0 to 7, /10
    int16_t readout5, readout6;                      // 8 to 11, shown -value/10
    int16_t readout7;                                // 12, /10
    uint8_t readout8;                                // 14, /10 (0.0 to 25.5)
    int16_t readout9;                                // 15 (odd offset), /100
    int8_t stick1, stick2, stick3, stick4;           // 17 to 20
    int8_t doubled1, doubled2, doubled3, doubled4;   // 21 to 24, shown x2
    uint8_t barLevel;                                // 25: lit bar indicators
    uint16_t statusFlags;                            // 26: flag bits
    uint8_t calibStatus;                             // 28: calibration status
};

extern RealTimeRecord RealTimeData;

// Handler of an accepted command-1 frame in Com (payload at rxReport + 6,
// length rxLength).
void RealTimeFrame(void);
