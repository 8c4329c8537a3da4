// Switching the interface language with LANGUAGE_SELECT, against the
// simulated controller.
#include "app/callbacks.h"
#include "app/shell.h"
#include "calib/calibration.h"
#include "files/para.h"
#include "link/connect.h"
#include "link/frame.h"
#include "link/scheduler.h"
#include "params/config.h"
#include "sim/sim.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/resource.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Ring index of each language in LANGUAGE_SELECT (values 1 and 2).
int LanguageIndex(uint8_t language)
{
    // English sits at index 1 and everything else maps to 0. The index is one below the control's
    // value, so English is chosen by index 1 but read back as value 2.
    return language == LANGUAGE_ENGLISH ? 1 : 0;
}

// Expected caption of EXIT_BUTTON, which the tests use to tell which language's window is really
// on screen.
const char *ExitText(uint8_t language)
{
    return language == LANGUAGE_ENGLISH ? "Exit" : "退出";
}

// The exact ten bytes expected in the preference file: the six characters "lange=", one digit ('2'
// for English, '1' otherwise) and three zero bytes.
Bytes PreferenceRecord(uint8_t language)
{
    // The cast is required because the digit is picked at run time, and a braced list rejects a
    // narrowing char to uint8_t conversion.
    return {'l', 'a', 'n', 'g', 'e', '=', uint8_t(language == LANGUAGE_ENGLISH ? '2' : '1'), 0, 0, 0};
}

// Reads an integer control. The result starts at -1, so a read that fails without storing anything
// shows up as -1; the checks on discarded panels rely on this.
int Value(int panel, int control)
{
    int value = -1;
    GetCtrlVal(panel, control, &value);
    return value;
}

// Same scheme as Value, for the enabled state: 0 or 1 from a live control, and a negative result
// when the panel no longer exists.
int Enabled(int panel, int control)
{
    int enabled = -1;
    GetCtrlAttribute(panel, control, ATTR_ENABLED, &enabled);
    return enabled;
}

// The handles of one panel set.
struct Handles {
    int main;
    std::vector<int> airframe;
    int monitor, basic;
};

// Takes a copy of the current global handles. Call it before a switch, because a successful switch
// replaces those globals and the old numbers are then needed to prove that the old panels are
// gone.
Handles Current()
{
    Handles h{MAIN_PANEL, {}, MONITOR_PAGE, BASIC_PAGE};
    // Airframe panels are numbered from 1 but stored from 0, so panel n is found at airframe[n -
    // 1].
    for (int n = 1; n <= 8; ++n)
        h.airframe.push_back(AirframePanel(n));
    return h;
}

// Gives each test a fresh start, a scratch preference file and the folder of good resource files,
// and puts the environment and the link back afterwards.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartAfresh();
        preference = UseScratchPreference("language");
        // ROTORDESK_UI_DIR must be set before the tests run, since a std::string can't be built
        // from a null pointer.
        goodUiDir = std::getenv("ROTORDESK_UI_DIR");
    }
    void TearDown() override
    {
        // A test may have left the variable pointing at a damaged folder, even by stopping early
        // at a failed ASSERT, and later tests load their panels through it.
        setenv("ROTORDESK_UI_DIR", goodUiDir.c_str(), 1);
        Disconnect(MAIN_PANEL);
    }
    // The panels of `language` as start-up leaves them.
    static void StartIn(uint8_t language)
    {
        // Hides all eight airframe panels after loading, so a later visibility check starts from a
        // known state.
        LoadAndShowPanels(language);
        for (int n = 1; n <= 8; ++n)
            HidePanel(AirframePanel(n));
    }
    // The operator picks `language` in LANGUAGE_SELECT.
    static void Choose(uint8_t language)
    {
        // Goes through the control, so the callback runs as it would for an operator. A failed
        // ASSERT here returns from this helper and not from the calling test, which carries on.
        ASSERT_EQ(UiTestChooseItem(MAIN_PANEL, LANGUAGE_SELECT, LanguageIndex(language)), 0);
    }
    // A folder of resource files: a good copy of both, then `damage` applied
    // to the file named `damaged`.
    std::string DamagedUiDir(const std::string &damaged, const std::function<void(Bytes *)> &damage)
    {
        // Both files are written out in good form first, so the one named in `damaged` is the sole
        // difference from a working folder.
        const std::string dir = ScratchDir("damaged-language");
        for (const char *name : {"uc.u", "ue.u"}) {
            ResourceFile file;
            EXPECT_TRUE(ReadResourceFile(goodUiDir + "/" + name, &file));
            std::vector<std::pair<std::string, std::string>> entries(file.entries.begin(),
                                                                     file.entries.end());
            WriteResourceFile(dir + "/" + name, entries);
        }
        // The damage is done to the finished file's raw bytes, so nothing computed while writing
        // it is brought up to date.
        Bytes bytes = ReadBytes(dir + "/" + damaged);
        damage(&bytes);
        WriteBytes(dir + "/" + damaged, bytes);
        return dir;
    }

    // Path of the scratch preference file; tests that loop over cases replace it to begin each
    // case with a new one.
    std::string preference;
    // The resource folder as it was before the test, used both as the source for damaged copies
    // and to restore the variable.
    std::string goodUiDir;
};

TEST_F(LanguageTest, SwitchWhileConnectedClosesTheLinkAndRemembersTheLanguage)
{
    struct Case {
        uint8_t from, to;
    } cases[] = {{LANGUAGE_CHINESE, LANGUAGE_ENGLISH}, {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}};
    // Each case resets the simulator and takes a new preference file, so the open count and the
    // written record belong to that case alone.
    for (const Case &c : cases) {
        SimUseScripted();
        preference = UseScratchPreference("language");
        StartIn(c.from);
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        ASSERT_TRUE(SimIsOpen());
        // Must come before Choose, which overwrites the handle globals.
        const Handles old = Current();

        Choose(c.to);
        EXPECT_FALSE(SimIsOpen()) << int(c.to);
        EXPECT_FALSE(SimIsInitialised());
        EXPECT_EQ(handle, nullptr);
        EXPECT_EQ(Com.connected, 0);
        EXPECT_EQ(LanguageSetting, c.to);
        EXPECT_TRUE(UiTestPopups().empty());

        // the fresh main window in the new language, in its initial state
        EXPECT_NE(MAIN_PANEL, old.main);
        EXPECT_TRUE(UiTestPanelVisible(MAIN_PANEL));
        EXPECT_EQ(UiTestShownText(MAIN_PANEL, EXIT_BUTTON), ExitText(c.to));
        EXPECT_EQ(Value(MAIN_PANEL, LANGUAGE_SELECT), c.to);
        EXPECT_EQ(Value(MAIN_PANEL, CONNECT_SWITCH), 0);
        EXPECT_EQ(Enabled(MAIN_PANEL, SEND_TIMER), 0);
        EXPECT_EQ(Enabled(MAIN_PANEL, RECEIVE_TIMER), 0);
        EXPECT_TRUE(UiTestControlShown(MAIN_PANEL, CONFIG_TABS));
        EXPECT_FALSE(UiTestControlShown(MAIN_PANEL, SENSOR_TABS));
        for (int n = 1; n <= 8; ++n) {
            EXPECT_FALSE(UiTestPanelVisible(AirframePanel(n))) << n;
            EXPECT_NE(AirframePanel(n), old.airframe[size_t(n - 1)]) << n;
        }
        // the page handles belong to the new window
        int page = 0;
        // Asks the new main window for its own page handle, so a BASIC_PAGE left over from the old
        // window would not match.
        GetPanelHandleFromTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX, &page);
        EXPECT_EQ(BASIC_PAGE, page);

        // the old panels are gone, not merely hidden
        EXPECT_EQ(Value(old.main, LANGUAGE_SELECT), -1);
        // `page` is just a place to put the output here; the negative status is what counts.
        EXPECT_LT(GetCtrlVal(old.basic, BASIC_AIRFRAME_1, &page), 0);
        for (int panel : old.airframe)
            EXPECT_LT(DisplayPanel(panel), 0);

        const Bytes written = ReadBytes(preference);
        EXPECT_EQ(written, PreferenceRecord(c.to));
        EXPECT_EQ(SoftwareConfigCheck(), c.to);

        // and it can connect again
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        EXPECT_TRUE(SimIsOpen());
        // One opening before the switch and one after it, so the switch itself opened nothing.
        EXPECT_EQ(SimOpenCount(), 2);
        Disconnect(MAIN_PANEL);
    }
}

TEST_F(LanguageTest, NextStartComesUpInTheLanguageChosen)
{
    StartIn(LANGUAGE_CHINESE);
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    Choose(LANGUAGE_ENGLISH);
    // Confirms that the switch left a full ten-byte record, which the start-up below depends on.
    ASSERT_EQ(ReadBytes(preference).size(), 10u);

    bool looked = false;
    // Registers a step to run once ProgramMain is in its event loop. Clicking Exit there ends the
    // loop; without it ProgramMain would not return.
    UiTestRunInsideEventLoop([&] {
        looked = true;
        EXPECT_EQ(UiTestShownText(MAIN_PANEL, EXIT_BUTTON), "Exit");
        EXPECT_EQ(Value(MAIN_PANEL, LANGUAGE_SELECT), LANGUAGE_ENGLISH);
        UiTestClick(MAIN_PANEL, EXIT_BUTTON);
    });
    // Sets the global back to Chinese so that English can't simply be left over from the switch
    // above and has to come from the stored preference.
    LanguageSetting = LANGUAGE_CHINESE;
    static char name[] = "rotordesk";
    static char *argv[] = {name, nullptr};
    EXPECT_EQ(ProgramMain(1, argv), 0);
    EXPECT_TRUE(looked);
    EXPECT_EQ(LanguageSetting, LANGUAGE_ENGLISH);
    // TearDown hands MAIN_PANEL to Disconnect, so a loaded main window is put back first.
    StartIn(LANGUAGE_ENGLISH);  // ProgramMain discarded its main window
}

TEST_F(LanguageTest, SwitchWithoutALinkNeedsNoDevice)
{
    // openCount is the number of openings made by `before` alone: 0, 1 and 0. Finding the same
    // number after the switch shows that the switch did not try the device.
    struct Case {
        const char *name;
        std::function<void()> before;
        int openCount;
    } cases[] = {
        {"never connected", [] {}, 0},
        {"connected, then switched off",
         [] {
             // The same switch toggles: the first click connects and the second disconnects.
             UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
             UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
         },
         1},
        {"no controller plugged in", [] { SimSetPresent(false); }, 0},
    };
    for (const Case &c : cases) {
        SimUseScripted();
        StartIn(LANGUAGE_CHINESE);
        c.before();
        // Drops any message raised during the preparation, so the later check sees just those from
        // the switch.
        UiTestClearPopups();
        Choose(LANGUAGE_ENGLISH);
        EXPECT_EQ(LanguageSetting, LANGUAGE_ENGLISH) << c.name;
        EXPECT_FALSE(SimIsOpen()) << c.name;
        EXPECT_FALSE(SimIsInitialised()) << c.name;
        EXPECT_EQ(SimOpenCount(), c.openCount) << c.name;
        EXPECT_TRUE(SimWrittenReports().empty()) << c.name;
        EXPECT_TRUE(UiTestPopups().empty()) << c.name;
        EXPECT_EQ(UiTestShownText(MAIN_PANEL, EXIT_BUTTON), "Exit") << c.name;
    }
}

TEST_F(LanguageTest, RecordsSurviveTheSwitchAndSensorCheckEnds)
{
    StartIn(LANGUAGE_ENGLISH);
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    CalibFlag = 7;  // a configuration read left pending on MONITOR_PAGE
    sensorCheckEnable = 1;
    // Clears both records and then sets a few distinctive values, so a reset or reload during the
    // switch would show.
    ConfigData = ConfigRecord{};
    ConfigData.airframeType = 5;
    ConfigData.lowVoltage = 1091;
    Para = SettingsRecord{};
    Para.receiverType = 3;
    Para.infoValue4 = 44;
    Bytes para(SETTINGS_RECORD_SIZE);
    // Encoding the settings before and after lets one byte comparison cover everything that is
    // encoded, not just the two fields set above.
    EncodeSettingsRecord(Para, para.data());

    Choose(LANGUAGE_CHINESE);
    EXPECT_EQ(CalibFlag, 7);
    EXPECT_EQ(sensorCheckEnable, 0);  // the fresh window shows CONFIG_TABS
    EXPECT_FALSE(UiTestControlShown(MAIN_PANEL, SENSOR_TABS));
    EXPECT_EQ(ConfigData.airframeType, 5);
    EXPECT_EQ(ConfigData.lowVoltage, 1091);
    Bytes after(SETTINGS_RECORD_SIZE);
    EncodeSettingsRecord(Para, after.data());
    EXPECT_EQ(after, para);

    // The pending read is held by the switch; after the next connect it
    // goes out on the first send tick after Send, with MONITOR_PAGE active
    // on the fresh window.
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
    ASSERT_EQ(Com.connected, 1);
    // Counted after connecting, so reports sent while connecting don't upset the comparison.
    const size_t before = SimWrittenReports().size();
    ASSERT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);
    // The timer did fire, yet nothing went out: the held request waits for the operator's Send.
    ASSERT_EQ(SimWrittenReports().size(), before) << "sent without Send";
    ASSERT_EQ(UiTestClick(MAIN_PANEL, PENDING_SEND_BUTTON), 0);
    ASSERT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);
    ASSERT_EQ(SimWrittenReports().size(), before + 1);
    Bytes request = {0x00, 0x55, 0xAA, 0x00, 0x00, 0x02, 0x00, 0x05, 0x00, 0x05, 0x00, 0x16};
    // Twelve bytes are spelled out and zeros fill the rest up to 65, so the comparison also fails
    // on a stray byte in the tail.
    request.resize(65, 0x00);
    EXPECT_EQ(SimWrittenReports().back(), request);
    // Sending uses up the pending request; until then the flag kept its value of 7 across the
    // switch.
    EXPECT_EQ(CalibFlag, 0);
}

TEST_F(LanguageTest, OldCountdownTimerNeverTicksAfterTheSwitch)
{
    const StillPlotClock still;  // the ticks are what steps the countdown here
    StartIn(LANGUAGE_CHINESE);
    const int oldMonitor = MONITOR_PAGE;
    // a stick calibration is counting down on the old page
    SetCtrlAttribute(oldMonitor, MONITOR_CALIB_TIMER, ATTR_ENABLED, 1);
    CalibCount = 30;
    ASSERT_EQ(UiTestTick(oldMonitor, MONITOR_CALIB_TIMER), 1);
    // Read after one tick, so the count goes from 30 to 29, and 29 is what the switch has to
    // preserve.
    const uint16_t counting = CalibCount;
    // shownBefore and shownAfter start at different values, -1 and -2, so two reads that both fail
    // can't pass as equal.
    float shownBefore = -1.0f;

    Choose(LANGUAGE_ENGLISH);
    ASSERT_NE(MONITOR_PAGE, oldMonitor);
    GetCtrlVal(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, &shownBefore);
    // A result of 0 means that no timer ran, against 1 for a tick that was delivered.
    EXPECT_EQ(UiTestTick(oldMonitor, MONITOR_CALIB_TIMER), 0);  // the old timer is gone
    EXPECT_LT(Enabled(oldMonitor, MONITOR_CALIB_TIMER), 0);
    EXPECT_EQ(Enabled(MONITOR_PAGE, MONITOR_CALIB_TIMER), 0);    // the new one as loaded
    EXPECT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_CALIB_TIMER), 0);
    EXPECT_EQ(CalibCount, counting);
    float shownAfter = -2.0f;
    GetCtrlVal(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, &shownAfter);
    EXPECT_EQ(shownAfter, shownBefore);

    // The controller still reports the stick-range calibration: the new
    // page's countdown takes over where the old one stopped, one step a tick.
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
    uint8_t running[29] = {};
    running[26] = 0x00;
    // 0x04 is bit 2 of this byte. With byte 26 as the low half of a 16-bit word, that becomes bit
    // 8 + 2 = 10.
    running[27] = 0x04;  // bit 10: calibration under way
    running[28] = 131;   // stick range
    ASSERT_EQ(SimQueueFrame(1, running, sizeof running), 1);
    // The receive tick takes in the queued frame, and that is what enables the countdown timer on
    // the new page.
    ASSERT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
    EXPECT_EQ(Enabled(MONITOR_PAGE, MONITOR_CALIB_TIMER), 1);
    ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_CALIB_TIMER), 1);
    // The count goes from 29 to 28: it continues from the old page's value and does not start
    // again.
    EXPECT_EQ(CalibCount, counting - 1);
    GetCtrlVal(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, &shownAfter);
    EXPECT_EQ(shownAfter, float(counting - 1));
    char prompt[64] = {};
    GetCtrlAttribute(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, ATTR_LABEL_TEXT, prompt, sizeof prompt);
    EXPECT_STREQ(prompt, "Large Range Moving Stick>>>");  // 28: even, English
    EXPECT_EQ(UiTestTick(oldMonitor, MONITOR_CALIB_TIMER), 0);
    // CalibCount is a global, so it is cleared to keep a half-finished countdown out of later
    // tests.
    CalibCount = 0;
}

TEST_F(LanguageTest, DamagedResourceFileKeepsTheOldWindowWorking)
{
    // Cuts the file to half its length, so the damage is missing data and not altered data.
    auto truncate = [](Bytes *bytes) { bytes->resize(bytes->size() / 2); };
    // Changes one byte inside the file and keeps its length, so the load has to fail on content.
    auto damagePanelFive = [](Bytes *bytes) {
        const std::string marker = "AIRFRAME_CLOSE_4";
        auto at = std::search(bytes->begin(), bytes->end(), marker.begin(), marker.end());
        // Guards the write below. The ASSERT leaves just this lambda, so the test would go on with
        // an undamaged file and fail at the later checks.
        ASSERT_NE(at, bytes->end());
        *at ^= 0x20;  // after the CRC was written
    };
    struct Case {
        const char *name;
        uint8_t from, to;
        const char *damagedFile;
        std::function<void(Bytes *)> damage;
        const char *title, *text;  // in the old language
    } cases[] = {
        {"truncated ue.u", LANGUAGE_CHINESE, LANGUAGE_ENGLISH, "ue.u", truncate, "系统消息",
         "无法加载另一种语言的界面，界面保持不变！"},
        {"panel 5 of ue.u damaged", LANGUAGE_CHINESE, LANGUAGE_ENGLISH, "ue.u", damagePanelFive,
         "系统消息", "无法加载另一种语言的界面，界面保持不变！"},
        {"panel 5 of uc.u damaged", LANGUAGE_ENGLISH, LANGUAGE_CHINESE, "uc.u", damagePanelFive,
         "Message", "Unable to load the other language; the interface stays as it was！"},
    };
    // Each case fails a switch first, then checks that the old window still works, and last
    // repeats the switch with good files.
    for (const Case &c : cases) {
        SimUseScripted();
        setenv("ROTORDESK_UI_DIR", goodUiDir.c_str(), 1);
        preference = UseScratchPreference("language-damaged");
        StartIn(c.from);
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        // The calibration button is on the monitor page, so that page is brought to the front
        // before the click.
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);
        UiTestClick(MONITOR_PAGE, MONITOR_CALIB_COMPASS);  // waiting when the link closes
        // Set to 1 to tell the outcomes apart: a successful switch clears it, while a failed one
        // must leave it alone.
        sensorCheckEnable = 1;
        const Handles old = Current();
        // Has to follow StartIn, which needs the good files, and precede the switch, which should
        // meet the damaged one.
        setenv("ROTORDESK_UI_DIR", DamagedUiDir(c.damagedFile, c.damage).c_str(), 1);

        // the operator's choice, then the callback's own result
        SetCtrlVal(MAIN_PANEL, LANGUAGE_SELECT, int(c.to));
        UiTestClearPopups();
        // Calling the callback directly exposes its return value of -1, which Choose would not
        // show.
        EXPECT_EQ(Language(MAIN_PANEL, LANGUAGE_SELECT, EVENT_VAL_CHANGED, nullptr, 0, 0), -1)
            << c.name;
        ExpectOnePopup(c.title, c.text);

        // the old set is back and honest about its state
        EXPECT_EQ(MAIN_PANEL, old.main) << c.name;
        EXPECT_EQ(MONITOR_PAGE, old.monitor) << c.name;
        EXPECT_EQ(BASIC_PAGE, old.basic) << c.name;
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(AirframePanel(n), old.airframe[size_t(n - 1)]) << c.name << n;
        EXPECT_TRUE(UiTestPanelVisible(MAIN_PANEL)) << c.name;
        EXPECT_EQ(UiTestShownText(MAIN_PANEL, EXIT_BUTTON), ExitText(c.from)) << c.name;
        // The selector was moved to the new language above, so it must have been set back to match
        // the window that stays.
        EXPECT_EQ(Value(MAIN_PANEL, LANGUAGE_SELECT), c.from) << c.name;
        EXPECT_EQ(Value(MAIN_PANEL, CONNECT_SWITCH), 0) << c.name;
        EXPECT_EQ(LanguageSetting, c.from) << c.name;
        EXPECT_EQ(sensorCheckEnable, 1) << c.name;
        // A failed switch still closes the link, which is why CONNECT_SWITCH must read 0 on the
        // old window.
        EXPECT_FALSE(SimIsOpen()) << c.name;
        EXPECT_FALSE(FileExists(preference)) << c.name;  // the preference is not written
        // the waiting command is held, and the old window says so
        EXPECT_EQ(ControlText(MAIN_PANEL, PENDING_STATUS),
                  c.from == LANGUAGE_ENGLISH
                      ? "Waiting to send: compass calibration\n"
                        "Held: the link closed before it was sent — Send or Cancel"
                      : "等待发送：罗盘校准\n已暂停：连接在发送前断开 — 发送或取消")
            << c.name;
        EXPECT_TRUE(UiTestControlShown(MAIN_PANEL, PENDING_SEND_BUTTON)) << c.name;

        // and usable: connect again, open a diagram, switch through the
        // operator's selector to a language whose file is good
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        EXPECT_TRUE(SimIsOpen()) << c.name;
        // Opens diagram 3 on the old set, so the switch below also has an open airframe panel to
        // deal with.
        UiTestDoubleClick(BASIC_PAGE, AIRFRAME_VIEW_3);
        EXPECT_TRUE(UiTestPanelVisible(AirframePanel(3))) << c.name;
        setenv("ROTORDESK_UI_DIR", goodUiDir.c_str(), 1);
        UiTestClearPopups();
        Choose(c.to);
        EXPECT_NE(MAIN_PANEL, old.main) << c.name;
        EXPECT_EQ(UiTestShownText(MAIN_PANEL, EXIT_BUTTON), ExitText(c.to)) << c.name;
        // Index 2 holds diagram 3, the one opened above; it must not stay on screen beside the new
        // window.
        EXPECT_FALSE(UiTestPanelVisible(old.airframe[2])) << c.name;
        EXPECT_TRUE(UiTestPopups().empty()) << c.name;
        EXPECT_EQ(ReadBytes(preference), PreferenceRecord(c.to)) << c.name;
    }
}

TEST_F(LanguageTest, OnlyAValueChangeSwitches)
{
    StartIn(LANGUAGE_CHINESE);
    const int main = MAIN_PANEL;
    // The selector already holds English, so the event type is the one thing that keeps the calls
    // below from switching.
    SetCtrlVal(MAIN_PANEL, LANGUAGE_SELECT, int(LANGUAGE_ENGLISH));
    for (int event : {EVENT_COMMIT, EVENT_LEFT_DOUBLE_CLICK, EVENT_TIMER_TICK})
        EXPECT_EQ(Language(MAIN_PANEL, LANGUAGE_SELECT, event, nullptr, 0, 0), 0);
    EXPECT_EQ(MAIN_PANEL, main);
    EXPECT_EQ(LanguageSetting, LANGUAGE_CHINESE);
    // The scratch file has not been created, so the ignored events did not store a preference
    // either.
    EXPECT_FALSE(FileExists(preference));
}

}  // namespace
