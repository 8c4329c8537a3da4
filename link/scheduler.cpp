// Command scheduler: the send timer and the buttons that send commands; see
// scheduler.h.
#include "link/scheduler.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "link/frame.h"
#include "link/pending.h"
#include "link/protocol.h"
#include "ui/panels.h"
#include "ui/ui.h"

// A request or the restart: its code, then 0.  Returns 1 when the device
// took the frame whole.
static int SendCodeThenZero(uint16_t command, uint8_t code, uint16_t length)
{
    TxBuffer[0] = code;
    TxBuffer[1] = 0;
    return FrameData(command, TxBuffer, length) == 1 && FrameWriteFailed == 0 ? 1 : 0;
}

int SendConfigRequest(void)
{
    return SendCodeThenZero(COMMAND_REQUEST, REQUEST_CONFIG, REQUEST_LENGTH);
}

void Req_ConfigData(void)
{
    SendConfigRequest();
}

void Req_Sensor1Check(void)
{
    SendCodeThenZero(COMMAND_REQUEST, REQUEST_SENSOR_1, REQUEST_LENGTH);
}

void Req_Sensor2Check(void)
{
    SendCodeThenZero(COMMAND_REQUEST, REQUEST_SENSOR_2, REQUEST_LENGTH);
}

void Send_Reset(void)
{
    SendCodeThenZero(COMMAND_RESET, 0, RESET_LENGTH);
}

void ResetAcknowledged(void)
{
    ShowMessage(MSG_RESET_SYSTEM);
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
    const WaitingCommand *pending = FindWaitingCommand(CalibFlag);
    if (pending == nullptr)
        return;
    // Cleared first, so a sender that sets a new code keeps it.
    CalibFlag = 0;
    FrameWriteFailed = 0;
    pending->send();
    // A frame the device refused (or took in part) never reached the
    // controller: the cable is gone and the receive loop's next read will
    // say so.  The command is held, as it is when the receive loop notices
    // first.
    if (FrameWriteFailed == 1 && CalibFlag == 0) {
        CalibFlag = pending->code;
        HoldPendingCommand();
    }
    ShowPendingCommand();
}

// A command of the read and write buttons: on MONITOR_PAGE it waits in
// CalibFlag for the send timer, on the other pages its sender sends it at
// once.
static void SendOrLeaveWaiting(uint8_t code)
{
    if (MonitorPageActive())
        SetPendingCommand(code);
    else if (const WaitingCommand *command = FindWaitingCommand(code))
        command->send();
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
    if (event == EVENT_COMMIT)
        SendOrLeaveWaiting(PENDING_CONFIG_READ);
    return 0;
}

int SendConfigData(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        SendOrLeaveWaiting(PENDING_CONFIG_WRITE);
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
