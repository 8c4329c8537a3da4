// Airframe, receiver and failsafe selection buttons.
// Not active yet: each callback ignores every event and returns 0.
#include "params/selectors.h"

#include "app/callbacks.h"
#include "app/shell.h"
#include "ui/ui.h"

void ShowSelection(int firstButton, int count, unsigned chosen)
{
    if (chosen < 1 || chosen > unsigned(count))
        return;
    for (int number = 1; number <= count; ++number)
        SetCtrlVal(BASIC_PAGE, firstButton + number - 1, number == int(chosen) ? 1 : 0);
}

int air_type1(int, int, int, void *, int, int)
{
    return 0;
}

int air_type2(int, int, int, void *, int, int)
{
    return 0;
}

int air_type3(int, int, int, void *, int, int)
{
    return 0;
}

int air_type4(int, int, int, void *, int, int)
{
    return 0;
}

int air_type5(int, int, int, void *, int, int)
{
    return 0;
}

int air_type6(int, int, int, void *, int, int)
{
    return 0;
}

int air_type7(int, int, int, void *, int, int)
{
    return 0;
}

int air_type8(int, int, int, void *, int, int)
{
    return 0;
}

int receiver1(int, int, int, void *, int, int)
{
    return 0;
}

int receiver2(int, int, int, void *, int, int)
{
    return 0;
}

int receiver3(int, int, int, void *, int, int)
{
    return 0;
}

int receiver4(int, int, int, void *, int, int)
{
    return 0;
}

int safe_mode1(int, int, int, void *, int, int)
{
    return 0;
}

int safe_mode2(int, int, int, void *, int, int)
{
    return 0;
}

int safe_mode3(int, int, int, void *, int, int)
{
    return 0;
}

int safe_mode4(int, int, int, void *, int, int)
{
    return 0;
}
