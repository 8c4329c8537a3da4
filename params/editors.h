// Editors of the basic and gain pages and the battery-type presets.
#pragma once

#include "ui/ui.h"

// Value-changed only: each takes its numeric into its ConfigData field and
// shows the field's value back (EditConfigNumeric); values the program
// writes raise no event, so they run for the operator's changes only.
ROTORDESK_CALLBACK(SetLowBattery);      // BASIC_LOW_VOLTAGE
ROTORDESK_CALLBACK(SetBatteryLanding);  // BASIC_LANDING_VOLTAGE
ROTORDESK_CALLBACK(SetAttiGain);        // GAIN_ATTITUDE
ROTORDESK_CALLBACK(SetHeightGain);      // GAIN_HEIGHT
ROTORDESK_CALLBACK(SetGPSGain);         // GAIN_GPS
ROTORDESK_CALLBACK(SetLevelVelocity);   // GAIN_LEVEL_VELOCITY
ROTORDESK_CALLBACK(SetVertiVelocity);   // GAIN_VERTICAL_VELOCITY
ROTORDESK_CALLBACK(SetGimbalRoll);      // GAIN_GIMBAL_ROLL
ROTORDESK_CALLBACK(SetGimbalPitch);     // GAIN_GIMBAL_PITCH
// The whole-number numerics first take a typed decimal to the nearest
// whole number (2.7 becomes 3), then do the same.
ROTORDESK_CALLBACK(SetByteSetting);     // BASIC_BYTE_SETTING
ROTORDESK_CALLBACK(SetGainSettingA);    // GAIN_SETTING_A
ROTORDESK_CALLBACK(SetGainSettingB);    // GAIN_SETTING_B

// BASIC_BATTERY_TYPE commit: the chosen type's window goes to both voltage
// numerics and its default voltages into them; ConfigData follows at the
// next edit or write.  A type outside 1 to 5 (low 8 bits) does nothing.
ROTORDESK_CALLBACK(BatteryType);
