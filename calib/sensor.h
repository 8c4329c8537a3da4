// The sensor check: the two sensor-check records (commands 2 and 3)
// decoded and shown on SENSOR_PAGE, with the GPS time split into day,
// hour, minute and second.
#pragma once

#include <cstdint>

#include "calib/state.h"  // the sensor-check records

// Handlers of accepted command-2 and command-3 frames in Com (payload at
// rxReport + 6, length rxLength), acting whether or not the sensor check is
// on.  A payload of at least SENSOR1_LENGTH (SENSOR2_LENGTH) bytes is
// decoded by SENSOR1_FIELDS (SENSOR2_FIELDS, link/protocol.h) into
// Sensor1Check (Sensor2Check, with the time split) and shown on the
// SENSOR_PAGE of the current MAIN_PANEL in record order, each value as its
// row scales it, then the day, hour, minute and second; bytes past the
// record are ignored.  A shorter payload changes nothing: the records, the
// time values and the page keep what they held.  Both return 1: the
// receive loop's tail follows.
int Sensor1Frame(void);
int Sensor2Frame(void);

// What the link going down leaves on SENSOR_PAGE: every display of both
// records dimmed, each record's until the next frame of it that
// Sensor1Frame or Sensor2Frame shows.
void ShowSensorNotLive(void);

// Splits a GPS time of week (milliseconds) into Week, Hour, Minute and
// Second, 8 hours ahead: s = (timeOfWeek + 28,800,000, wrapping in 32
// bits) / 1000; Week = s / 86,400 (7 in the last 8 hours of the week),
// Hour = s / 3,600 mod 24, Minute = s / 60 mod 60, Second = s mod 60.
void SplitTimeOfWeek(uint32_t timeOfWeek);
