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

#include <string>

namespace {

// The link state, the language setting and the simulated controller are globals, so the fixture
// starts them afresh before a test and disconnects afterwards. A test may therefore end with the
// link open.
class ConnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartAfresh();
        LoadAndShowPanels(LANGUAGE_ENGLISH);
    }
    void TearDown() override
    {
        Disconnect(MAIN_PANEL);
    }
    static int Switch()
    {
        // Starting from -1 keeps a failed read apart from both off (0) and on (1).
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
    // std::pair decays the literals to const char *, which gives both entries the same type
    // although the texts differ in length; the braced list needs that.
    for (auto [language, text] : {std::pair{LANGUAGE_ENGLISH, "Unable to open device！"},
                                  std::pair{LANGUAGE_CHINESE, "不能打开设备！"}}) {
        LanguageSetting = language;
        UiTestClearPopups();
        // A click flips the switch. Because the failure turns it off again, the click in the
        // second round is once more an attempt to connect.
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
    // The switch is set on beforehand because the callback acts on its position. Calling it
    // directly exposes the return value: 1 for a failed connect, against 0 for an event it
    // ignores.
    EXPECT_EQ(ComConfig(MAIN_PANEL, CONNECT_SWITCH, EVENT_COMMIT, nullptr, 0, 0), 1);
}

TEST_F(ConnectTest, AttachedButNotOpenableNamesTheUdevRule)
{
    // Denial differs from absence: the controller is still there to be listed, but opening it
    // fails. The operator must therefore get the longer text that explains the access rights.
    SimSetOpenDenied(true);
    for (auto [language, text] :
         {std::pair{LANGUAGE_ENGLISH,
                    "Unable to open device！\nYou have no access to the device: install the udev "
                    "rule 70-rotordesk.rules of the rotordesk package and replug the controller！"},
          std::pair{LANGUAGE_CHINESE,
                    "不能打开设备！\n当前用户没有访问该设备的权限：请安装 rotordesk 软件包的 "
                    "udev 规则 70-rotordesk.rules，然后重新插拔控制器！"}}) {
        LanguageSetting = language;
        UiTestClearPopups();
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        ExpectOnePopup("USB", text);
        EXPECT_EQ(Switch(), 0);
        EXPECT_EQ(Timer(SEND_TIMER), 0);
        EXPECT_EQ(Timer(RECEIVE_TIMER), 0);
        EXPECT_EQ(Com.connected, 0);
        EXPECT_EQ(handle, nullptr);
    }
    SetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, 1);
    EXPECT_EQ(ComConfig(MAIN_PANEL, CONNECT_SWITCH, EVENT_COMMIT, nullptr, 0, 0), 1);

    // Once access is granted (rule installed, controller replugged) the
    // same switch connects.
    SimSetOpenDenied(false);
    // The failed call above left its own popup, which would spoil the check that connecting shows
    // none.
    UiTestClearPopups();
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    EXPECT_TRUE(UiTestPopups().empty());
    EXPECT_EQ(Switch(), 1);
    EXPECT_EQ(Com.connected, 1);
    EXPECT_EQ(Timer(RECEIVE_TIMER), 1);
}

TEST(SimEnumeration, ListsThePresentControllerOnlyForItsIds)
{
    SimUseScripted();
    struct Case {
        unsigned short vendor, product;
        bool present, denied, listed;
    };
    // A vendor or product of 0 matches anything, as in hidapi. Denied access does not hide the
    // controller from the list, absence does, and a wrong id such as 0x5751 finds nothing.
    for (const Case &c : {Case{0x0483, 0x5750, true, false, true}, Case{0, 0, true, false, true},
                          Case{0x0483, 0, true, true, true}, Case{0x0483, 0x5751, true, false, false},
                          Case{0x1234, 0x5750, true, false, false},
                          Case{0x0483, 0x5750, false, false, false},
                          Case{0x0483, 0x5750, false, true, false}}) {
        SimUseScripted();
        SimSetPresent(c.present);
        SimSetOpenDenied(c.denied);
        hid_device_info *devices = hid_enumerate(c.vendor, c.product);
        // The ids are printed in decimal on failure: 0x0483 appears as 1155 and 0x5750 as 22352.
        EXPECT_EQ(devices != nullptr, c.listed) << c.vendor << ":" << c.product;
        if (devices != nullptr) {
            EXPECT_EQ(devices->vendor_id, 0x0483);
            EXPECT_EQ(devices->product_id, 0x5750);
            EXPECT_STREQ(devices->path, "/dev/hidraw0");
            EXPECT_EQ(devices->next, nullptr);
        }
        // This also runs when nothing was listed; hidapi accepts a null list here.
        hid_free_enumeration(devices);
    }
    // Denied access fails the open with hidapi's reason; a reset lifts it.
    SimUseScripted();
    SimSetOpenDenied(true);
    EXPECT_EQ(hid_open(0x0483, 0x5750, nullptr), nullptr);
    // The failed open returned no device to ask, so the reason is read through hid_error with a
    // null device.
    EXPECT_NE(std::wstring(hid_error(nullptr)).find(L"Permission denied"), std::wstring::npos);
    SimUseScripted();
    hid_device *device = hid_open(0x0483, 0x5750, nullptr);
    EXPECT_NE(device, nullptr);
    hid_close(device);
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
    // The count covers both connects of this test, so 2 shows that the second one opened the
    // device anew and did not reuse the old handle.
    EXPECT_EQ(SimOpenCount(), 2);
    EXPECT_EQ(Timer(SEND_TIMER), 1);
    EXPECT_EQ(Timer(RECEIVE_TIMER), 1);
    EXPECT_TRUE(SimWrittenReports().empty());
}

TEST_F(ConnectTest, OnlyTheCommitEventActs)
{
    // With the switch on, a commit would connect; the event is thus the sole reason why nothing
    // opens.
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
    // FrameData still returns 1 with the device gone, so its result does not tell a caller that
    // the bytes arrived.
    EXPECT_EQ(FrameData(0, TxBuffer, 2), 1);  // the failed write goes unnoticed
    EXPECT_TRUE(UiTestPopups().empty());
    // The connected flag follows the switch and not the presence of the device.
    EXPECT_EQ(Com.connected, 1);
    // Switching off has to work on a handle whose device has vanished, and must still close it.
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    EXPECT_EQ(Com.connected, 0);
    EXPECT_FALSE(SimIsOpen());
}

}  // namespace
