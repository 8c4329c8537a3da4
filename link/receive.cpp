// Receive loop: one input report per tick of RECEIVE_TIMER.
// Not active yet: each callback ignores every event and returns 0.
#include "app/callbacks.h"

int RecTimer(int, int, int, void *, int, int)
{
    return 0;
}
