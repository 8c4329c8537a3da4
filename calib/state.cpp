// The calibration and sensor-check records; see state.h.
#include "calib/state.h"

#include <ctime>

// Holds the calibration and sensor state that senders, frame handlers and the countdown timer
// share through the header.
uint16_t CalibCount;
ReverseSentRecord ReverseSent;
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
    ReverseSent = ReverseSentRecord{};
}

static int LocalMinuteOfDay(void)
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // A time that cannot be converted counts as midnight.
    if (localtime_r(&now, &local) == nullptr)
        return 0;
    // 14:05 gives 14 * 60 + 5 = 845, which Send_CalibRev splits again.
    return local.tm_hour * 60 + local.tm_min;
}

int (*ReverseSentClock)(void) = LocalMinuteOfDay;
