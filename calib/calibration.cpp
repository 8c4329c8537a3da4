// Calibration buttons and the stick-calibration countdown.
// Not active yet: each callback ignores every event and returns 0.
#include "app/callbacks.h"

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
