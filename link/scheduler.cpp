// Command scheduler: the send timer and the buttons that send commands; see
// scheduler.h.
#include "link/scheduler.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "calib/calibration.h"
#include "link/frame.h"
#include "link/pending.h"
#include "link/protocol.h"
#include "params/controller.h"
#include "params/pages.h"
#include "ui/panels.h"
#include "ui/ui.h"

enum {
    PENDING_CONFIG_READ = 7,
    PENDING_CONFIG_WRITE = 8,
};

// A pending-command code and the sender the send timer calls for it.
struct PendingCommand {
    uint8_t code;
    void (*send)(void);
};

static const PendingCommand PENDING_COMMANDS[] = {
    {CALIB_COMPASS, Send_CalibCompass},
    {CALIB_RANGE, Send_CalibRange},
    {CALIB_REVERSE, Send_CalibRev},
    {CALIB_CENTER, Send_CalibCenter},
    {PENDING_CONFIG_READ, Req_ConfigData},
    {PENDING_CONFIG_WRITE, Send_Config},
};

static void SendRequest(uint16_t command, uint8_t subCode)
{
    TxBuffer[0] = subCode;
    TxBuffer[1] = 0;
    FrameData(command, TxBuffer, REQUEST_LENGTH);
}

void Req_ConfigData(void)
{
    SendRequest(COMMAND_REQUEST, REQUEST_CONFIG);
}

void Req_Sensor1Check(void)
{
    SendRequest(COMMAND_REQUEST, REQUEST_SENSOR_1);
}

void Req_Sensor2Check(void)
{
    SendRequest(COMMAND_REQUEST, REQUEST_SENSOR_2);
}

void Send_Reset(void)
{
    SendRequest(COMMAND_RESET, 0);
}

static bool MonitorPageActive(void)
{
    int page = -1;
    GetActiveTabPage(MAIN_PANEL, CONFIG_TABS, &page);
    return page == MONITOR_PAGE_INDEX;
}

static void SendPendingCommand(void)
{
    if (CalibHeld == 1)
        return;  // waits for PENDING_SEND_BUTTON
    for (const PendingCommand &pending : PENDING_COMMANDS) {
        if (pending.code == CalibFlag) {
            // Cleared first, so a sender that sets a new code keeps it.
            CalibFlag = 0;
            FrameWriteFailed = 0;
            pending.send();
            // A frame the device refused (or took in part) never reached
            // the controller: the cable is gone and the receive loop's next
            // read will say so.  The command is held, as it is when the
            // receive loop notices first.
            if (FrameWriteFailed == 1 && CalibFlag == 0) {
                CalibFlag = pending.code;
                HoldPendingCommand();
            }
            ShowPendingCommand();
            return;
        }
    }
}

static void SendSensorRequest(void)
{
    if (Scheduler.sensorRequestTurn == 0) {
        Scheduler.sensorRequestTurn = 1;
        Req_Sensor1Check();
    } else {
        Scheduler.sensorRequestTurn = 0;
        Req_Sensor2Check();
    }
}

int SendTimer(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    // The timer runs only while the link is open: from its first tick on,
    // a held command's Send button can be pressed.
    if (CalibHeld == 1)
        ShowPendingCommand();
    if (MonitorPageActive())
        SendPendingCommand();
    else if (sensorCheckEnable == 1)
        SendSensorRequest();
    return 0;
}

int ReadConfigData(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (MonitorPageActive())
        SetPendingCommand(PENDING_CONFIG_READ);
    else
        Req_ConfigData();
    return 0;
}

int SendConfigData(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (MonitorPageActive())
        SetPendingCommand(PENDING_CONFIG_WRITE);
    else
        Send_Config();
    return 0;
}

int VerifyConfigData(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    StartVerify();
    Req_ConfigData();
    return 0;
}

int CancelPendingCommand(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        SetPendingCommand(0);
    return 0;
}

int SendHeldCommand(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT || Com.connected != 1 || CalibHeld != 1)
        return 0;
    CalibHeld = 0;
    ShowPendingCommand();
    return 0;
}

int ResetSystem(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    // While disconnected there is nothing to restart and nothing is sent,
    // so nothing is asked either.
    if (Com.connected == 1 && AskQuestion(MSG_RESTART_CONFIRM) == 1)
        Send_Reset();
    return 0;
}

static void ShowSensorTabs(int on)
{
    SetCtrlAttribute(MAIN_PANEL, CONFIG_TABS, ATTR_VISIBLE, on ? 0 : 1);
    SetCtrlAttribute(MAIN_PANEL, SENSOR_TABS, ATTR_VISIBLE, on ? 1 : 0);
    sensorCheckEnable = on ? 1 : 0;
}

int CheckSensor(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        ShowSensorTabs(1);
    return 0;
}

int ExitSensorCheck(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        ShowSensorTabs(0);
    return 0;
}
