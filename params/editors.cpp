// Editors of the basic and gain pages and the battery-type presets.  An
// editor keeps its numeric at the resolution of its ConfigData field: the
// operator's new value goes into the field and the field's value back into
// the numeric (the three whole-number numerics round a typed decimal to the
// nearest whole number first), and the marks follow.  Values the program
// writes raise no event, so an editor runs for the operator's changes only.
#include "params/editors.h"

#include "app/panelset.h"
#include "params/battery.h"
#include "params/controller.h"
#include "params/pages.h"
#include "ui/panels.h"
#include "ui/ui.h"

static int Edit(int control, int event)
{
    if (event == EVENT_VAL_CHANGED)
        EditConfigNumeric(control);
    return 0;
}

int SetLowBattery(int, int, int event, void *, int, int)
{
    return Edit(BASIC_LOW_VOLTAGE, event);
}

int SetBatteryLanding(int, int, int event, void *, int, int)
{
    return Edit(BASIC_LANDING_VOLTAGE, event);
}

int SetAttiGain(int, int, int event, void *, int, int)
{
    return Edit(GAIN_ATTITUDE, event);
}

int SetHeightGain(int, int, int event, void *, int, int)
{
    return Edit(GAIN_HEIGHT, event);
}

int SetGPSGain(int, int, int event, void *, int, int)
{
    return Edit(GAIN_GPS, event);
}

int SetLevelVelocity(int, int, int event, void *, int, int)
{
    return Edit(GAIN_LEVEL_VELOCITY, event);
}

int SetVertiVelocity(int, int, int event, void *, int, int)
{
    return Edit(GAIN_VERTICAL_VELOCITY, event);
}

int SetGimbalRoll(int, int, int event, void *, int, int)
{
    return Edit(GAIN_GIMBAL_ROLL, event);
}

int SetGimbalPitch(int, int, int event, void *, int, int)
{
    return Edit(GAIN_GIMBAL_PITCH, event);
}

int SetByteSetting(int, int, int event, void *, int, int)
{
    return Edit(BASIC_BYTE_SETTING, event);
}

int SetGainSettingA(int, int, int event, void *, int, int)
{
    return Edit(GAIN_SETTING_A, event);
}

int SetGainSettingB(int, int, int event, void *, int, int)
{
    return Edit(GAIN_SETTING_B, event);
}

// The chosen type's window goes to both voltage numerics and its default
// voltages into them; ConfigData follows at the next edit or write.
int BatteryType(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    int chosen = 0;
    GetCtrlVal(BASIC_PAGE, BASIC_BATTERY_TYPE, &chosen);
    const unsigned type = unsigned(chosen) & 0xFFu;
    if (type < 1 || type > BATTERY_TYPE_COUNT)
        return 0;
    const BatteryPreset &preset = BATTERY_PRESETS[type - 1];
    SetVoltageLimits(BASIC_LOW_VOLTAGE, {preset.maximum, preset.minimum});
    SetVoltageLimits(BASIC_LANDING_VOLTAGE, {preset.maximum, preset.minimum});
    SetCtrlVal(BASIC_PAGE, BASIC_LOW_VOLTAGE, preset.lowVoltage);
    SetCtrlVal(BASIC_PAGE, BASIC_LANDING_VOLTAGE, preset.landingVoltage);
    ShowControllerDifferences();
    return 0;
}
