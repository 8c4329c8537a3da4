// The flight monitor; see realtime.h.  A real-time frame is decoded whole
// into RealTimeData first, then shown step by step in a fixed order, so
// that the locked text of the last step replaces the calibration status.
#include "monitor/realtime.h"

#include "app/panelset.h"
#include "calib/state.h"
#include "link/frame.h"
#include "monitor/plot.h"
#include "monitor/recording.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <cstring>
#include <initializer_list>
#include <iterator>

RealTimeRecord RealTimeData;
MonitorRecord Monitor;

void ResetMonitorRecords(void)
{
    RealTimeData = RealTimeRecord{};
    Monitor = MonitorRecord{};
    ResetPlot();
    ResetRecording();
}

// The controls whose press would send a command into a running calibration:
// the four calibration buttons, and the read and write buttons beside the
// tabs, which on the monitor page go through the same pending slot.  The
// reverse boxes send nothing by themselves and stay free; the restart
// stays free as the way out of a calibration that never ends.
const CalibGroupControl MONITOR_CALIB_GROUP[MONITOR_CALIB_GROUP_SIZE] = {
    {false, MONITOR_CALIB_COMPASS}, {false, MONITOR_CALIB_RANGE},
    {false, MONITOR_CALIB_CENTER},  {false, MONITOR_CALIB_REVERSE},
    {true, READ_BUTTON},            {true, WRITE_BUTTON},
    {true, VERIFY_BUTTON},
};

namespace {

// Calibration status texts.  1 to 7 name a calibration kind, 129 to 135 the
// same kind under way; values without a row leave the display as it was.
// To add a status: add its row.
struct CalibStatusRow {
    uint8_t value;
    const char *english;
    const char *chinese;
};
const CalibStatusRow CALIB_STATUS_TEXTS[] = {
    {0, "NoCalib", "无校准"},
    {1, "Compass", "罗盘校准"},
    {2, "Remote", "遥控器校准"},
    {3, "Range", "量程校准"},
    {4, "Center", "中点校准"},
    {5, "Reverse", "正反舵校准"},
    {6, "Gyro", "陀螺校准"},
    {7, "Level", "水平校准"},
    {129, "Compass...", "罗盘校准..."},
    {130, "Remote...", "遥控校准..."},
    {131, "Range...", "行程校准..."},
    {132, "Center...", "中点校准..."},
    {133, "Reverse...", "反舵校准..."},
    {134, "Gyro...", "陀螺校准..."},
    {135, "Level...", "水平校准..."},
};
const CalibStatusRow LOCKED_TEXT = {0, "Locked！", "未解锁！"};

// Beside the status text, which names the calibration whether it runs or
// is over: whether it runs (129 to 135) or is finished (1 to 7).
const CalibStatusRow CALIB_RUNNING_STATE = {0, "Running", "进行中"};
const CalibStatusRow CALIB_FINISHED_STATE = {0, "Finished", "已完成"};

// What the pilot does while a calibration runs, by its running status.
// To add one: add its row.
const CalibStatusRow CALIB_INSTRUCTIONS[] = {
    {129, "Rotate the aircraft slowly through every axis", "请缓慢地绕每个轴旋转飞行器"},
    {130, "Move every stick through its whole travel", "请把每个摇杆拨过全部行程"},
    {131, "Move both sticks to their ends, then follow the prompt", "请把摇杆拨到尽头，然后按提示操作"},
    {132, "Leave both sticks at their centre", "请让两个摇杆停在中点"},
    {133, "Move each stick; the checked channels are reversed", "请拨动每个摇杆；勾选的通道被反转"},
    {134, "Keep the aircraft still", "请保持飞行器静止"},
    {135, "Keep the aircraft level and still", "请保持飞行器水平静止"},
};

const CalibStatusRow *FindStatusRow(uint8_t calibStatus)
{
    for (const CalibStatusRow &row : CALIB_STATUS_TEXTS)
        if (row.value == calibStatus)
            return &row;
    return nullptr;
}

const char *InLanguage(const CalibStatusRow &row)
{
    return LanguageSetting == LANGUAGE_ENGLISH ? row.english : row.chinese;
}

// How a stick is shown: offset + sign x value, with its reverse box clear
// and checked.  stick2 is negated while its box is clear; stick3 is
// mirrored about 50, the others about 0.
struct StickRule {
    int stick;    // MONITOR_STICK_k
    int box;      // MONITOR_REVERSE_k
    int clearOffset, clearSign;
    int checkedOffset, checkedSign;
};
const StickRule STICK_RULES[] = {
    {MONITOR_STICK_1, MONITOR_REVERSE_1, 0, 1, 0, -1},
    {MONITOR_STICK_2, MONITOR_REVERSE_2, 0, -1, 0, 1},
    {MONITOR_STICK_3, MONITOR_REVERSE_3, 0, 1, 100, -1},
    {MONITOR_STICK_4, MONITOR_REVERSE_4, 0, 1, 0, -1},
};

const StickRule *FindStickRule(int display)
{
    for (const StickRule &rule : STICK_RULES)
        if (rule.stick == display)
            return &rule;
    return nullptr;
}

// The displays of the first fields of REALTIME_FIELDS, one each, in the
// order of the rows: readouts, sticks, further values.  The series after
// them (the level) has the bar instead.
const int MONITOR_DISPLAYS[] = {
    MONITOR_READOUT_1, MONITOR_READOUT_2, MONITOR_READOUT_3, MONITOR_READOUT_4,
    MONITOR_READOUT_5, MONITOR_READOUT_6, MONITOR_READOUT_7, MONITOR_READOUT_8,
    MONITOR_READOUT_9, MONITOR_STICK_1,   MONITOR_STICK_2,   MONITOR_STICK_3,
    MONITOR_STICK_4,   MONITOR_DOUBLED_1, MONITOR_DOUBLED_2, MONITOR_DOUBLED_3,
    MONITOR_DOUBLED_4,
};
constexpr int MONITOR_DISPLAY_COUNT = int(std::size(MONITOR_DISPLAYS));
static_assert(MONITOR_DISPLAY_COUNT < MONITOR_SERIES_COUNT,
              "every display shows a series; the level is the bar");

// Flag indicators lit by one bit each (bits 10 and 12 have their own steps).
struct FlagRow {
    uint16_t mask;
    int led;
};
const FlagRow FLAG_LEDS[] = {
    {0x0001, MONITOR_FLAG_0}, {0x0002, MONITOR_FLAG_1}, {0x0004, MONITOR_FLAG_2},
    {0x0008, MONITOR_FLAG_3}, {0x0010, MONITOR_FLAG_4}, {0x0020, MONITOR_FLAG_5},
    {0x0040, MONITOR_FLAG_6}, {0x0100, MONITOR_FLAG_8}, {0x0200, MONITOR_FLAG_9},
};
const FlagRow FLAG_11_LED = {0x0800, MONITOR_FLAG_11};

const int BAR_LEDS[MONITOR_BAR_COUNT] = {
    MONITOR_BAR_1,  MONITOR_BAR_2,  MONITOR_BAR_3,  MONITOR_BAR_4,  MONITOR_BAR_5,
    MONITOR_BAR_6,  MONITOR_BAR_7,  MONITOR_BAR_8,  MONITOR_BAR_9,  MONITOR_BAR_10,
    MONITOR_BAR_11, MONITOR_BAR_12, MONITOR_BAR_13, MONITOR_BAR_14, MONITOR_BAR_15,
    MONITOR_BAR_16, MONITOR_BAR_17, MONITOR_BAR_18,
};

// Shows the readouts, sticks and further values, each in its display as
// its row scales it (a stick with its reverse preview, its box read now),
// and puts every series as shown into `shown`.
void ShowValues(int page, const RealTimeRecord &r, MonitorShownRecord *shown)
{
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++) {
        const FieldRow &field = SeriesField(k);
        double value = ShownFieldValue(field, RecordFieldOf(field, &r));
        if (k < MONITOR_DISPLAY_COUNT) {
            const int display = MONITOR_DISPLAYS[k];
            if (const StickRule *rule = FindStickRule(display)) {
                int box = 0;
                GetCtrlVal(page, rule->box, &box);
                value = box == 1 ? rule->checkedOffset + rule->checkedSign * int(value)
                                 : rule->clearOffset + rule->clearSign * int(value);
            }
            if (field.decimals > 0)
                SetCtrlVal(page, display, value);
            else
                SetCtrlVal(page, display, int(value));
        }
        shown->value[k] = value;
    }
}

void ShowCalibRunning(int page, const RealTimeRecord &r)
{
    const int running = (r.statusFlags & STATUS_CALIB_RUNNING) != 0;
    for (const CalibGroupControl &member : MONITOR_CALIB_GROUP)
        SetCtrlAttribute(member.onMainPanel ? MAIN_PANEL : page, member.control, ATTR_DIMMED,
                         running);
    SetCtrlVal(page, MONITOR_CALIB_LED, running);
    if (running) {
        // Only the stick-range calibration switches the countdown on; the
        // other kinds leave it as an earlier frame set it.
        if (r.calibStatus == CALIB_STATUS_RANGE_RUNNING) {
            SetCtrlAttribute(page, MONITOR_CALIB_TIMER, ATTR_ENABLED, 1);
            SetCtrlAttribute(page, MONITOR_CALIB_COUNTDOWN, ATTR_VISIBLE, 1);
        }
    } else {
        SetCtrlAttribute(page, MONITOR_CALIB_TIMER, ATTR_ENABLED, 0);
        SetCtrlAttribute(page, MONITOR_CALIB_COUNTDOWN, ATTR_VISIBLE, 0);
        CalibCount = CALIB_COUNT_START;
    }
}

void ShowCalibStatus(int page, const RealTimeRecord &r)
{
    if (const CalibStatusRow *row = FindStatusRow(r.calibStatus)) {
        Monitor.hasLastStatus = 1;
        Monitor.lastStatus = r.calibStatus;
        SetCtrlVal(page, MONITOR_CALIB_STATUS, InLanguage(*row));
        return;
    }
    // A status without text leaves the display as it was, except that the
    // locked text must not outlive the lock: an unlocked controller shown
    // as locked would be taken for a safe one.
    if (r.statusFlags & STATUS_LOCKED)
        return;
    char shown[64] = "";
    GetCtrlVal(page, MONITOR_CALIB_STATUS, shown, sizeof shown);
    if (std::strcmp(shown, LOCKED_TEXT.english) == 0 ||
        std::strcmp(shown, LOCKED_TEXT.chinese) == 0) {
        const CalibStatusRow *last =
            Monitor.hasLastStatus ? FindStatusRow(Monitor.lastStatus) : nullptr;
        SetCtrlVal(page, MONITOR_CALIB_STATUS, last != nullptr ? InLanguage(*last) : "");
    }
}

// Dims (1) or undims (0) the displays a frame fills with values: readouts,
// sticks, doubled values, the status text with the calibration's state and
// instruction.  Indicators are not dimmed: dark is their not-live look.
void DimLiveDisplays(int page, int dimmed)
{
    for (int control = MONITOR_READOUT_1; control <= MONITOR_DOUBLED_4; control++)
        SetCtrlAttribute(page, control, ATTR_DIMMED, dimmed);
    for (int control : {MONITOR_CALIB_STATUS, MONITOR_CALIB_STATE, MONITOR_CALIB_HINT})
        SetCtrlAttribute(page, control, ATTR_DIMMED, dimmed);
}

// The state beside the status text and the instruction below the buttons,
// for the status shown: nothing while locked or before any calibration.
void ShowCalibProgress(int page, const RealTimeRecord &r)
{
    const CalibStatusRow *row = (r.statusFlags & STATUS_LOCKED) || !Monitor.hasLastStatus
                                    ? nullptr
                                    : FindStatusRow(Monitor.lastStatus);
    const char *state = "";
    const char *instruction = "";
    if (row != nullptr && row->value != 0) {
        state = InLanguage(row->value >= 129 ? CALIB_RUNNING_STATE : CALIB_FINISHED_STATE);
        for (const CalibStatusRow &hint : CALIB_INSTRUCTIONS)
            if (hint.value == row->value)
                instruction = InLanguage(hint);
    }
    SetCtrlVal(page, MONITOR_CALIB_STATE, state);
    SetCtrlVal(page, MONITOR_CALIB_HINT, instruction);
}

}  // namespace

void ShowMonitorNotLive(void)
{
    const int page = MONITOR_PAGE;
    SetCtrlAttribute(page, MONITOR_CALIB_TIMER, ATTR_ENABLED, 0);
    SetCtrlAttribute(page, MONITOR_CALIB_COUNTDOWN, ATTR_VISIBLE, 0);
    for (const CalibGroupControl &member : MONITOR_CALIB_GROUP)
        SetCtrlAttribute(member.onMainPanel ? MAIN_PANEL : page, member.control, ATTR_DIMMED, 0);
    for (int led = MONITOR_BAR_1; led <= MONITOR_FLAG_11; led++)
        SetCtrlVal(page, led, 0);
    SetCtrlVal(page, MONITOR_CALIB_LED, 0);
    DimLiveDisplays(page, 1);
    Monitor.live = 0;
}

void ShowMonitorStatusInLanguage(void)
{
    if (RealTimeData.statusFlags & STATUS_LOCKED)
        SetCtrlVal(MONITOR_PAGE, MONITOR_CALIB_STATUS, InLanguage(LOCKED_TEXT));
    else if (const CalibStatusRow *last =
                 Monitor.hasLastStatus ? FindStatusRow(Monitor.lastStatus) : nullptr)
        SetCtrlVal(MONITOR_PAGE, MONITOR_CALIB_STATUS, InLanguage(*last));
    ShowCalibProgress(MONITOR_PAGE, RealTimeData);
}

int RealTimeFrame(void)
{
    // A short payload would leave fields undefined; showing them would
    // present bytes of an earlier report as new values.
    if (Com.rxLength < REALTIME_LENGTH)
        return 1;
    DecodeFields(REALTIME_FIELDS, Com.rxReport + 6, &RealTimeData);
    const RealTimeRecord &r = RealTimeData;
    const int page = MONITOR_PAGE;

    if (!Monitor.live) {
        DimLiveDisplays(page, 0);
        Monitor.live = 1;
    }
    MonitorShownRecord shown;
    ShowValues(page, r, &shown);
    ShowCalibStatus(page, r);
    for (int k = 0; k < MONITOR_BAR_COUNT; k++)
        SetCtrlVal(page, BAR_LEDS[k], r.barLevel >= k + 1 ? 1 : 0);
    for (const FlagRow &flag : FLAG_LEDS)
        SetCtrlVal(page, flag.led, (r.statusFlags & flag.mask) != 0 ? 1 : 0);
    ShowCalibRunning(page, r);
    SetCtrlVal(page, FLAG_11_LED.led, (r.statusFlags & FLAG_11_LED.mask) != 0 ? 1 : 0);
    if (r.statusFlags & STATUS_LOCKED) {
        SetCtrlVal(page, MONITOR_CALIB_LED, 1);
        SetCtrlVal(page, MONITOR_CALIB_STATUS, InLanguage(LOCKED_TEXT));
    }
    ShowCalibProgress(page, r);

    // The chart and the recording take the frame as the page now shows it.
    PlotFrame(shown, RxArrivalMs);
    if (Recording.file >= 0) {
        char status[64] = "";
        GetCtrlVal(page, MONITOR_CALIB_STATUS, status, sizeof status);
        RecordFrame(shown, status, Com.rxReport + 6);
    }
    return 1;
}
