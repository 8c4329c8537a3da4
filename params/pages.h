// The parameter block on the pages: the values going onto BASIC_PAGE and
// GAIN_PAGE and coming back, and the configuration write.
#pragma once

// Shows ConfigData's numbers on BASIC_PAGE and GAIN_PAGE: the twelve
// numerics in the order of the reply, each by FieldToControl (a limit that
// excludes the value widens just enough to hold it), and, when withInfo is
// 1, GAIN_INFO_1 to GAIN_INFO_4 (as signed 32-bit numbers); then the marks
// follow.  The selections are shown by SetSelection (pagevalues.h), which
// also sets both records.  Writes no record.
void ShowConfigOnPages(int withInfo);

// Takes the value of one numeric of the pages into its ConfigData field by
// ControlToField and writes the field back into the numeric by
// FieldToControl, so the numeric shows exactly what the field holds.  A
// whole-number numeric (BASIC_BYTE_SETTING, GAIN_SETTING_A, GAIN_SETTING_B)
// first takes its value to the nearest whole number: 2.7 becomes 3.
//   control  any numeric of the page values
// Returns 0, or -1 (nothing changed) for any other control.
int EditConfigNumeric(int control);

// Brings every numeric of the pages to the resolution of its field, as its
// editor would (whole numbers rounded first, then ControlToField and back),
// without storing anything: for values that reached the pages without
// passing their editor, such as an entry whose commit could no longer be
// delivered because its panel was replaced.  Writes no record.
void ShowNumericsAtFieldResolution(void);

// Takes the pages' values into ConfigData and sends the configuration
// write (command 5, 38 bytes):
//   1. failsafeMode 0 becomes 1, receiverType 0 becomes 2, airframeType 0
//      becomes 1 (ConfigData only; Para and the buttons stay);
//   2. the twelve numerics into their fields by ControlToField;
//   3. opaqueBytes cleared;
//   4. sent by SendConfigWrite.
// The information values are neither read nor changed.  While disconnected
// ConfigData is updated all the same and nothing is sent.
void Send_Config(void);

// Packs ConfigData as the configuration write into TxBuffer and hands it to
// FrameData (command 5, 38 bytes); once the device has taken it whole, it
// is the write that the controller's acknowledgement of code 5 confirms
// (RememberConfigWriteSent, controller.h).
void SendConfigWrite(void);
