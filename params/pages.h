// The parameter block on the pages: the values going onto BASIC_PAGE and
// GAIN_PAGE and coming back, and the configuration write.
#pragma once

// Shows ConfigData on BASIC_PAGE and GAIN_PAGE: the three selection groups
// (a value outside a group's range leaves its buttons as they are), then
// the twelve numerics in the order of the reply, each by FieldToControl,
// and, when withInfo is 1, GAIN_INFO_1 to GAIN_INFO_4 (as signed 32-bit
// numbers).  Writes no record.
void ShowConfigOnPages(int withInfo);

// Takes the value of one numeric of the pages into its ConfigData field by
// ControlToField and writes the field back into the numeric by
// FieldToControl, so the numeric shows exactly what the field holds.
//   control  one of BASIC_LOW_VOLTAGE, BASIC_LANDING_VOLTAGE and the seven
//            gain, velocity and gimbal numerics of GAIN_PAGE
// Returns 0, or -1 (nothing changed) for any other control.
int EditConfigNumeric(int control);

// Takes the pages' values into ConfigData and sends the configuration
// write (command 5, 38 bytes):
//   1. failsafeMode 0 becomes 1, receiverType 0 becomes 2, airframeType 0
//      becomes 1 (ConfigData only; Para and the buttons stay);
//   2. the twelve numerics into their fields by ControlToField;
//   3. opaqueBytes cleared;
//   4. packed into TxBuffer and handed to FrameData.
// The information values are neither read nor changed.  While disconnected
// ConfigData is updated all the same and nothing is sent.
void Send_Config(void);
