// Calibration buttons and the stick-calibration countdown.
// Not active yet: each callback ignores every event and returns 0.
#include "calib/calibration.h"

#include "app/callbacks.h"

uint16_t CalibCount;

void Send_CalibCompass(void) {}
void Send_CalibRange(void) {}
void Send_CalibCenter(void) {}
void Send_CalibRev(void) {}

int CalibCompass(int, int, int, void *, int, int)
{
    return 0;
}

int CalibRCRange(int, int, int, void *, int, int)
{
    return 0;
}

int CalibRCCenter(int, int, int, void *, int, int)
{
    return 0;
}

int CalibRCRev(int, int, int, void *, int, int)
{
    return 0;
}

int CalibTimer(int, int, int, void *, int, int)
{
    return 0;
}
