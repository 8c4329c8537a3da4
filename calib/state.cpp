// The calibration and sensor-check records; see state.h.
#include "calib/state.h"

uint16_t CalibCount;
CalibClockRecord CalibClock;
Sensor1Record Sensor1Check;
Sensor2Record Sensor2Check;
uint8_t Week, Hour, Minute, Second;

void ResetCalibRecords(void)
{
    CalibCount = 0;
    CalibClock = CalibClockRecord{};
    Sensor1Check = Sensor1Record{};
    Sensor2Check = Sensor2Record{};
    Week = Hour = Minute = Second = 0;
}
