// Battery types: the voltage window that each type gives both voltage
// numerics, its default voltages, and the range of a reply's lowVoltage
// that identifies it.  BASIC_BATTERY_TYPE holds the type number 1 to 5.
#pragma once

#include <cstdint>

enum { BATTERY_TYPE_COUNT = 5 };

struct BatteryPreset {
    double maximum;           // limits of BASIC_LOW_VOLTAGE and
    double minimum;           //   BASIC_LANDING_VOLTAGE, volts
    double lowVoltage;        // defaults BatteryType shows, volts
    double landingVoltage;
    uint16_t replyAbove;      // a reply's lowVoltage (hundredths) strictly
    uint16_t replyBelow;      //   between these two means this type
};

// BATTERY_PRESETS[t - 1] is battery type t.  To add a type, add its row
// and its item in the BASIC_BATTERY_TYPE ring of the form.
extern const BatteryPreset BATTERY_PRESETS[BATTERY_TYPE_COUNT];

// The battery type whose reply window holds `lowVoltage` (hundredths of a
// volt, both bounds exclusive), or 0 when no window does.
unsigned BatteryTypeOfReply(uint16_t lowVoltage);

// The limits of a voltage numeric, volts.
struct VoltageLimits {
    double maximum;
    double minimum;
};

// Widest limits a voltage field allows: 0 to 65535 hundredths.
extern const VoltageLimits FIELD_VOLTAGE_LIMITS;

// Sets the maximum and then the minimum of `control` (BASIC_LOW_VOLTAGE or
// BASIC_LANDING_VOLTAGE).  The numeric coerces its value into them.
void SetVoltageLimits(int control, VoltageLimits limits);

// The limits `control` has now.
VoltageLimits GetVoltageLimits(int control);

// Sets `limits` on `control`, each stretched as far as needed to take in
// the value the numeric holds, so that the value stays exactly as it is.
void SetVoltageLimitsHoldingValue(int control, VoltageLimits limits);

// The battery-type step of a reply and a factory reset, for the type their
// lowVoltage gives (BatteryTypeOfReply): BASIC_BATTERY_TYPE shows `type`
// and, for 1 to 5, both voltage numerics take its limits, each stretched
// as far as needed to hold the value it shows.  Type 0 shows no type
// ("Choose…") and leaves the limits.  Runs no callback.
void ShowBatteryType(unsigned type);
