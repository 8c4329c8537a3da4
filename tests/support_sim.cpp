// The part of the shared set-up that needs the simulated controller; linked
// into the test programs that use it (not into those over the real hidapi).
#include "tests/support.h"

#include "calib/calibration.h"
#include "calib/sensor.h"
#include "files/para.h"
#include "link/connect.h"
#include "link/frame.h"
#include "link/scheduler.h"
#include "monitor/realtime.h"
#include "params/config.h"
#include "sim/sim.h"

void StartAfresh()
{
    StartRuntime();
    SimUseScripted();
    Com = LinkRecord{};
    handle = nullptr;
    CalibFlag = 0;
    CalibCount = 0;
    sensorCheckEnable = 0;
    ConfigData = ConfigRecord{};
    Para = SettingsRecord{};
    RealTimeData = RealTimeRecord{};
    Sensor1Check = Sensor1Record{};
    Sensor2Check = Sensor2Record{};
    Week = Hour = Minute = Second = 0;
}
