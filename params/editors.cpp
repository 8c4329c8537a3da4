// Editors of the basic and gain pages and the battery-type presets.
// Not active yet: each callback ignores every event and returns 0.
#include "app/callbacks.h"

int SetLowBattery(int, int, int, void *, int, int)
{
    return 0;
}

int SetBatteryLanding(int, int, int, void *, int, int)
{
    return 0;
}

int BatteryType(int, int, int, void *, int, int)
{
    return 0;
}

int SetAttiGain(int, int, int, void *, int, int)
{
    return 0;
}

int SetHeightGain(int, int, int, void *, int, int)
{
    return 0;
}

int SetGPSGain(int, int, int, void *, int, int)
{
    return 0;
}

int SetLevelVelocity(int, int, int, void *, int, int)
{
    return 0;
}

int SetVertiVelocity(int, int, int, void *, int, int)
{
    return 0;
}

int SetGimbalRoll(int, int, int, void *, int, int)
{
    return 0;
}

int SetGimbalPitch(int, int, int, void *, int, int)
{
    return 0;
}
