// Calibration: the four calibration commands and the stick-range
// countdown on MONITOR_PAGE.
//
// Calibration command (command 4), payload: calibration code (1 compass,
// 4 stick range, 5 channel reverse, 6 stick centre), a reserved 0 and, with
// code 5 only, reverseFlags: bit k-1 set when MONITOR_REVERSE_k is checked
// (value 1), bits 4 to 7 clear.  The buttons only leave the code in
// CalibFlag; the send timer sends it while MONITOR_PAGE is active.
#pragma once

#include <cstdint>

#include "calib/state.h"  // CalibCount
#include "link/protocol.h"  // COMMAND_CALIBRATION, CALIB_COMPASS to CALIB_CENTER
#include "ui/ui.h"

// Senders called by the send timer for pending codes 1, 4, 6 and 5: each
// writes its payload at the start of TxBuffer and sends one calibration
// command with FrameData (nothing goes out while disconnected).
void Send_CalibCompass(void);  // payload 01 00
void Send_CalibRange(void);    // payload 04 00
void Send_CalibCenter(void);   // payload 06 00
// payload 05 00 reverseFlags, the boxes of the current MONITOR_PAGE read
// now, when the frame is sent, not when the button was pressed.  A frame
// the device took is remembered in ReverseSent with the time
// (ReverseSentClock) and shown (ShowReverseSent).
void Send_CalibRev(void);

// MONITOR_REVERSE_SENT on the current MONITOR_PAGE, in the language of
// LanguageSetting: what the last channel-reverse calibration sent and when,
// "Last sent 14:05: channel 2 reversed" / "上次发送 14:05：通道 2 反向",
// "Last sent 14:05: channels 1, 2 and 4 reversed" / "上次发送 14:05：通道
// 1、2 和 4 反向", "Last sent 14:05: no channel reversed" / "上次发送
// 14:05：无通道反向"; hidden until one was sent.
void ShowReverseSent(void);

// The controller's acknowledgement of a calibration (ACK_CALIBRATION):
// MONITOR_CALIB_TIMER disabled, MONITOR_CALIB_COUNTDOWN hidden, the message
// MSG_CALIBRATION_FINISHED, and once it was closed MONITOR_REVERSE_1 to _4
// unchecked, in that order, on the current MONITOR_PAGE.
void CalibrationFinished(void);

// Prompt of the countdown for a count in the current language
// (LanguageSetting 2 English, anything else Chinese): the stick prompt
// above 15, the throttle prompt from 15 down; the even counts carry the
// arrows, so the prompt blinks from tick to tick.
const char *CalibPrompt(uint16_t count);

// Callbacks, commit only: CalibCompass, CalibRCRange, CalibRCCenter and
// CalibRCRev set CalibFlag to 1, 4, 6 and 5, replacing whatever was
// pending, and send nothing.  CalibTimer, timer tick of the current
// MONITOR_PAGE only (a tick from a page of an earlier panel set does
// nothing): steps CalibCount (down by one, from 0 back to 10) to the later
// of one step more and the step its clock (CalibClock, PlotClock) says is
// due, one every CALIB_STEP_MS from the first step after the count was
// set, so that ticks held back show the count they would have shown by
// then (ticks given with the clock standing still step one at a time);
// shows it in MONITOR_CALIB_COUNTDOWN and its prompt in that control's
// label.  All return 0.
ROTORDESK_CALLBACK(CalibCompass);
ROTORDESK_CALLBACK(CalibRCRange);
ROTORDESK_CALLBACK(CalibRCCenter);
ROTORDESK_CALLBACK(CalibRCRev);
ROTORDESK_CALLBACK(CalibTimer);
