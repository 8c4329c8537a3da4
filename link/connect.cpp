// Opening and closing the controller with CONNECT_SWITCH; see connect.h.
#include "link/connect.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "link/device.h"
#include "link/dispatch.h"
#include "link/pending.h"
#include "link/reader.h"
#include "link/state.h"
#include "link/watch.h"
#include "ui/panels.h"
#include "ui/ui.h"

int ComConfig(int panel, int control, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    int on = 0;
    GetCtrlVal(panel, control, &on);
    if (on == 1) {
        hid_device *device = DeviceOpen();
        if (device == nullptr) {
            SetCtrlVal(panel, control, 0);
            // Listed but not opened: the device node refuses this user.
            ShowMessage(DeviceListed(nullptr) ? MSG_DEVICE_ACCESS_DENIED : MSG_DEVICE_OPEN_FAILED);
            return 1;
        }
        OpenLink(device);
        Reconnect.reconnectedMs = 0;  // connected by hand
        return 0;
    }
    Disconnect(MAIN_PANEL);
    return 0;
}

void OpenLink(hid_device *device)
{
    handle = device;
    if (LinkReaderWanted())
        StartReader(handle);  // without its thread the tick reads the device
    // The timers start only once the device is open, so no tick sees a
    // closed device.
    SetCtrlAttribute(MAIN_PANEL, RECEIVE_TIMER, ATTR_ENABLED, 1);
    SetCtrlAttribute(MAIN_PANEL, SEND_TIMER, ATTR_ENABLED, 1);
    Com.connected = 1;
    ResetLinkStats(MAIN_PANEL);
}

void Disconnect(int mainPanel)
{
    StopControllerWatch(true);
    Reconnect.watching = 0;
    // Stop the timers before the device goes, so no tick uses a closed one,
    // and the reader, so no read is under way when it closes.
    SetCtrlAttribute(mainPanel, SEND_TIMER, ATTR_ENABLED, 0);
    SetCtrlAttribute(mainPanel, RECEIVE_TIMER, ATTR_ENABLED, 0);
    StopReader();
    if (handle != nullptr) {
        DeviceClose(handle);
        handle = nullptr;
    }
    DeviceExit();
    Com.connected = 0;
    ShowLinkDown(mainPanel);
    for (LinkDownListener closed : LinkClosedListeners)
        closed();
    HoldPendingCommand();  // another controller may be plugged in next, and
                           // must not receive what waited for this one
}

void ShowLinkDown(int mainPanel)
{
    Com.linkLedState = 0;
    SetCtrlVal(mainPanel, LINK_LED, 0);
    ResetLinkStats(mainPanel);
    for (LinkDownListener shownDown : LinkDownListeners)
        shownDown();
}

// What LINK_STATS reads while no controller is open.
static const char *const LINK_STATS_DOWN_ENGLISH = "not connected";
static const char *const LINK_STATS_DOWN_CHINESE = "未连接";

void ResetLinkStats(int mainPanel)
{
    LinkStats = LinkStatsRecord{};
    const char *shown = "";  // connected: the first figure follows a second later
    if (!Com.connected)
        shown = LanguageSetting == LANGUAGE_ENGLISH ? LINK_STATS_DOWN_ENGLISH : LINK_STATS_DOWN_CHINESE;
    SetCtrlVal(mainPanel, LINK_STATS, shown);
    ResetMessageRepeats(mainPanel);
}
