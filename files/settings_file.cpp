// Saving and loading settings files.
// Not active yet: each callback ignores every event and returns 0.
#include "app/callbacks.h"

int LoadConfigFile(int, int, int, void *, int, int)
{
    return 0;
}

int CreateConfigFile(int, int, int, void *, int, int)
{
    return 0;
}
