// ComConfig against the real hidapi library on a machine with no
// controller attached: the operator sees the "USB" message.
#include "app/shell.h"
#include "link/connect.h"
#include "link/frame.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

namespace {

// Probes for a controller with hidapi first, then clicks the connect switch once per language and
// reads back the pop-up, the switch and Com.connected.
TEST(RealHidapi, NoControllerAttachedShowsUnableToOpenDevice)
{
    StartRuntime();
    LoadAndShowPanels(LANGUAGE_ENGLISH);
    // The test needs the open to fail, so a machine with a controller present skips it; the
    // probe's handle and the library are released first.
    if (hid_device *present = hid_open(CONTROLLER_VENDOR_ID, CONTROLLER_PRODUCT_ID, nullptr)) {
        hid_close(present);
        hid_exit();
        GTEST_SKIP() << "a controller is attached to this machine";
    }
    for (auto [language, text] : {std::pair{LANGUAGE_ENGLISH, "Unable to open device！"},
                                  std::pair{LANGUAGE_CHINESE, "不能打开设备！"}}) {
        LanguageSetting = language;
        UiTestClearPopups();
        // The second round needs the switch back at 0 from the first, or this click would turn it
        // off.
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        ExpectOnePopup("USB", text);
        int on = -1;
        GetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, &on);
        EXPECT_EQ(on, 0);
        EXPECT_EQ(Com.connected, 0);
    }
}

}  // namespace
