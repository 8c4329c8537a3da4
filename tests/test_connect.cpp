// Connecting to and disconnecting from the controller with CONNECT_SWITCH,
// against the simulated controller.
#include "app/shell.h"
#include "link/connect.h"
#include "link/frame.h"
#include "sim/sim.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

namespace {

class ConnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartRuntime();
        SimUseScripted();
        Com = LinkRecord{};
        handle = nullptr;
        LoadAndShowPanels(LANGUAGE_ENGLISH);
    }
    void TearDown() override
    {
        Disconnect(MAIN_PANEL);
    }
    static int Switch()
    {
        int on = -1;
        GetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, &on);
        return on;
    }
    static int Timer(int control)
    {
        int enabled = -1;
        GetCtrlAttribute(MAIN_PANEL, control, ATTR_ENABLED, &enabled);
        return enabled;
    }
};

TEST_F(ConnectTest, NoControllerShowsTheUsbMessageInEachLanguage)
{
    SimSetPresent(false);
    for (auto [language, text] : {std::pair{LANGUAGE_ENGLISH, "Unable to open device！"},
                                  std::pair{LANGUAGE_CHINESE, "不能打开设备！"}}) {
        LanguageSetting = language;
        UiTestClearPopups();
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        ExpectOnePopup("USB", text);
        EXPECT_EQ(Switch(), 0);  // turned back off
        EXPECT_EQ(Timer(SEND_TIMER), 0);
        EXPECT_EQ(Timer(RECEIVE_TIMER), 0);
        EXPECT_EQ(Com.connected, 0);
        EXPECT_EQ(handle, nullptr);
    }
    // the callback itself reports the failure with 1
    SetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, 1);
    EXPECT_EQ(ComConfig(MAIN_PANEL, CONNECT_SWITCH, EVENT_COMMIT, nullptr, 0, 0), 1);
}

TEST_F(ConnectTest, SwitchingOnAndOffOpensAndClosesTheLink)
{
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    EXPECT_TRUE(UiTestPopups().empty());
    EXPECT_EQ(Switch(), 1);
    EXPECT_EQ(Timer(SEND_TIMER), 1);
    EXPECT_EQ(Timer(RECEIVE_TIMER), 1);
    EXPECT_EQ(Com.connected, 1);
    EXPECT_TRUE(SimIsOpen());
    EXPECT_TRUE(SimWrittenReports().empty());  // nothing is sent on connect

    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    EXPECT_EQ(Switch(), 0);
    EXPECT_EQ(Timer(SEND_TIMER), 0);
    EXPECT_EQ(Timer(RECEIVE_TIMER), 0);
    EXPECT_EQ(Com.connected, 0);
    EXPECT_FALSE(SimIsOpen());
    EXPECT_FALSE(SimIsInitialised());  // hidapi released
    EXPECT_EQ(handle, nullptr);

    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);  // and on again: reopened
    EXPECT_EQ(SimOpenCount(), 2);
    EXPECT_EQ(Timer(SEND_TIMER), 1);
    EXPECT_EQ(Timer(RECEIVE_TIMER), 1);
    EXPECT_TRUE(SimWrittenReports().empty());
}

TEST_F(ConnectTest, OnlyTheCommitEventActs)
{
    SetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, 1);
    EXPECT_EQ(ComConfig(MAIN_PANEL, CONNECT_SWITCH, EVENT_VAL_CHANGED, nullptr, 0, 0), 0);
    EXPECT_FALSE(SimIsOpen());
    EXPECT_EQ(Timer(SEND_TIMER), 0);
}

TEST_F(ConnectTest, UnpluggedControllerStaysConnectedUntilSwitchedOff)
{
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    SimUnplug();
    TxBuffer[0] = 5;
    TxBuffer[1] = 0;
    EXPECT_EQ(FrameData(0, TxBuffer, 2), 1);  // the failed write goes unnoticed
    EXPECT_TRUE(UiTestPopups().empty());
    EXPECT_EQ(Com.connected, 1);
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    EXPECT_EQ(Com.connected, 0);
    EXPECT_FALSE(SimIsOpen());
}

}  // namespace
