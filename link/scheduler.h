// The command scheduler: when commands go to the flight controller.
//
// While MONITOR_PAGE is the active page of CONFIG_TABS, the buttons that ask
// for a command leave its code in CalibFlag and SEND_TIMER's tick sends it,
// one command per tick.  A command that waits when the link closes is held
// and goes out only after the pilot presses Send (pending.h).  On the other
// pages the configuration read and write go out at once and, in
// sensor-check mode, each tick requests one of the two sensor-check records
// in turn.  The restart goes out at once, once the pilot has confirmed it.
#pragma once

#include <cstdint>

#include "link/state.h"  // CalibFlag, sensorCheckEnable
#include "ui/ui.h"

// Requests and the restart, each sent at once as one frame built in
// TxBuffer (nothing while disconnected: FrameData drops it).
void Req_ConfigData(void);    // command 0, payload 05 00
int SendConfigRequest(void);  // the same; returns 1 when the device took it whole
void Req_Sensor1Check(void);  // command 0, payload 02 00
void Req_Sensor2Check(void);  // command 0, payload 03 00
void Send_Reset(void);        // command 6, payload 00 00

// The controller's acknowledgement of the restart (ACK_RESET): the message
// MSG_RESET_SYSTEM.
void ResetAcknowledged(void);

// Callbacks, each acting on one event kind and returning 0:
//   SendTimer        SEND_TIMER tick.  MONITOR_PAGE active: a pending code
//                    1, 4, 5, 6, 7 or 8 that is not held (CalibHeld) is
//                    cleared, then its sender (its row of WaitingCommands,
//                    pending.h) called; when the device
//                    refuses the frame (FrameWriteFailed) the code is
//                    pending again, held.  A held code is never sent; its
//                    Send button is shown undimmed from the first tick.
//                    Another page in sensor-check mode: Req_Sensor1Check and
//                    Req_Sensor2Check by turns (the turn is kept across
//                    leaving and entering the mode); CalibFlag stays pending.
//   ReadConfigData   READ_BUTTON commit: CalibFlag 7 on MONITOR_PAGE (held
//                    while the link is off), else its sender SendConfigRead
//                    at once (nothing while the link is off).  A Read's
//                    request the device took waits for its reply
//                    (params/controller.h).
//   SendConfigData   WRITE_BUTTON commit: CalibFlag 8 on MONITOR_PAGE (held
//                    while the link is off), else its sender Send_Config at
//                    once.
//   CancelPendingCommand  PENDING_CANCEL_BUTTON commit: CalibFlag emptied.
//   SendHeldCommand  PENDING_SEND_BUTTON commit while connected: the held
//                    command waits as an ordinary one again and goes out on
//                    the next tick with MONITOR_PAGE active.
//   ResetSystem      RESET_BUTTON commit while connected: the question
//                    MSG_RESTART_CONFIRM, and after Yes Send_Reset at once,
//                    CalibFlag kept; No (or a closed box) sends nothing.
//                    While disconnected nothing is asked or sent.
//   CheckSensor      CHECK_SENSOR_BUTTON commit: CONFIG_TABS hidden,
//                    SENSOR_TABS shown, sensorCheckEnable 1.
//   ExitSensorCheck  EXIT_SENSOR_BUTTON commit: SENSOR_TABS hidden,
//                    CONFIG_TABS shown, sensorCheckEnable 0.
ROTORDESK_CALLBACK(SendTimer);
ROTORDESK_CALLBACK(ReadConfigData);
ROTORDESK_CALLBACK(SendConfigData);
ROTORDESK_CALLBACK(CancelPendingCommand);
ROTORDESK_CALLBACK(SendHeldCommand);
ROTORDESK_CALLBACK(ResetSystem);
ROTORDESK_CALLBACK(CheckSensor);
ROTORDESK_CALLBACK(ExitSensorCheck);
