// Airframe, receiver and failsafe selection buttons: three radio groups on
// BASIC_PAGE.  A choice lights its button alone and goes into both Para
// (for settings files) and ConfigData (for the next write); nothing is sent.
#include "params/selectors.h"

#include "app/panelset.h"
#include "files/para.h"
#include "params/config.h"
#include "params/controller.h"
#include "params/pagevalues.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

// Button `number` of the group whose first button is `firstButton` was
// pressed: it stays lit (pressing a lit button cannot turn it off) and the
// choice goes into both records.
int Choose(int firstButton, unsigned number, int event)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (const PageValue *row = FindPageValue(firstButton)) {
        SetSelection(*row, number);
        ShowControllerDifferences();
    }
    return 0;
}

}  // namespace

int air_type1(int, int, int event, void *, int, int)
{
    return Choose(BASIC_AIRFRAME_1, 1, event);
}

int air_type2(int, int, int event, void *, int, int)
{
    return Choose(BASIC_AIRFRAME_1, 2, event);
}

int air_type3(int, int, int event, void *, int, int)
{
    return Choose(BASIC_AIRFRAME_1, 3, event);
}

int air_type4(int, int, int event, void *, int, int)
{
    return Choose(BASIC_AIRFRAME_1, 4, event);
}

int air_type5(int, int, int event, void *, int, int)
{
    return Choose(BASIC_AIRFRAME_1, 5, event);
}

int air_type6(int, int, int event, void *, int, int)
{
    return Choose(BASIC_AIRFRAME_1, 6, event);
}

int air_type7(int, int, int event, void *, int, int)
{
    return Choose(BASIC_AIRFRAME_1, 7, event);
}

int air_type8(int, int, int event, void *, int, int)
{
    return Choose(BASIC_AIRFRAME_1, 8, event);
}

int receiver1(int, int, int event, void *, int, int)
{
    return Choose(BASIC_RECEIVER_1, 1, event);
}

int receiver2(int, int, int event, void *, int, int)
{
    return Choose(BASIC_RECEIVER_1, 2, event);
}

int receiver3(int, int, int event, void *, int, int)
{
    return Choose(BASIC_RECEIVER_1, 3, event);
}

int receiver4(int, int, int event, void *, int, int)
{
    return Choose(BASIC_RECEIVER_1, 4, event);
}

int safe_mode1(int, int, int event, void *, int, int)
{
    return Choose(BASIC_FAILSAFE_1, 1, event);
}

int safe_mode2(int, int, int event, void *, int, int)
{
    return Choose(BASIC_FAILSAFE_1, 2, event);
}

int safe_mode3(int, int, int event, void *, int, int)
{
    return Choose(BASIC_FAILSAFE_1, 3, event);
}

int safe_mode4(int, int, int event, void *, int, int)
{
    return Choose(BASIC_FAILSAFE_1, 4, event);
}
