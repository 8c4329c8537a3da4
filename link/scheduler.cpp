// Command scheduler: the send timer and the buttons that send commands.
// Not active yet: each callback ignores every event and returns 0.
#include "app/callbacks.h"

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
