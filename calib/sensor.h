// The sensor check: the two sensor-check records (commands 2 and 3)
// decoded and shown on SENSOR_PAGE, with the GPS time split into day,
// hour, minute and second.
#pragma once

#include <cstdint>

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

// Handlers of accepted command-2 and command-3 frames in Com (payload at
// rxReport + 6, length rxLength), acting whether or not the sensor check is
// on.  A payload of at least SENSOR1_LENGTH (SENSOR2_LENGTH) bytes is
// decoded into Sensor1Check (Sensor2Check, with the time split) and shown
// on the SENSOR_PAGE of the current MAIN_PANEL in record order, then the
// day, hour, minute and second; bytes past the record are ignored.  A
// shorter payload changes nothing: the records, the time values and the
// page keep what they held.
void Sensor1Frame(void);
void Sensor2Frame(void);

// What the link going down leaves on SENSOR_PAGE: every display of both
// records dimmed, each record's until the next frame of it that
// Sensor1Frame or Sensor2Frame shows.
void ShowSensorNotLive(void);

// Splits a GPS time of week (milliseconds) into Week, Hour, Minute and
// Second, 8 hours ahead: s = (timeOfWeek + 28,800,000, wrapping in 32
// bits) / 1000; Week = s / 86,400 (7 in the last 8 hours of the week),
// Hour = s / 3,600 mod 24, Minute = s / 60 mod 60, Second = s mod 60.
void SplitTimeOfWeek(uint32_t timeOfWeek);
