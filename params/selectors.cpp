// Airframe, receiver and failsafe selection buttons: three radio groups on
// BASIC_PAGE.  A choice lights its button alone and goes into both Para
// (for settings files) and ConfigData (for the next write); nothing is sent.
#include "params/selectors.h"

#include "app/panelset.h"
#include "files/para.h"
#include "params/config.h"
#include "ui/panels.h"
#include "ui/ui.h"

void ShowSelection(int firstButton, int count, unsigned chosen)
{
    if (chosen < 1 || chosen > unsigned(count))
        return;
    for (int number = 1; number <= count; ++number)
        SetCtrlVal(BASIC_PAGE, firstButton + number - 1, number == int(chosen) ? 1 : 0);
}

namespace {

enum SelectionGroup { AIRFRAME_GROUP, RECEIVER_GROUP, FAILSAFE_GROUP };

// Button `number` of `group` was pressed: it stays lit (pressing a lit
// button cannot turn it off) and the choice goes into both records.
int Choose(SelectionGroup group, unsigned number, int event)
{
    if (event != EVENT_COMMIT)
        return 0;
    switch (group) {
    case AIRFRAME_GROUP:
        ShowSelection(BASIC_AIRFRAME_1, 8, number);
        Para.airframeType = uint16_t(number);
        ConfigData.airframeType = uint8_t(number);
        break;
    case RECEIVER_GROUP:
        ShowSelection(BASIC_RECEIVER_1, 4, number);
        Para.receiverType = uint8_t(number);
        ConfigData.receiverType = uint8_t(number);
        break;
    case FAILSAFE_GROUP:
        ShowSelection(BASIC_FAILSAFE_1, 4, number);
        Para.failsafeMode = uint16_t(number);
        ConfigData.failsafeMode = uint8_t(number);
        break;
    }
    return 0;
}

}  // namespace

int air_type1(int, int, int event, void *, int, int)
{
    return Choose(AIRFRAME_GROUP, 1, event);
}

int air_type2(int, int, int event, void *, int, int)
{
    return Choose(AIRFRAME_GROUP, 2, event);
}

int air_type3(int, int, int event, void *, int, int)
{
    return Choose(AIRFRAME_GROUP, 3, event);
}

int air_type4(int, int, int event, void *, int, int)
{
    return Choose(AIRFRAME_GROUP, 4, event);
}

int air_type5(int, int, int event, void *, int, int)
{
    return Choose(AIRFRAME_GROUP, 5, event);
}

int air_type6(int, int, int event, void *, int, int)
{
    return Choose(AIRFRAME_GROUP, 6, event);
}

int air_type7(int, int, int event, void *, int, int)
{
    return Choose(AIRFRAME_GROUP, 7, event);
}

int air_type8(int, int, int event, void *, int, int)
{
    return Choose(AIRFRAME_GROUP, 8, event);
}

int receiver1(int, int, int event, void *, int, int)
{
    return Choose(RECEIVER_GROUP, 1, event);
}

int receiver2(int, int, int event, void *, int, int)
{
    return Choose(RECEIVER_GROUP, 2, event);
}

int receiver3(int, int, int event, void *, int, int)
{
    return Choose(RECEIVER_GROUP, 3, event);
}

int receiver4(int, int, int event, void *, int, int)
{
    return Choose(RECEIVER_GROUP, 4, event);
}

int safe_mode1(int, int, int event, void *, int, int)
{
    return Choose(FAILSAFE_GROUP, 1, event);
}

int safe_mode2(int, int, int event, void *, int, int)
{
    return Choose(FAILSAFE_GROUP, 2, event);
}

int safe_mode3(int, int, int event, void *, int, int)
{
    return Choose(FAILSAFE_GROUP, 3, event);
}

int safe_mode4(int, int, int event, void *, int, int)
{
    return Choose(FAILSAFE_GROUP, 4, event);
}
