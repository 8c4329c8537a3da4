// The battery presets and the limits of the two voltage numerics; see
// battery.h.
#include "params/battery.h"

#include "app/panelset.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <algorithm>

// The reply windows must not overlap, since the first match wins. Each runs from the row's minimum
// to its maximum in hundredths: 7.0 and 8.7 V give 700 and 870.
const BatteryPreset BATTERY_PRESETS[BATTERY_TYPE_COUNT] = {
    // maximum, minimum, low-battery, landing (V); reply window (1/100 V)
    {8.7, 7.0, 7.47, 7.2, 700, 870},
    {12.6, 10.0, 11.2, 10.8, 1000, 1260},
    {17.1, 14.0, 14.9, 14.4, 1400, 1710},
    {21.3, 17.5, 18.67, 18.0, 1750, 2130},
    {25.5, 21.4, 22.4, 21.6, 2140, 2550},
};

unsigned BatteryTypeOfReply(uint16_t lowVoltage)
{
    for (unsigned t = 1; t <= BATTERY_TYPE_COUNT; ++t) {
        const BatteryPreset &preset = BATTERY_PRESETS[t - 1];
        // 1120 gives type 2; 870 and 1000 are bounds and 900 lies between two windows, so these
        // give 0.
        if (lowVoltage > preset.replyAbove && lowVoltage < preset.replyBelow)
            return t;
    }
    return 0;
}

const VoltageLimits FIELD_VOLTAGE_LIMITS = {655.35, 0.0};

void SetVoltageLimits(int control, VoltageLimits limits)
{
    SetCtrlAttribute(BASIC_PAGE, control, ATTR_MAX_VALUE, limits.maximum);
    SetCtrlAttribute(BASIC_PAGE, control, ATTR_MIN_VALUE, limits.minimum);
}

VoltageLimits GetVoltageLimits(int control)
{
    VoltageLimits limits = FIELD_VOLTAGE_LIMITS;
    GetCtrlAttribute(BASIC_PAGE, control, ATTR_MAX_VALUE, &limits.maximum);
    GetCtrlAttribute(BASIC_PAGE, control, ATTR_MIN_VALUE, &limits.minimum);
    return limits;
}

void SetVoltageLimitsHoldingValue(int control, VoltageLimits limits)
{
    double held = 0;
    // The value is read before any limit changes, because narrower limits would already have
    // coerced it.
    GetCtrlVal(BASIC_PAGE, control, &held);
    // With limits 8.7 and 7.0, a held 9.0 sets 9.0 and 7.0, and a held 6.5 sets 8.7 and 6.5.
    SetVoltageLimits(control, {std::max(limits.maximum, held), std::min(limits.minimum, held)});
}

void ShowBatteryType(unsigned type)
{
    SetCtrlVal(BASIC_PAGE, BASIC_BATTERY_TYPE, int(type <= BATTERY_TYPE_COUNT ? type : 0));
    if (type < 1 || type > BATTERY_TYPE_COUNT)
        return;
    const BatteryPreset &preset = BATTERY_PRESETS[type - 1];
    // Each numeric stretches by its own value, so the two can end up with different limits.
    SetVoltageLimitsHoldingValue(BASIC_LOW_VOLTAGE, {preset.maximum, preset.minimum});
    SetVoltageLimitsHoldingValue(BASIC_LANDING_VOLTAGE, {preset.maximum, preset.minimum});
}
