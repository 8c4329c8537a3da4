// The part of the shared set-up that needs the simulated controller; linked
// into the test programs that use it (not into those over the real hidapi).
#include "tests/support.h"

#include "app/shell.h"
#include "calib/calibration.h"
#include "calib/sensor.h"
#include "files/para.h"
#include "link/connect.h"
#include "link/frame.h"
#include "link/scheduler.h"
#include "monitor/plot.h"
#include "monitor/realtime.h"
#include "monitor/recording.h"
#include "params/config.h"
#include "sim/sim.h"
#include "ui/panels.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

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
    ResetPlot();
    ResetRecording();
}

void DeliverFrame(uint16_t command, const std::vector<uint8_t> &payload)
{
    ASSERT_EQ(SimQueueFrame(command, payload.data(), uint16_t(payload.size())), 1);
    ASSERT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
}
