// Factory defaults.
// Not active yet: each callback ignores every event and returns 0.
#include "app/callbacks.h"

int ResumeFactory(int, int, int, void *, int, int)
{
    return 0;
}
