// The ui layer as the program and the operator meet it: events only from
// the operator, single-precision numerics, timers, callbacks that never
// overlap, pop-ups, resource files and plain files.
#include "app/callbacks.h"
#include "app/shell.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/resource.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

namespace {

struct Event {
    int panel, control, event;
};
std::vector<Event> events;

int Record(int panel, int control, int event, void *, int, int)
{
    events.push_back({panel, control, event});
    return 0;
}

const char *const CALLBACK_NAMES[] = {
    "ComConfig", "SendTimer", "RecTimer", "Language", "ExitSystem", "ReadConfigData",
    "SendConfigData", "ResetSystem", "CheckSensor", "ExitSensorCheck", "ResumeFactory",
    "LoadConfigFile", "CreateConfigFile", "SetLowBattery", "SetBatteryLanding", "BatteryType",
    "SetAttiGain", "SetHeightGain", "SetGPSGain", "SetLevelVelocity", "SetVertiVelocity",
    "SetGimbalRoll", "SetGimbalPitch", "CalibCompass", "CalibRCRange", "CalibRCCenter",
    "CalibRCRev", "CalibTimer", "air_type1", "air_type2", "air_type3", "air_type4", "air_type5",
    "air_type6", "air_type7", "air_type8", "receiver1", "receiver2", "receiver3", "receiver4",
    "safe_mode1", "safe_mode2", "safe_mode3", "safe_mode4", "AircraftType1", "AircraftType2",
    "AircraftType3", "AircraftType4", "AircraftType5", "AircraftType6", "AircraftType7",
    "AircraftType8", "SetByteSetting", "SetGainSettingA", "SetGainSettingB", "VerifyConfigData",
    "VerifyTimer", "ConfirmTimer", "CancelPendingCommand", "SendHeldCommand", "PlotSeries",
    "PlotSpan", "PlotYAxis", "PlotPause", "PlotTimer", "RecordSwitch", "OpenHistoryWindow"};

// The main panel's callback names, each bound to Record unless `swap` names
// another function for it.
std::vector<CallbackEntry> RecordingTable(const char *swapName = "", CtrlCallbackPtr swap = nullptr)
{
    std::vector<CallbackEntry> table;
    for (const char *name : CALLBACK_NAMES)
        table.push_back({name, std::strcmp(name, swapName) == 0 ? swap : Record});
    return table;
}

// The real main window of the English file with a recording callback on
// every control, so that tests see each event raised.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartRuntime();
        Load(RecordingTable());
    }
    void Load(std::vector<CallbackEntry> callbacks)
    {
        if (panel > 0)
            DiscardPanel(panel);
        table = std::move(callbacks);
        SetCallbackTable(table.data(), int(table.size()));
        panel = LoadPanel(0, "ue.u", RESOURCE_MAIN);
        ASSERT_GT(panel, 0);
        GetPanelHandleFromTabPage(panel, CONFIG_TABS, BASIC_PAGE_INDEX, &basic);
        GetPanelHandleFromTabPage(panel, CONFIG_TABS, GAIN_PAGE_INDEX, &gain);
        GetPanelHandleFromTabPage(panel, CONFIG_TABS, MONITOR_PAGE_INDEX, &monitor);
        DisplayPanel(panel);
        events.clear();
    }
    void TearDown() override
    {
        DiscardPanel(panel);
        SetCallbackTable(CallbackTable, CallbackTableSize);
    }
    std::vector<CallbackEntry> table;
    int panel = 0, basic = 0, gain = 0, monitor = 0;
};

TEST_F(UiTest, ValuesWrittenByTheProgramRaiseNoEvent)
{
    const unsigned long actions = OperatorActionCount();
    EXPECT_EQ(SetCtrlVal(panel, CONNECT_SWITCH, 1), 0);
    EXPECT_EQ(SetCtrlVal(basic, BASIC_AIRFRAME_3, 1), 0);
    EXPECT_EQ(SetCtrlVal(basic, BASIC_LOW_VOLTAGE, 7.47), 0);
    EXPECT_EQ(SetCtrlVal(basic, BASIC_BATTERY_TYPE, 2), 0);
    EXPECT_EQ(SetCtrlVal(gain, GAIN_ATTITUDE, -1.5), 0);
    EXPECT_EQ(SetCtrlVal(monitor, MONITOR_REVERSE_2, 1), 0);
    EXPECT_EQ(SetCtrlAttribute(basic, BASIC_LOW_VOLTAGE, ATTR_MAX_VALUE, 5.0), 0);
    UiTestFlush();
    UiTestRunUntil([] { return false; }, 30);  // let the screen catch up
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(OperatorActionCount(), actions);  // nothing the operator did
    EXPECT_EQ(UiTestShownText(basic, BASIC_LOW_VOLTAGE), "5.00 V");  // coerced to the new maximum
    EXPECT_EQ(UiTestShownText(gain, GAIN_ATTITUDE), "-1.50");
}

TEST_F(UiTest, OperatorActionsRaiseTheirEvents)
{
    const unsigned long actions = OperatorActionCount();
    UiTestClick(panel, READ_BUTTON);
    UiTestClick(panel, CONNECT_SWITCH);
    UiTestEnterValue(gain, GAIN_HEIGHT, 2.5);
    UiTestChooseItem(basic, BASIC_BATTERY_TYPE, 3);
    UiTestDoubleClick(basic, AIRFRAME_VIEW_4);
    const std::vector<std::vector<int>> expected = {
        {panel, READ_BUTTON, EVENT_COMMIT},
        {panel, CONNECT_SWITCH, EVENT_VAL_CHANGED},
        {panel, CONNECT_SWITCH, EVENT_COMMIT},
        {gain, GAIN_HEIGHT, EVENT_VAL_CHANGED},
        {gain, GAIN_HEIGHT, EVENT_COMMIT},
        {basic, BASIC_BATTERY_TYPE, EVENT_VAL_CHANGED},
        {basic, BASIC_BATTERY_TYPE, EVENT_COMMIT},
        {basic, AIRFRAME_VIEW_4, EVENT_LEFT_DOUBLE_CLICK},
    };
    std::vector<std::vector<int>> seen;
    for (const Event &e : events)
        seen.push_back({e.panel, e.control, e.event});
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(OperatorActionCount() - actions, expected.size());  // each event an action
    int value = 0;
    GetCtrlVal(panel, CONNECT_SWITCH, &value);
    EXPECT_EQ(value, 1);
    GetCtrlVal(basic, BASIC_BATTERY_TYPE, &value);
    EXPECT_EQ(value, 3);  // item 3 of "Choose…", 2S … carries value 3
}

TEST_F(UiTest, NumericsHoldSinglePrecisionAndKeepFinerEntries)
{
    UiTestEnterValue(basic, BASIC_LOW_VOLTAGE, 7.2);
    float single = 0;
    double widened = 0;
    GetCtrlVal(basic, BASIC_LOW_VOLTAGE, &single);
    GetCtrlVal(basic, BASIC_LOW_VOLTAGE, &widened);
    EXPECT_EQ(single, 7.2f);
    EXPECT_EQ(widened, double(7.2f));  // 7.19999980926..., not 7.2
    EXPECT_LT(widened * 100, 720.0);

    UiTestEnterValue(gain, GAIN_ATTITUDE, 1.237);  // typed past the shown places
    GetCtrlVal(gain, GAIN_ATTITUDE, &single);
    EXPECT_EQ(single, 1.237f);
    EXPECT_EQ(UiTestShownText(gain, GAIN_ATTITUDE), "1.24");

    // limits coerce the value; a lower minimum than maximum keeps both apart
    SetCtrlVal(basic, BASIC_LANDING_VOLTAGE, 20.0);
    SetCtrlAttribute(basic, BASIC_LANDING_VOLTAGE, ATTR_MAX_VALUE, 8.7);
    SetCtrlAttribute(basic, BASIC_LANDING_VOLTAGE, ATTR_MIN_VALUE, 7.0);
    GetCtrlVal(basic, BASIC_LANDING_VOLTAGE, &widened);
    EXPECT_LE(widened, 8.7);
    EXPECT_GT(widened, 8.69);
    SetCtrlVal(basic, BASIC_LANDING_VOLTAGE, 1.0);
    GetCtrlVal(basic, BASIC_LANDING_VOLTAGE, &single);
    EXPECT_EQ(single, 7.0f);
}

TEST_F(UiTest, EnterOrLeavingANumericWithoutAnEditChangesNothing)
{
    // finer than shown: one typed by the operator, one written by the program
    UiTestShowTabPage(panel, CONFIG_TABS, GAIN_PAGE_INDEX);
    ASSERT_EQ(UiTestTypeText(gain, GAIN_ATTITUDE, "1.237"), 0);
    ASSERT_EQ(UiTestPressEnter(gain, GAIN_ATTITUDE), 0);
    SetCtrlVal(gain, GAIN_HEIGHT, 1.2345);
    EXPECT_EQ(UiTestShownText(gain, GAIN_ATTITUDE), "1.24");
    EXPECT_EQ(UiTestShownText(gain, GAIN_HEIGHT), "1.23");
    ASSERT_EQ(events.size(), 2u);  // value changed and commit of the typed entry
    events.clear();

    for (int control : {GAIN_ATTITUDE, GAIN_HEIGHT}) {
        UiTestPressEnter(gain, control);
        UiTestPressEnter(gain, control);
        EXPECT_EQ(UiTestLeaveField(gain, control), 0);
        UiTestTypeText(gain, control, "");  // focus in and out again, no key typed
        UiTestLeaveField(gain, control);
    }
    float attitude = 0, height = 0;
    GetCtrlVal(gain, GAIN_ATTITUDE, &attitude);
    GetCtrlVal(gain, GAIN_HEIGHT, &height);
    EXPECT_EQ(attitude, 1.237f);
    EXPECT_EQ(height, float(1.2345));
    EXPECT_TRUE(events.empty());

    // the shown text typed anew is the operator's entry, ended by leaving
    UiTestTypeText(gain, GAIN_ATTITUDE, "1.24");
    UiTestLeaveField(gain, GAIN_ATTITUDE);
    GetCtrlVal(gain, GAIN_ATTITUDE, &attitude);
    EXPECT_EQ(attitude, 1.24f);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].event, EVENT_VAL_CHANGED);
    EXPECT_EQ(events[1].event, EVENT_COMMIT);
}

// Every value a controller field can carry reaches its numeric as float(value),
// whether the program writes it or the operator types it; only values
// beyond the limits move.
TEST_F(UiTest, FieldExtremesAndInnerValuesHoldTheirSinglePrecisionValue)
{
    struct Case {
        int pageIndex, control;
        const char *typed;
        double value;
    } cases[] = {
        // hundredths, s16
        {GAIN_PAGE_INDEX, GAIN_ATTITUDE, "327.67", 327.67},
        {GAIN_PAGE_INDEX, GAIN_ATTITUDE, "-327.68", -327.68},
        {GAIN_PAGE_INDEX, GAIN_GIMBAL_PITCH, "-0.5", -0.5},
        {GAIN_PAGE_INDEX, GAIN_GPS, "1.23", 1.23},
        // tenths, s16
        {GAIN_PAGE_INDEX, GAIN_LEVEL_VELOCITY, "3276.7", 3276.7},
        {GAIN_PAGE_INDEX, GAIN_VERTICAL_VELOCITY, "-3276.8", -3276.8},
        {GAIN_PAGE_INDEX, GAIN_LEVEL_VELOCITY, "6.2", 6.2},
        // hundredths, u16
        {BASIC_PAGE_INDEX, BASIC_LOW_VOLTAGE, "655.35", 655.35},
        {BASIC_PAGE_INDEX, BASIC_LANDING_VOLTAGE, "0.01", 0.01},
        {BASIC_PAGE_INDEX, BASIC_LOW_VOLTAGE, "10.8", 10.8},
        // whole numbers, u8 and s16
        {BASIC_PAGE_INDEX, BASIC_BYTE_SETTING, "255", 255},
        {GAIN_PAGE_INDEX, GAIN_SETTING_A, "-32768", -32768},
        {GAIN_PAGE_INDEX, GAIN_SETTING_B, "32767", 32767},
    };
    for (const Case &c : cases) {
        int page = 0;
        GetPanelHandleFromTabPage(panel, CONFIG_TABS, c.pageIndex, &page);
        float held = 0;
        SetCtrlVal(page, c.control, 0.0);
        ASSERT_EQ(SetCtrlVal(page, c.control, c.value), 0);
        GetCtrlVal(page, c.control, &held);
        EXPECT_EQ(held, float(c.value)) << "program wrote " << c.typed;

        SetCtrlVal(page, c.control, 0.0);
        UiTestFlush();
        UiTestShowTabPage(panel, CONFIG_TABS, c.pageIndex);
        UiTestTypeText(page, c.control, c.typed);
        UiTestPressEnter(page, c.control);
        GetCtrlVal(page, c.control, &held);
        EXPECT_EQ(held, float(c.value)) << "operator typed " << c.typed;
    }

    // beyond the limits: the limit's own single-precision value
    for (auto [value, limit] : {std::pair{400.0, 327.67}, std::pair{-327.69, -327.68},
                                std::pair{1e9, 327.67}}) {
        float held = 0;
        SetCtrlVal(gain, GAIN_ATTITUDE, value);
        GetCtrlVal(gain, GAIN_ATTITUDE, &held);
        EXPECT_EQ(held, float(limit)) << value;
    }
    // a limit written afterwards keeps a value at it where it is
    SetCtrlVal(gain, GAIN_HEIGHT, 327.67);
    SetCtrlAttribute(gain, GAIN_HEIGHT, ATTR_MAX_VALUE, 327.67);
    float held = 0;
    GetCtrlVal(gain, GAIN_HEIGHT, &held);
    EXPECT_EQ(held, float(327.67));
}

TEST_F(UiTest, ValueKindsAreChecked)
{
    int i = 0;
    float f = 0;
    char text[8];
    EXPECT_EQ(GetCtrlVal(basic, BASIC_LOW_VOLTAGE, &i), UI_ERR_TYPE);
    EXPECT_EQ(GetCtrlVal(panel, CONNECT_SWITCH, &f), UI_ERR_TYPE);
    EXPECT_EQ(SetCtrlVal(monitor, MONITOR_CALIB_STATUS, 3), UI_ERR_TYPE);
    EXPECT_EQ(SetCtrlVal(basic, BASIC_BATTERY_TYPE, 9), UI_ERR_ARGUMENT);  // no such item
    EXPECT_EQ(SetCtrlVal(panel, BASIC_LOW_VOLTAGE, 1.0), UI_ERR_CONTROL);  // lies on a page
    EXPECT_EQ(SetCtrlVal(9999, LINK_LED, 1), UI_ERR_HANDLE);
    EXPECT_EQ(SetCtrlAttribute(panel, READ_BUTTON, ATTR_ENABLED, 1), UI_ERR_TYPE);
    // a long text is cut to the buffer, always terminated
    SetCtrlVal(monitor, MONITOR_CALIB_STATUS, "Compass...");
    EXPECT_EQ(GetCtrlVal(monitor, MONITOR_CALIB_STATUS, text, sizeof text), 0);
    EXPECT_STREQ(text, "Compass");
}

TEST_F(UiTest, DisplaysShowTheirValuesAtTheirPrecision)
{
    int sensor = 0;
    GetPanelHandleFromTabPage(panel, SENSOR_TABS, SENSOR_PAGE_INDEX, &sensor);
    SetCtrlVal(sensor, SENSOR_GPS_COORD_1, -123.456789);
    SetCtrlVal(sensor, SENSOR_VALUE_14, 6553.5);
    SetCtrlVal(sensor, SENSOR_GPS_TIME, 123456789);
    SetCtrlVal(monitor, MONITOR_CALIB_STATUS, "行程校准...");
    EXPECT_EQ(UiTestShownText(sensor, SENSOR_GPS_COORD_1), "-123.4567890");
    EXPECT_EQ(UiTestShownText(sensor, SENSOR_VALUE_14), "6553.5");
    EXPECT_EQ(UiTestShownText(sensor, SENSOR_GPS_TIME), "123456789");
    EXPECT_EQ(UiTestShownText(monitor, MONITOR_CALIB_STATUS), "行程校准...");
    double coordinate = 0;
    GetCtrlVal(sensor, SENSOR_GPS_COORD_1, &coordinate);
    EXPECT_EQ(coordinate, -123.456789);  // a double, not rounded to single
}

TEST_F(UiTest, AttributesReachTheControlAndItsLabel)
{
    SetCtrlAttribute(monitor, MONITOR_CALIB_COUNTDOWN, ATTR_VISIBLE, 1);
    SetCtrlAttribute(monitor, MONITOR_CALIB_COUNTDOWN, ATTR_LABEL_TEXT, "-->Push Throttle In Midpoint");
    EXPECT_TRUE(UiTestControlShown(monitor, MONITOR_CALIB_COUNTDOWN));
    char label[64];
    GetCtrlAttribute(monitor, MONITOR_CALIB_COUNTDOWN, ATTR_LABEL_TEXT, label, sizeof label);
    EXPECT_STREQ(label, "-->Push Throttle In Midpoint");
    // a tool tip is the widget's own, offered with the window's texts
    EXPECT_EQ(SetCtrlAttribute(panel, LINK_STATS, ATTR_TOOLTIP_TEXT, "未显示的重复消息：3"), 0);
    GetCtrlAttribute(panel, LINK_STATS, ATTR_TOOLTIP_TEXT, label, sizeof label);
    EXPECT_STREQ(label, "未显示的重复消息：3");
    std::vector<std::string> texts = UiTestPanelTexts(panel);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "未显示的重复消息：3"), 1);
    EXPECT_EQ(SetCtrlAttribute(panel, LINK_STATS, ATTR_TOOLTIP_TEXT, ""), 0);
    texts = UiTestPanelTexts(panel);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "未显示的重复消息：3"), 0);
    // a mark keeps its tool tip over the control's own, which comes back after it
    SetCtrlAttribute(panel, LINK_STATS, ATTR_MARK_TEXT, "marked");
    SetCtrlAttribute(panel, LINK_STATS, ATTR_TOOLTIP_TEXT, "own");
    texts = UiTestPanelTexts(panel);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "own"), 0);
    GetCtrlAttribute(panel, LINK_STATS, ATTR_TOOLTIP_TEXT, label, sizeof label);
    EXPECT_STREQ(label, "own");
    SetCtrlAttribute(panel, LINK_STATS, ATTR_MARK_TEXT, "");
    texts = UiTestPanelTexts(panel);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "own"), 1);

    SetCtrlAttribute(monitor, MONITOR_CALIB_COMPASS, ATTR_DIMMED, 1);
    EXPECT_EQ(UiTestClick(monitor, MONITOR_CALIB_COMPASS), -1);  // a dimmed button takes no click
    EXPECT_TRUE(events.empty());
    SetCtrlAttribute(panel, CONFIG_TABS, ATTR_VISIBLE, 0);
    SetCtrlAttribute(panel, SENSOR_TABS, ATTR_VISIBLE, 1);
    EXPECT_FALSE(UiTestControlShown(panel, CONFIG_TABS));
    EXPECT_TRUE(UiTestControlShown(panel, SENSOR_TABS));
    int index = -1;
    UiTestShowTabPage(panel, CONFIG_TABS, GAIN_PAGE_INDEX);
    GetActiveTabPage(panel, CONFIG_TABS, &index);
    EXPECT_EQ(index, GAIN_PAGE_INDEX);
}

// A page tab's mark follows the tab's own text, takes the place of the mark
// before it rather than adding to it, and only a page's tab can wear one.
TEST_F(UiTest, APageTabWearsOneMarkAtATime)
{
    auto tab = [this] { return UiTestTabOf(panel, CONFIG_TABS, GAIN_PAGE_INDEX); };
    EXPECT_EQ(SetTabPageMark(gain, " (2)", "two"), 0);
    EXPECT_EQ(SetTabPageMark(gain, " (3)", "three"), 0);
    EXPECT_EQ(tab().text, "Gains (3)");
    EXPECT_EQ(tab().description, "three");
    EXPECT_EQ(SetTabPageMark(gain, "", ""), 0);
    EXPECT_EQ(tab().text, "Gains");
    EXPECT_EQ(tab().description, "");
    EXPECT_EQ(SetTabPageMark(panel, " (1)", "one"), UI_ERR_HANDLE);  // a window, no page
    EXPECT_EQ(SetTabPageMark(0, " (1)", "one"), UI_ERR_HANDLE);
    EXPECT_EQ(SetTabPageMark(gain, nullptr, ""), UI_ERR_ARGUMENT);
    EXPECT_EQ(tab().text, "Gains");
}

TEST_F(UiTest, TimersTickOnlyWhileEnabled)
{
    const unsigned long actions = OperatorActionCount();
    EXPECT_EQ(UiTestTick(panel, SEND_TIMER), 0);  // disabled as loaded
    SetCtrlAttribute(panel, SEND_TIMER, ATTR_ENABLED, 1);
    // the real timer runs: ticks reach the callback within its interval
    EXPECT_TRUE(UiTestRunUntil([] { return events.size() >= 3; }, 2000));
    SetCtrlAttribute(panel, SEND_TIMER, ATTR_ENABLED, 0);
    for (const Event &e : events) {
        EXPECT_EQ(e.control, SEND_TIMER);
        EXPECT_EQ(e.event, EVENT_TIMER_TICK);
    }
    events.clear();
    UiTestRunUntil([] { return false; }, 250);  // more than two intervals
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(OperatorActionCount(), actions);  // ticks are no operator's action
}

// A callback that shows a pop-up; while it is open the other timer fires.
int ticksInsidePopup = -1;
int ShowPopupAndTick(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    UiTestWhilePopupOpen([panel] { ticksInsidePopup = UiTestTick(panel, RECEIVE_TIMER); });
    MessagePopup("Message", "Write Successful！");
    UiTestWhilePopupOpen({});
    return 0;
}

TEST_F(UiTest, TickDuringAnotherCallbackOrItsPopupIsDropped)
{
    Load(RecordingTable("SendTimer", ShowPopupAndTick));
    SetCtrlAttribute(panel, SEND_TIMER, ATTR_ENABLED, 1);
    SetCtrlAttribute(panel, RECEIVE_TIMER, ATTR_ENABLED, 1);
    events.clear();
    ticksInsidePopup = -1;
    EXPECT_EQ(UiTestTick(panel, SEND_TIMER), 1);
    EXPECT_EQ(ticksInsidePopup, 0);   // dropped while the pop-up was open
    EXPECT_TRUE(events.empty());      // neither queued nor run afterwards
    ASSERT_EQ(UiTestPopups().size(), 1u);
    EXPECT_EQ(UiTestPopups()[0].title, "Message");
    EXPECT_EQ(UiTestPopups()[0].text, "Write Successful！");
    EXPECT_EQ(UiTestTick(panel, RECEIVE_TIMER), 1);  // free again afterwards
    EXPECT_EQ(events.size(), 1u);
    SetCtrlAttribute(panel, SEND_TIMER, ATTR_ENABLED, 0);
    SetCtrlAttribute(panel, RECEIVE_TIMER, ATTR_ENABLED, 0);
}

TEST_F(UiTest, FileDialogIsAnsweredThroughTheSeam)
{
    char path[MAX_PATHNAME_LEN];
    UiTestAnswerNextFileDialog("/tmp/settings/Config.cfg");
    UiTestAnswerNextFileDialog("", true);
    const int chosen = FileSelectPopup("/tmp", "Config.cfg", "Config.cfg", "请输入数据文件名",
                                       VAL_SAVE_BUTTON, 0, 0, 1, 1, path);
    EXPECT_GT(chosen, 0);
    EXPECT_STREQ(path, "/tmp/settings/Config.cfg");
    EXPECT_EQ(FileSelectPopup("/tmp", "*.cfg", "*.cfg", "请输入数据文件名", VAL_OK_BUTTON, 0, 0, 1,
                              1, path),
              0);
    ASSERT_EQ(UiTestFileDialogs().size(), 2u);
    const UiTestFileDialog &load = UiTestFileDialogs()[1];
    EXPECT_EQ(load.fileSpec, "*.cfg");
    EXPECT_EQ(load.filter, "*.cfg");
    EXPECT_EQ(load.title, "请输入数据文件名");
    EXPECT_EQ(load.allowCancel, 1);
    // a path too long for the caller's buffer is a failure, not an overflow
    UiTestAnswerNextFileDialog("/" + std::string(MAX_PATHNAME_LEN, 'x'));
    EXPECT_LT(FileSelectPopup("/tmp", "", "", "", VAL_OK_BUTTON, 0, 0, 1, 1, path), 0);
}

// The history window's form with a recording callback on each of its
// controls: a table, rings whose items the program sets, buttons.
class TableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartRuntime();
        for (const char *name : {"CloseHistoryWindow", "HistoryTimer", "HistoryPageChosen",
                                 "HistoryFilterChosen",
                                 "HistoryChoose", "HistoryLoadIntoPages", "HistorySaveAsFile",
                                 "HistorySaveAsText", "HistoryLoadText", "HistoryLabel",
                                 "HistoryDelete", "HistoryNameAircraft"})
            table.push_back({name, Record});
        SetCallbackTable(table.data(), int(table.size()));
        panel = LoadPanel(0, "ue.u", RESOURCE_HISTORY);
        ASSERT_GT(panel, 0);
        GetPanelHandleFromTabPage(panel, HISTORY_TABS, HISTORY_ENTRIES_PAGE_INDEX, &page);
        DisplayPanel(panel);
        const char *titles[] = {"Time", "Kind"};
        ASSERT_EQ(SetTableColumns(page, HISTORY_LIST, 2, titles), 0);
        const char *cells[] = {"10:00", "Read", "10:01", nullptr, "10:02", "Write"};
        ASSERT_EQ(SetTableRows(page, HISTORY_LIST, 3, cells), 0);
        events.clear();
    }
    void TearDown() override
    {
        DiscardPanel(panel);
        SetCallbackTable(CallbackTable, CallbackTableSize);
    }
    std::vector<int> Chosen(int size = 8)
    {
        std::vector<int> rows(size_t(size), -1);
        int count = -1;
        EXPECT_EQ(GetTableSelection(page, HISTORY_LIST, rows.data(), size, &count), 0);
        rows.resize(size_t(std::min(count, size)));
        rows.push_back(count);  // the count last
        return rows;
    }
    std::vector<CallbackEntry> table;
    int panel = 0, page = 0;
};

TEST_F(TableTest, ShowsItsRowsAndTellsOnlyTheOperatorsChoice)
{
    EXPECT_EQ(UiTestTableColumns(page, HISTORY_LIST), (std::vector<std::string>{"Time", "Kind"}));
    EXPECT_EQ(UiTestTableRows(page, HISTORY_LIST),
              (std::vector<std::vector<std::string>>{{"10:00", "Read"}, {"10:01", ""}, {"10:02", "Write"}}));
    int rows = 0;
    EXPECT_EQ(GetTableRowCount(page, HISTORY_LIST, &rows), 0);
    EXPECT_EQ(rows, 3);

    const int chosen[] = {2, 0};
    EXPECT_EQ(SetTableSelection(page, HISTORY_LIST, chosen, 2), 0);
    EXPECT_EQ(Chosen(), (std::vector<int>{0, 2, 2}));
    EXPECT_EQ(Chosen(1), (std::vector<int>{0, 2}));  // one row asked for, two chosen
    const int beyond[] = {1, 3};
    EXPECT_EQ(SetTableSelection(page, HISTORY_LIST, beyond, 2), UI_ERR_ARGUMENT);
    EXPECT_EQ(Chosen(), (std::vector<int>{0, 2, 2}));  // as it was
    EXPECT_TRUE(events.empty());

    // A click, then a click with Ctrl: each change of the choice is one
    // value change and its commit.
    ASSERT_EQ(UiTestChooseTableRows(page, HISTORY_LIST, {1, 2}), 0);
    EXPECT_EQ(Chosen(), (std::vector<int>{1, 2, 2}));
    std::vector<int> seen;
    for (const Event &e : events) {
        EXPECT_EQ(e.control, HISTORY_LIST);
        seen.push_back(e.event);
    }
    EXPECT_EQ(seen, (std::vector<int>{EVENT_VAL_CHANGED, EVENT_COMMIT, EVENT_VAL_CHANGED, EVENT_COMMIT}));

    // Marks: a cell's tool tip and accessible description; new rows take
    // the marks and the choice away, silently.
    EXPECT_EQ(SetTableCellMark(page, HISTORY_LIST, 1, 1, "Controller: 4"), 0);
    EXPECT_EQ(UiTestTableMark(page, HISTORY_LIST, 1, 1), "Controller: 4");
    EXPECT_EQ(UiTestAccessibleCell(page, HISTORY_LIST, 1, 1).description, "Controller: 4");
    EXPECT_EQ(UiTestTableMark(page, HISTORY_LIST, 1, 0), "");
    EXPECT_EQ(SetTableCellMark(page, HISTORY_LIST, 3, 0, "x"), UI_ERR_ARGUMENT);
    EXPECT_EQ(SetTableCellMark(page, HISTORY_LIST, 0, 2, "x"), UI_ERR_ARGUMENT);
    events.clear();
    const char *cells[] = {"11:00", "Verify", "11:01", "Read"};
    ASSERT_EQ(SetTableRows(page, HISTORY_LIST, 2, cells), 0);
    EXPECT_EQ(UiTestTableMark(page, HISTORY_LIST, 1, 1), "");
    EXPECT_EQ(Chosen(), (std::vector<int>{0}));
    EXPECT_TRUE(events.empty());

    // A row far below the view is scrolled to and clicked there.
    std::vector<std::string> many;
    for (int k = 0; k < 600; ++k)
        many.push_back(std::to_string(k));
    std::vector<const char *> texts;
    for (const std::string &text : many)
        texts.push_back(text.c_str());
    ASSERT_EQ(SetTableRows(page, HISTORY_LIST, 300, texts.data()), 0);
    ASSERT_EQ(UiTestChooseTableRows(page, HISTORY_LIST, {299, 150}), 0);
    EXPECT_EQ(Chosen(), (std::vector<int>{150, 299, 2}));

    // Only a table takes table operations.
    EXPECT_EQ(SetTableRows(page, HISTORY_LOAD_BUTTON, 0, nullptr), UI_ERR_TYPE);
    EXPECT_EQ(SetTableColumns(page, HISTORY_LIST, 0, nullptr), UI_ERR_ARGUMENT);
    EXPECT_EQ(SetTableRows(page, HISTORY_LIST, 2, nullptr), UI_ERR_ARGUMENT);
}

TEST_F(TableTest, RingItemsSetByTheProgramCarryTheirValues)
{
    EXPECT_TRUE(UiTestRingItems(page, HISTORY_KIND_FILTER).empty());
    ASSERT_EQ(InsertListItem(page, HISTORY_KIND_FILTER, -1, "All kinds", -1), 0);
    ASSERT_EQ(InsertListItem(page, HISTORY_KIND_FILTER, -1, "Write", 2), 0);
    ASSERT_EQ(InsertListItem(page, HISTORY_KIND_FILTER, 1, "Read", 0), 0);
    EXPECT_EQ(InsertListItem(page, HISTORY_KIND_FILTER, 5, "Verify", 1), UI_ERR_ARGUMENT);
    EXPECT_EQ(UiTestRingItems(page, HISTORY_KIND_FILTER),
              (std::vector<std::string>{"All kinds", "Read", "Write"}));
    EXPECT_EQ(ControlInt(page, HISTORY_KIND_FILTER), -1);  // the first item
    EXPECT_EQ(SetCtrlVal(page, HISTORY_KIND_FILTER, 2), 0);
    EXPECT_EQ(UiTestShownText(page, HISTORY_KIND_FILTER), "Write");
    EXPECT_EQ(SetCtrlVal(page, HISTORY_KIND_FILTER, 1), UI_ERR_ARGUMENT);
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(UiTestChooseItem(page, HISTORY_KIND_FILTER, 1), 0);
    EXPECT_EQ(ControlInt(page, HISTORY_KIND_FILTER), 0);
    EXPECT_EQ(events.size(), 2u);
    EXPECT_EQ(ClearListCtrl(page, HISTORY_KIND_FILTER), 0);
    EXPECT_TRUE(UiTestRingItems(page, HISTORY_KIND_FILTER).empty());
    EXPECT_EQ(ControlInt(page, HISTORY_KIND_FILTER), 0);
    EXPECT_EQ(ClearListCtrl(page, HISTORY_LIST), UI_ERR_TYPE);
}

TEST_F(TableTest, APromptIsAnsweredThroughTheSeamAndTheWindowSaysWhetherItIsShown)
{
    char text[8] = "old";
    UiTestClearPopups();
    UiTestAnswerNextPrompt("new");
    UiTestAnswerNextPrompt("ignored", true);
    EXPECT_EQ(PromptPopup("Label", "Label of this entry:", text, sizeof text), 1);
    EXPECT_STREQ(text, "new");
    EXPECT_EQ(PromptPopup("Label", "Again:", text, sizeof text), 0);
    EXPECT_STREQ(text, "new");  // a cancel leaves it
    EXPECT_EQ(PromptPopup("Label", "Unanswered:", text, sizeof text), 0);
    ASSERT_EQ(UiTestPrompts().size(), 3u);
    EXPECT_EQ(UiTestPrompts()[1].proposed, "new");
    EXPECT_EQ(UiTestPopups()[2].text, "Unanswered:");
    // The answer ends within the room, at a whole character.
    UiTestAnswerNextPrompt("abcd\xC3\xA9" "f");  // "abcdéf": é is two bytes
    char small[6] = "";
    EXPECT_EQ(PromptPopup("Label", "", small, sizeof small), 1);
    EXPECT_STREQ(small, "abcd");
    EXPECT_EQ(PromptPopup("Label", "", nullptr, 4), UI_ERR_ARGUMENT);
    EXPECT_EQ(PromptPopup("Label", "", text, 0), UI_ERR_ARGUMENT);

    int shown = -1;
    EXPECT_EQ(GetPanelAttribute(panel, ATTR_VISIBLE, &shown), 0);
    EXPECT_EQ(shown, 1);
    HidePanel(panel);
    EXPECT_EQ(GetPanelAttribute(panel, ATTR_VISIBLE, &shown), 0);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(GetPanelAttribute(page, ATTR_VISIBLE, &shown), UI_ERR_HANDLE);  // a page is no window
    EXPECT_EQ(GetPanelAttribute(panel, ATTR_DIMMED, &shown), UI_ERR_TYPE);
}

// Resource files: each way a load fails, on a copy of the English file.
class ResourceFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartRuntime();
        dir = ScratchDir("resource");
        ASSERT_TRUE(ReadResourceFile(std::string(std::getenv("ROTORDESK_UI_DIR")) + "/ue.u", &good));
    }
    // Writes the English file with `edit` applied to panel `n`'s form.
    std::string Variant(const std::string &name, int n, const std::string &from,
                        const std::string &to)
    {
        std::vector<std::pair<std::string, std::string>> entries(good.entries.begin(),
                                                                 good.entries.end());
        for (auto &[entryName, data] : entries)
            if (entryName == "panel" + std::to_string(n) + ".ui") {
                const size_t at = data.find(from);
                EXPECT_NE(at, std::string::npos) << from;
                if (at != std::string::npos)
                    data.replace(at, from.size(), to);
            }
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(WriteResourceFile(path, entries));
        return path;
    }
    std::string dir;
    ResourceFile good;
};

// The entries' checksum is the CRC-32 zlib computes, so the files can be
// checked with common tools.
TEST(ResourceChecksum, IsZlibsCrc32)
{
    const std::pair<std::string, uint32_t> cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {std::string("\0\xff\x80", 3), 0x81DDA740u},
    };
    for (const auto &[text, crc] : cases)
        EXPECT_EQ(Crc32(reinterpret_cast<const uint8_t *>(text.data()), text.size()), crc)
            << text.size() << " bytes";
}

TEST_F(ResourceFileTest, LoadFailsForEachKindOfFault)
{
    const std::string damaged = Variant("damaged.u", 5, "AIRFRAME", "AIRFRAME");
    std::vector<uint8_t> bytes = ReadBytes(damaged);
    const std::string inPanel5 = "AIRFRAME_CLOSE_4";
    auto at = std::search(bytes.begin(), bytes.end(), inPanel5.begin(), inPanel5.end());
    ASSERT_NE(at, bytes.end());
    *at ^= 0x40;  // one flipped bit breaks that form's CRC
    WriteBytes(damaged, bytes);
    std::vector<uint8_t> cut = ReadBytes(dir + "/damaged.u");
    cut.resize(cut.size() - 100);
    WriteBytes(dir + "/short.u", cut);

    WriteBytes(dir + "/text.u", std::vector<uint8_t>(100, 'x'));
    std::filesystem::create_directories(dir + "/folder.u");
    const FifoGuard fifo(dir + "/fifo.u");

    // Each failure names the file and what is wrong with it.
    struct Case {
        std::string file;
        int resource;
        int expected;
        std::string problem;  // what follows "<file>: "
    } cases[] = {
        {dir + "/missing.u", 1, UI_ERR_FILE, "missing"},
        {damaged, 5, UI_ERR_FILE, "damaged (entry panel5.ui fails its checksum)"},
        {dir + "/short.u", 1, UI_ERR_FILE, "cut short (entry 11 of 11 incomplete)"},
        {dir + "/text.u", 1, UI_ERR_FILE, "not a resource file"},
        {dir + "/folder.u", 1, UI_ERR_FILE, "not a regular file"},
        {dir + "/fifo.u", 1, UI_ERR_FILE, "not a regular file"},
        {"/dev/zero", 1, UI_ERR_FILE, "not a regular file"},
        {Variant("fine.u", 1, "MainPanel", "MainPanel"), 11, UI_ERR_RESOURCE, "has no panel 11"},
        {Variant("nocontrol.u", 1, "\"EXIT_BUTTON\"", "\"EXIT_BUTTON_GONE\""), 1,
         UI_ERR_CONTROL_MISSING, "panel 1: control EXIT_BUTTON is missing"},
        {Variant("misplaced.u", 3, "\"AIRFRAME_CLOSE_2\"", "\"AIRFRAME_CLOSE_9\""), 3,
         UI_ERR_CONTROL_MISSING, "panel 3: control AIRFRAME_CLOSE_2 is missing"},
        {Variant("ringfornumeric.u", 1, "class=\"QDoubleSpinBox\" name=\"GAIN_ATTITUDE\"",
                 "class=\"QComboBox\" name=\"GAIN_ATTITUDE\""), 1, UI_ERR_CONTROL_MISSING,
         "panel 1: control GAIN_ATTITUDE is of another kind"},
        {Variant("ledfordisplay.u", 1, "class=\"QLabel\" name=\"LINK_STATS\"",
                 "class=\"Led\" name=\"LINK_STATS\""), 1, UI_ERR_CONTROL_MISSING,
         "panel 1: control LINK_STATS is of another kind"},
        {Variant("nocallback.u", 1, ">ExitSystem<", ">ExitProgram<"), 1, UI_ERR_CALLBACK,
         "panel 1: unknown callback ExitProgram"},
        {Variant("brokenform.u", 2, "<widget", "<wid get"), 2, UI_ERR_FORM,
         "panel 2: the form cannot be built"},
        // a page the form loader cannot read, though it is built only later
        {Variant("unreadablepage.u", 1, "name=\"basicLayout\">", "name=\"basicLayout\"><bogus/>"), 1,
         UI_ERR_FORM, "panel 1: the form cannot be built"},
        // a layout of a class the form loader lacks: it leaves out, with a
        // warning only, the close button the layout holds
        {Variant("unknownlayout.u", 3, "class=\"QHBoxLayout\" name=\"closeLayout\"",
                 "class=\"QHBoxLayouQPaintDevict\" name=\"closeLayout\""), 3,
         UI_ERR_CONTROL_MISSING, "panel 3: control AIRFRAME_CLOSE_2 cannot be built"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LoadPanel(0, c.file.c_str(), c.resource), c.expected) << c.file;
        EXPECT_EQ(std::string(LoadPanelFailure()), c.file + ": " + c.problem);
    }
    // an intact copy loads, and so do the intact panels of the damaged one
    for (auto [file, resource] : {std::pair{dir + "/fine.u", 1}, std::pair{damaged, 4}}) {
        const int panel = LoadPanel(0, file.c_str(), resource);
        EXPECT_GT(panel, 0) << file << " " << resource;
        DiscardPanel(panel);
    }
}

// The Chinese catalog is read as untrusted input: a damaged one whose CRC
// still holds is refused like a damaged entry, and never followed where its
// offsets point (Qt's own reader crashed on the first case).
TEST_F(ResourceFileTest, DamagedCatalogIsRefusedAndAnIntactOneNeedsNoHashTable)
{
    ResourceFile chinese;
    ASSERT_TRUE(ReadResourceFile(std::string(std::getenv("ROTORDESK_UI_DIR")) + "/uc.u", &chinese));
    const std::string catalog = chinese.entries.at("catalog.qm");
    // The sections behind the 16-byte magic: tag, big-endian length, data.
    struct Section {
        uint8_t tag;
        std::string data;
    };
    std::vector<Section> sections;
    for (size_t at = 16; at + 5 <= catalog.size();) {
        const uint32_t length = uint32_t(uint8_t(catalog[at + 1])) << 24 |
                                uint32_t(uint8_t(catalog[at + 2])) << 16 |
                                uint32_t(uint8_t(catalog[at + 3])) << 8 | uint8_t(catalog[at + 4]);
        sections.push_back({uint8_t(catalog[at]), catalog.substr(at + 5, length)});
        at += 5 + length;
    }
    auto join = [&](const std::vector<Section> &parts, const std::string &tail = "") {
        std::string qm = catalog.substr(0, 16);
        for (const Section &part : parts) {
            qm += char(part.tag);
            for (int shift = 24; shift >= 0; shift -= 8)
                qm += char(part.data.size() >> shift);
            qm += part.data;
        }
        return qm + tail;
    };
    auto write = [&](const std::string &name, const std::string &qm) {
        std::vector<std::pair<std::string, std::string>> entries(chinese.entries.begin(),
                                                                 chinese.entries.end());
        for (auto &[entryName, data] : entries)
            if (entryName == "catalog.qm")
                data = qm;
        const std::string path = dir + "/" + name;
        EXPECT_TRUE(WriteResourceFile(path, entries));
        return path;
    };
    std::vector<Section> shifted = sections, unknown = sections, noHashes;
    for (Section &part : shifted)
        if (part.tag == 0x69)  // messages: one stray source-text tag ahead, length kept
            part.data = "\x06" + part.data.substr(0, part.data.size() - 1);
    unknown.push_back({0x55, "?"});
    for (const Section &part : sections)
        if (part.tag != 0x42)
            noHashes.push_back(part);

    const struct {
        const char *name;
        std::string qm;
    } damaged[] = {
        {"shifted-messages.u", join(shifted)},
        {"section-past-end.u", join(sections, std::string("\x00\x7f\xff\xff\xff", 5))},
        {"unknown-section.u", join(unknown)},
        {"no-magic.u", "not a catalog"},
    };
    for (const auto &c : damaged)
        for (int resource : {1, 2})
            EXPECT_EQ(LoadPanel(0, write(c.name, c.qm).c_str(), resource), UI_ERR_FILE) << c.name;

    const int reference = LoadPanel(0, "uc.u", 1);
    const int unhashed = LoadPanel(0, write("no-hashes.u", join(noHashes)).c_str(), 1);
    ASSERT_GT(reference, 0);
    ASSERT_GT(unhashed, 0);
    EXPECT_EQ(UiTestPanelTexts(unhashed), UiTestPanelTexts(reference));
    DiscardPanel(reference);
    DiscardPanel(unhashed);
}

TEST_F(ResourceFileTest, EachFileStartsItsLanguageSelectorOnItsLanguage)
{
    for (auto [file, value, text] : {std::tuple{"uc.u", 1, "中文"}, std::tuple{"ue.u", 2, "English"}}) {
        const int panel = LoadPanel(0, file, RESOURCE_MAIN);
        ASSERT_GT(panel, 0);
        int language = 0;
        GetCtrlVal(panel, LANGUAGE_SELECT, &language);
        EXPECT_EQ(language, value) << file;
        EXPECT_EQ(UiTestShownText(panel, LANGUAGE_SELECT), text);
        DiscardPanel(panel);
    }
}

// A callback that discards the panel of the control that raised it, as a
// language switch replaces the panels.
int discardedPanel = 0;
int DiscardOwnPanel(int panel, int, int event, void *, int, int)
{
    events.push_back({panel, LANGUAGE_SELECT, event});
    if (event == EVENT_VAL_CHANGED)
        DiscardPanel(discardedPanel);
    return 0;
}

TEST_F(UiTest, CallbackMayDiscardThePanelOfItsOwnControl)
{
    Load(RecordingTable("Language", DiscardOwnPanel));
    discardedPanel = panel;
    UiTestChooseItem(panel, LANGUAGE_SELECT, 0);
    // the change event ran; the commit that would follow has no control left
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, EVENT_VAL_CHANGED);
    EXPECT_EQ(SetCtrlVal(panel, LINK_LED, 1), UI_ERR_HANDLE);
    UiTestRunFor(10);  // the widgets go once the callback has returned
    panel = LoadPanel(0, "ue.u", RESOURCE_MAIN);  // for TearDown
}

TEST_F(ResourceFileTest, ChinesePanelsLeaveNoEnglishTextUntranslated)
{
    // Texts that are the same in both languages on purpose.
    const std::set<std::string> shared = {"rotordesk", "English", "中文", "语言 / Language", " V", " s",
                                          "GPS", "USB", "1", "18"};
    for (int resource = 1; resource <= RESOURCE_COUNT; ++resource) {
        const int english = LoadPanel(0, "ue.u", resource);
        const int chinese = LoadPanel(0, "uc.u", resource);
        ASSERT_GT(english, 0);
        ASSERT_GT(chinese, 0);
        const std::vector<std::string> source = UiTestPanelTexts(english);
        const std::vector<std::string> translated = UiTestPanelTexts(chinese);
        ASSERT_EQ(source.size(), translated.size()) << "panel " << resource;
        for (size_t i = 0; i < source.size(); ++i) {
            const bool hasWord = std::any_of(source[i].begin(), source[i].end(),
                                             [](char ch) { return std::isalpha(uint8_t(ch)); });
            if (hasWord && shared.count(source[i]) == 0) {
                EXPECT_NE(source[i], translated[i]) << "panel " << resource << ": untranslated";
            }
        }
        DiscardPanel(english);
        DiscardPanel(chinese);
    }
}

// The resource files hold the forms without the indentation between their
// elements, and with every text of the form as it was written.
TEST_F(ResourceFileTest, PackedFormsKeepEveryTextWithoutTheIndentation)
{
    const std::vector<uint8_t> sourceBytes = ReadBytes(ROTORDESK_MAIN_FORM_SOURCE);
    const std::string source(sourceBytes.begin(), sourceBytes.end());
    const std::string &packed = good.entries.at("panel1.ui");
    auto texts = [](const std::string &form) {
        std::vector<std::string> found;
        const std::regex text(R"(<(string|cstring)( [^>]*)?>([^<]*)</\1>)");
        for (auto it = std::sregex_iterator(form.begin(), form.end(), text); it != std::sregex_iterator(); ++it)
            found.push_back((*it)[3]);
        return found;
    };
    const std::vector<std::string> written = texts(source);
    EXPECT_GT(written.size(), 500u);
    EXPECT_EQ(texts(packed), written);
    EXPECT_NE(source.find(">\n  "), std::string::npos);
    EXPECT_EQ(packed.find(">\n"), packed.size() - 2);  // the file's last line end only
}

// Controls that show no text of their own name themselves to assistive
// technology, in both languages (the Chinese names are checked for
// translation with the panels' other texts above).
TEST_F(ResourceFileTest, ControlsWithoutTextOfTheirOwnHaveAnAccessibleName)
{
    const std::set<int> withoutText = {KIND_LED, KIND_INT_DISPLAY, KIND_REAL_DISPLAY,
                                       KIND_TEXT_DISPLAY, KIND_NUMERIC, KIND_RING,
                                       KIND_AIRFRAME, KIND_SWITCH};
    for (const char *file : {"ue.u", "uc.u"}) {
        int named = 0;
        for (int resource = 1; resource <= RESOURCE_COUNT; ++resource) {
            const int panel = LoadPanel(0, file, resource);
            ASSERT_GT(panel, 0);
            for (int i = 0; i < ControlTableSize; ++i) {
                const ControlEntry &entry = ControlTable[i];
                if (entry.resource != resource || withoutText.count(entry.kind) == 0)
                    continue;
                int owner = panel;
                if (entry.place == PLACE_PAGE)
                    GetPanelHandleFromTabPage(panel, entry.tab, entry.page, &owner);
                std::string name = UiTestAccessibleName(owner, entry.id);
                if (entry.kind == KIND_SWITCH && name.empty())
                    name = UiTestShownText(owner, entry.id);  // the switch's own text
                EXPECT_FALSE(name.empty()) << file << ": " << entry.name;
                ++named;
            }
            DiscardPanel(panel);
        }
        EXPECT_GT(named, 100) << file;  // the table's displays, numerics, LEDs and diagrams
    }
}

TEST(FileFunctions, OpenModesCreateAndTruncateOnlyAsAsked)
{
    const std::string dir = ScratchDir("files");
    const std::string path = dir + "/record.bin";
    EXPECT_LT(CVI_OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_BINARY), 0);
    EXPECT_FALSE(FileExists(path));  // reading never creates

    int file = CVI_OpenFile(path.c_str(), VAL_READ_WRITE, VAL_OPEN_AS_IS, VAL_BINARY);
    ASSERT_GE(file, 0);  // writing as is creates a missing file
    EXPECT_EQ(CVI_WriteFile(file, "abcdefghij", 10), 10);
    CVI_CloseFile(file);

    file = CVI_OpenFile(path.c_str(), VAL_READ_WRITE, VAL_OPEN_AS_IS, VAL_BINARY);
    EXPECT_EQ(CVI_WriteFile(file, "XY", 2), 2);  // as is: no truncation, from byte 0
    CVI_CloseFile(file);
    const std::vector<uint8_t> asIs = ReadBytes(path);
    EXPECT_EQ(std::string(asIs.begin(), asIs.end()), "XYcdefghij");

    char buffer[32] = {};
    file = CVI_OpenFile(path.c_str(), VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    EXPECT_EQ(CVI_ReadFile(file, buffer, sizeof buffer), 10);  // stops at the end
    CVI_CloseFile(file);

    file = CVI_OpenFile(path.c_str(), VAL_WRITE_ONLY, VAL_TRUNCATE, VAL_BINARY);
    CVI_CloseFile(file);
    EXPECT_TRUE(ReadBytes(path).empty());
    EXPECT_EQ(CVI_CloseFile(-1), -1);

    // an open tells whether it created the file
    int created = -1;
    file = CVI_OpenFile(path.c_str(), VAL_READ_WRITE, VAL_OPEN_AS_IS, VAL_BINARY, &created);
    EXPECT_EQ(created, 0);
    CVI_CloseFile(file);
    file = CVI_OpenFile((dir + "/new.bin").c_str(), VAL_WRITE_ONLY, VAL_APPEND, VAL_BINARY, &created);
    EXPECT_EQ(created, 1);
    CVI_CloseFile(file);

    // only regular files open, in every access, and nothing waits on a FIFO
    const FifoGuard fifo(dir + "/fifo");
    for (const std::string &other : {dir + "/fifo", dir, std::string("/dev/null")})
        for (int access : {VAL_READ_ONLY, VAL_READ_WRITE, VAL_WRITE_ONLY}) {
            EXPECT_EQ(CVI_OpenFile(other.c_str(), access, VAL_OPEN_AS_IS, VAL_BINARY, &created), -1)
                << other << " access " << access;
            EXPECT_EQ(created, 0);
        }
}

}  // namespace
