// Command scheduler: the send timer and the buttons that send commands.
// Not active yet: each callback ignores every event and returns 0.
#include "link/scheduler.h"

#include "app/callbacks.h"

uint8_t CalibFlag;
uint8_t sensorCheckEnable;

void Req_ConfigData(void) {}
void Req_Sensor1Check(void) {}
void Req_Sensor2Check(void) {}
void Send_Reset(void) {}

int SendTimer(int, int, int, void *, int, int)
{
    return 0;
}

int ReadConfigData(int, int, int, void *, int, int)
{
    return 0;
}

int SendConfigData(int, int, int, void *, int, int)
{
    return 0;
}

int ResetSystem(int, int, int, void *, int, int)
{
    return 0;
}

int CheckSensor(int, int, int, void *, int, int)
{
    return 0;
}

int ExitSensorCheck(int, int, int, void *, int, int)
{
    return 0;
}
