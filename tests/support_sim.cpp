// The part of the shared set-up that needs the simulated controller; linked
// into the test programs that use it (not into those over the real hidapi).
#include "tests/support.h"

#include "app/history_window.h"
#include "app/messages.h"
#include "app/panelset.h"
#include "calib/state.h"
#include "files/para.h"
#include "link/state.h"
#include "monitor/realtime.h"
#include "params/config.h"
#include "params/controller.h"
#include "sim/sim.h"
#include "ui/panels.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <chrono>

void StartAfresh()
{
    StartRuntime();
    SimUseScripted();
    ResetLinkRecords();
    ResetCalibRecords();
    ResetConfigRecords();
    ResetSettingsRecords();
    ResetMonitorRecords();
    ResetControllerRecords();
    ResetMessageRecords();
    ResetHistoryWindowRecords();
}

void StartConnected(uint8_t language)
{
    StartAfresh();
    LoadAndShowPanels(language);
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
    ASSERT_EQ(Com.connected, 1);
    UiTestClearPopups();
    UiTestClearFileDialogs();
}

void DeliverFrame(uint16_t command, const std::vector<uint8_t> &payload)
{
    ASSERT_EQ(SimQueueFrame(command, payload.data(), uint16_t(payload.size())), 1);
    ASSERT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
}

bool TickReceiveUntil(const std::function<bool()> &done, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        if (UiTestTick(MAIN_PANEL, RECEIVE_TIMER) != 1)
            break;  // the timer stopped: nothing more will come
    }
    return done();
}
