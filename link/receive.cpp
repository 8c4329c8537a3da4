// Receive loop: one input report per tick of RECEIVE_TIMER, dispatched by
// command code, the acknowledgements and the link statistics; see
// receive.h.
#include "link/receive.h"

#include <cstdio>

#include "app/messages.h"
#include "app/panelset.h"
#include "calib/sensor.h"
#include "link/byteorder.h"
#include "link/connect.h"
#include "link/frame.h"
#include "monitor/realtime.h"
#include "params/controller.h"
#include "params/readback.h"
#include "ui/panels.h"

enum {
    COMMAND_REALTIME = 1,
    COMMAND_SENSOR_1 = 2,
    COMMAND_SENSOR_2 = 3,
    COMMAND_CONFIG = 5,
    COMMAND_ACK = 15,
    ACK_CALIBRATION = 4,  // acknowledged codes
    ACK_CONFIG_WRITE = 5,
    ACK_RESET = 6,
};

// The LINK_STATS text, by language: frames per second, invalid reports.
static const char *const LINK_STATS_ENGLISH = "%u frames/s · %u invalid";
static const char *const LINK_STATS_CHINESE = "%u 帧/秒 · %u 无效";

// Called on every tick: a clock read, and once a period one text written.
static void UpdateLinkStats(void)
{
    const int64_t now = LinkStatsClock();
    if (!LinkStats.periodRunning) {
        LinkStats.periodRunning = 1;
        LinkStats.periodStartMs = now;
        LinkStats.accepted = 0;
        return;
    }
    const int64_t elapsed = now - LinkStats.periodStartMs;
    if (elapsed < LINK_STATS_PERIOD_MS)
        return;
    const unsigned perSecond =
        static_cast<unsigned>((LinkStats.accepted * 1000LL + elapsed / 2) / elapsed);
    char text[64];
    std::snprintf(text, sizeof text,
                  LanguageSetting == LANGUAGE_ENGLISH ? LINK_STATS_ENGLISH : LINK_STATS_CHINESE,
                  perSecond, static_cast<unsigned>(LinkStats.invalid));
    SetCtrlVal(MAIN_PANEL, LINK_STATS, text);
    LinkStats.periodStartMs = now;
    LinkStats.accepted = 0;
}

// The controller went away under an open handle: close the link as
// switching off does and tell the operator.  A pending command stays
// pending for the next connection.
static void ControllerLost(void)
{
    Disconnect(MAIN_PANEL);
    SetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, 0);
    ShowMessage(MSG_CONTROLLER_LOST);
}

static void CalibrationFinished(void)
{
    SetCtrlAttribute(MONITOR_PAGE, MONITOR_CALIB_TIMER, ATTR_ENABLED, 0);
    SetCtrlAttribute(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, ATTR_VISIBLE, 0);
    ShowMessage(MSG_CALIBRATION_FINISHED);
    // The message is modal; the boxes are cleared after it was dismissed.
    for (int box = MONITOR_REVERSE_1; box <= MONITOR_REVERSE_4; box++)
        SetCtrlVal(MONITOR_PAGE, box, 0);
}

static void Acknowledgement(void)
{
    // Without both bytes there is no acknowledged code, only the checksum
    // behind a shorter payload.
    if (Com.rxLength < 2)
        return;
    const uint16_t code = GetU16(Com.rxReport + 6);
    switch (code) {
    case ACK_CALIBRATION:
        CalibrationFinished();
        break;
    case ACK_CONFIG_WRITE:
        ConfirmConfigWrite();
        ShowMessage(MSG_WRITE_SUCCESSFUL);
        break;
    case ACK_RESET:
        ShowMessage(MSG_RESET_SYSTEM);
        break;
    default:
        break;
    }
}

int RecTimer(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK || handle == nullptr)
        return 0;
    const int bytesRead =
        hid_read_timeout(handle, Com.rxReport, RECEIVE_REPORT_SIZE, RECEIVE_WAIT_MS);
    if (bytesRead < 0) {
        ControllerLost();
        return 0;
    }
    UpdateLinkStats();
    if (!AcceptFrame(bytesRead)) {
        if (bytesRead > 0)
            LinkStats.invalid++;
        return 0;
    }
    LinkStats.accepted++;
    LinkStats.acceptedTotal++;

    switch (Com.rxCommand) {
    case COMMAND_REALTIME:
        RealTimeFrame();
        break;
    case COMMAND_SENSOR_1:
        Sensor1Frame();
        break;
    case COMMAND_SENSOR_2:
        Sensor2Frame();
        break;
    case COMMAND_CONFIG:
        if (!ConfigReply())
            return 0;
        break;
    case COMMAND_ACK:
        Acknowledgement();
        break;
    default:
        break;
    }

    Com.linkLedState = Com.linkLedState == 1 ? 0 : 1;
    SetCtrlVal(MAIN_PANEL, LINK_LED, Com.linkLedState);
    return 0;
}
