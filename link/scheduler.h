// The command scheduler: when commands go to the flight controller.
#pragma once

#include <cstdint>

// Pending-command slot served by the send timer while MONITOR_PAGE is
// active; 0 nothing pending.  Setting it replaces whatever was pending.
//   1 compass calibration, 4 stick range, 5 channel reverse, 6 stick centre,
//   7 configuration request, 8 configuration write.
extern uint8_t CalibFlag;

// 1 in sensor-check mode (SENSOR_TABS shown, the two sensor requests sent
// by turns), else 0.
extern uint8_t sensorCheckEnable;

// Requests and the restart, each sent at once (nothing while disconnected).
void Req_ConfigData(void);    // command 0, payload 5 0
void Req_Sensor1Check(void);  // command 0, payload 2 0
void Req_Sensor2Check(void);  // command 0, payload 3 0
void Send_Reset(void);        // command 6, payload 0 0
