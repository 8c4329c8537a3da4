// Calibration buttons, the calibration senders and the stick-calibration
// countdown; see calibration.h.
#include "calib/calibration.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "link/frame.h"
#include "link/pending.h"
#include "link/state.h"
#include "monitor/plot.h"
#include "ui/panels.h"

#include <cstdio>
#include <string>
#include <algorithm>

namespace {

// Countdown prompts: the phase by the count, the arrows by its parity.
// Odd throttle prompts begin with three spaces where the even ones show
// the arrow, so the text does not jump while it blinks.
struct PromptRow {
    const char *english;
    const char *chinese;
};
const PromptRow STICK_PROMPTS[2] = {
    /* even */ {"Large Range Moving Stick>>>", "请大范围拨动遥杆>>>"},
    /* odd  */ {"Large Range Moving Stick", "请大范围拨动遥杆"},
};
const PromptRow THROTTLE_PROMPTS[2] = {
    /* even */ {"-->Push Throttle In Midpoint", "-->请把油门置于中点"},
    /* odd  */ {"   Push Throttle In Midpoint", "   请把油门置于中点"},
};

const int REVERSE_BOXES[4] = {MONITOR_REVERSE_1, MONITOR_REVERSE_2, MONITOR_REVERSE_3,
                              MONITOR_REVERSE_4};

void SendCalibration(uint8_t code)
{
    TxBuffer[0] = code;
    TxBuffer[1] = 0;
    FrameData(COMMAND_CALIBRATION, TxBuffer, CALIB_LENGTH);
}

// The count `steps` steps after `from`: down by one a step, and from 0
// back to CALIB_COUNT_REPEAT.
uint16_t CountAfter(uint16_t from, uint64_t steps)
{
    if (steps <= from)
        return uint16_t(from - steps);
    const uint64_t intoRound = (steps - from) % (CALIB_COUNT_REPEAT + 1);
    return intoRound == 0 ? 0 : uint16_t(CALIB_COUNT_REPEAT + 1 - intoRound);
}

int SetPendingOnCommit(int event, uint8_t code)
{
    if (event == EVENT_COMMIT)
        SetPendingCommand(code);
    return 0;
}

}  // namespace

void Send_CalibCompass(void)
{
    SendCalibration(CALIB_COMPASS);
}

void Send_CalibRange(void)
{
    SendCalibration(CALIB_RANGE);
}

void Send_CalibCenter(void)
{
    SendCalibration(CALIB_CENTER);
}

void Send_CalibRev(void)
{
    uint8_t reverseFlags = 0;
    for (int k = 0; k < 4; k++) {
        int checked = 0;
        GetCtrlVal(MONITOR_PAGE, REVERSE_BOXES[k], &checked);
        if (checked == 1)
            reverseFlags |= uint8_t(1u << k);
    }
    TxBuffer[0] = CALIB_REVERSE;
    TxBuffer[1] = 0;
    TxBuffer[2] = reverseFlags;
    if (FrameData(COMMAND_CALIBRATION, TxBuffer, CALIB_REVERSE_LENGTH) != 1 || FrameWriteFailed == 1)
        return;  // nothing reached the controller
    const int minuteOfDay = ReverseSentClock();
    ReverseSent = {.sent = 1,
                   .reverseFlags = reverseFlags,
                   .hour = uint8_t(minuteOfDay / 60 % 24),
                   .minute = uint8_t(minuteOfDay % 60)};
    ShowReverseSent();
}

void ShowReverseSent(void)
{
    const bool english = LanguageSetting == LANGUAGE_ENGLISH;
    std::string text;
    if (ReverseSent.sent == 1) {
        // The channels by number, "1, 2 and 4" / "1、2 和 4".
        std::string channels;
        int count = 0;
        for (int k = 0; k < 4; k++)
            count += (ReverseSent.reverseFlags >> k) & 1;
        int listed = 0;
        for (int k = 0; k < 4; k++) {
            if (((ReverseSent.reverseFlags >> k) & 1) == 0)
                continue;
            if (listed > 0)
                channels += listed == count - 1 ? (english ? " and " : " 和 ") : (english ? ", " : "、");
            channels += char('1' + k);
            ++listed;
        }
        char line[160];
        const int hour = ReverseSent.hour, minute = ReverseSent.minute;
        if (count == 0)
            std::snprintf(line, sizeof line,
                          english ? "Last sent %02d:%02d: no channel reversed"
                                  : "上次发送 %02d:%02d：无通道反向",
                          hour, minute);
        else
            std::snprintf(line, sizeof line,
                          english ? (count == 1 ? "Last sent %02d:%02d: channel %s reversed"
                                                : "Last sent %02d:%02d: channels %s reversed")
                                  : "上次发送 %02d:%02d：通道 %s 反向",
                          hour, minute, channels.c_str());
        text = line;
    }
    SetCtrlVal(MONITOR_PAGE, MONITOR_REVERSE_SENT, text.c_str());
    SetCtrlAttribute(MONITOR_PAGE, MONITOR_REVERSE_SENT, ATTR_VISIBLE, text.empty() ? 0 : 1);
}

void CalibrationFinished(void)
{
    SetCtrlAttribute(MONITOR_PAGE, MONITOR_CALIB_TIMER, ATTR_ENABLED, 0);
    SetCtrlAttribute(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, ATTR_VISIBLE, 0);
    ShowMessage(MSG_CALIBRATION_FINISHED);
    // The message is modal; the boxes are cleared after it was dismissed.
    for (int box : REVERSE_BOXES)
        SetCtrlVal(MONITOR_PAGE, box, 0);
}

const char *CalibPrompt(uint16_t count)
{
    const PromptRow *rows = count > CALIB_COUNT_STICKS_ABOVE ? STICK_PROMPTS : THROTTLE_PROMPTS;
    const PromptRow &row = rows[count % 2];
    return LanguageSetting == LANGUAGE_ENGLISH ? row.english : row.chinese;
}

int CalibCompass(int, int, int event, void *, int, int)
{
    return SetPendingOnCommit(event, CALIB_COMPASS);
}

int CalibRCRange(int, int, int event, void *, int, int)
{
    return SetPendingOnCommit(event, CALIB_RANGE);
}

int CalibRCCenter(int, int, int event, void *, int, int)
{
    return SetPendingOnCommit(event, CALIB_CENTER);
}

int CalibRCRev(int, int, int event, void *, int, int)
{
    return SetPendingOnCommit(event, CALIB_REVERSE);
}

int CalibTimer(int panel, int, int event, void *, int, int)
{
    // Only the timer of the current panel set steps the countdown: a panel
    // set left over from before a reload must not step it a second time.
    if (event != EVENT_TIMER_TICK || panel != MONITOR_PAGE)
        return 0;
    const int64_t now = PlotClock();
    if (CalibClock.running == 0 || CalibCount != CountAfter(CalibClock.fromCount, CalibClock.steps))
        CalibClock = {.fromCount = CalibCount, .steps = 0, .firstStepMs = now, .running = 1};
    // Step n is due CALIB_STEP_MS after step n - 1, from the first one on.
    const int64_t sinceFirst = now - CalibClock.firstStepMs;
    const uint64_t due = sinceFirst > 0 ? 1 + uint64_t(sinceFirst / CALIB_STEP_MS) : 1;
    CalibClock.steps = uint32_t(std::min<uint64_t>(std::max<uint64_t>(CalibClock.steps + 1ull, due),
                                                   UINT32_MAX));
    CalibCount = CountAfter(CalibClock.fromCount, CalibClock.steps);
    SetCtrlVal(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, int(CalibCount));
    SetCtrlAttribute(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, ATTR_LABEL_TEXT,
                     CalibPrompt(CalibCount));
    return 0;
}
