// Receive loop: every input report waiting at a tick of RECEIVE_TIMER,
// dispatched by command code, the acknowledgements and the link
// statistics; see receive.h.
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

// Called at the end of every tick: a clock read, and once a period one text
// written.  A period counts only frames that arrived while it ran: when the
// ticks stood still (a message was open, or the program could not run) the
// reports that piled up meanwhile are drained first, and the period starts
// afresh once a tick has found the input buffer empty.
static void UpdateLinkStats(bool bufferEmptied)
{
    const int64_t now = LinkStatsClock();
    if (LinkStats.periodRunning && now - LinkStats.lastTickEndMs > LINK_STATS_STALL_MS)
        LinkStats.catchingUp = 1;
    LinkStats.lastTickEndMs = now;
    if (!LinkStats.periodRunning || LinkStats.catchingUp) {
        if (!bufferEmptied)
            return;
        LinkStats.periodRunning = 1;
        LinkStats.catchingUp = 0;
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
    if (LinkListeners.acknowledged != nullptr)
        LinkListeners.acknowledged(code);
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

// Accepts the report just read into Com.rxReport, dispatches it and toggles
// LINK_LED after it.  Returns false when its handling showed a pop-up: the
// tick ends there, and what waits behind it is taken on the next tick, after
// the operator has closed it.
static bool HandleReport(int bytesRead)
{
    if (!AcceptFrame(bytesRead)) {
        LinkStats.invalid++;
        return true;
    }
    LinkStats.accepted++;
    LinkStats.acceptedTotal++;
    const uint32_t messagesBefore = MessagesShown;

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
            return false;
        break;
    case COMMAND_ACK:
        Acknowledgement();
        break;
    default:
        break;
    }

    Com.linkLedState = Com.linkLedState == 1 ? 0 : 1;
    SetCtrlVal(MAIN_PANEL, LINK_LED, Com.linkLedState);
    return MessagesShown == messagesBefore;
}

int RecTimer(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK || handle == nullptr)
        return 0;
    // Every report already waiting, without waiting for one more: the
    // thread stays free for the operator whether the controller is silent
    // or streams at full rate.
    bool emptied = false;
    for (int taken = 0; taken < RECEIVE_REPORTS_PER_TICK; taken++) {
        const int bytesRead = hid_read_timeout(handle, Com.rxReport, RECEIVE_REPORT_SIZE, 0);
        if (bytesRead < 0) {
            ControllerLost();
            return 0;
        }
        if (bytesRead == 0) {
            emptied = true;
            break;
        }
        if (!HandleReport(bytesRead))
            break;
    }
    UpdateLinkStats(emptied);
    return 0;
}
