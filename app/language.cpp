// Switching the interface language at run time.
// Not active yet: each callback ignores every event and returns 0.
#include "app/callbacks.h"

int Language(int, int, int, void *, int, int)
{
    return 0;
}
