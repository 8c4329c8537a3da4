// The pages, the controller and the settings file agree: every way of
// filling the pages leaves what a write sends and a save stores, whatever
// limits an earlier state left; the marks and the count of the settings
// that differ from the controller; Verify; the waiting command.
#include "tests/params_support.h"

#include "calib/state.h"
#include "link/state.h"
#include "params/pages.h"

#include <cstring>
#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

class IntegrityTest : public ParamsTest {
protected:
    // The fixture's state afresh, within one test of many cases.
    void Fresh()
    {
        TearDown();
        SetUp();
    }

    // Fresh, on the panels of `language`, connected.
    void FreshIn(uint8_t language)
    {
        Fresh();
        if (language == LANGUAGE_CHINESE) {
            SwitchLanguage(LANGUAGE_CHINESE);
            Reconnect();
        }
    }

    static Bytes SaveFile(const std::string &name)
    {
        const std::string path = ScratchDir("integrity-" + name) + "/saved.cfg";
        UiTestAnswerNextFileDialog(path);
        EXPECT_EQ(UiTestClick(MAIN_PANEL, SAVE_BUTTON), 0);
        return ReadBytes(path);
    }

    static void LoadFile(const std::string &name, const Bytes &bytes)
    {
        const std::string path = ScratchDir("integrity-" + name) + "/load.cfg";
        WriteBytes(path, bytes);
        UiTestAnswerNextFileDialog(path);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, LOAD_BUTTON), 0);
    }

    // A file as the tool saves it from a fresh page, with the f32 `value`
    // at each offset given.
    static Bytes FileWithFloats(const std::vector<std::pair<size_t, float>> &floats)
    {
        SettingsRecord record{};
        record.airframeType = 1;
        record.receiverType = 2;
        record.failsafeMode = 1;
        Bytes bytes(SETTINGS_RECORD_SIZE);
        EncodeSettingsRecord(record, bytes.data());
        for (auto [offset, value] : floats)
            std::memcpy(bytes.data() + offset, &value, sizeof value);
        return bytes;
    }

    static Bytes F32Bytes(float value)
    {
        Bytes bytes(4);
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    }

    static void Factory()
    {
        UiTestAnswerNextConfirm(1);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, FACTORY_BUTTON), 0);
    }

    static void Reconnect()
    {
        if (Com.connected != 1) {
            ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
        }
        ASSERT_EQ(Com.connected, 1);
        ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX), 0);
    }

    static std::string Shown(int control)
    {
        return UiTestShownText(PageOf(control), control);
    }
};

// {source} x {limits left before} -> the voltages shown, held, sent and
// saved.  Every source arrives exactly; only the operator's own typing is
// held to the limits on screen, and then the write sends what is shown.
TEST_F(IntegrityTest, EverySourceArrivesExactlyWhateverLimitsWereLeftBefore)
{
    enum Limits { NONE, CHOSEN_TYPE_3, REPLY_OF_TYPE_3 };
    enum Source { TYPED, REPLY, FILE, FACTORY, CARRY_OVER };
    struct Expected {
        const char *low, *landing;  // shown
        int lowField, landingField;  // sent
    };
    const char *const limitNames[] = {"no limits", "battery type 3 chosen",
                                      "reply of a type-3 controller"};
    const char *const sourceNames[] = {"typed", "reply", "file", "factory", "language switch"};
    const Expected typeOne = {"7.47 V", "7.20 V", 747, 720};
    const Expected typeThree = {"14.90 V", "14.40 V", 1490, 1440};
    const Expected factory = {"10.91 V", "10.80 V", 1091, 1080};

    for (Limits limits : {NONE, CHOSEN_TYPE_3, REPLY_OF_TYPE_3}) {
        for (Source source : {TYPED, REPLY, FILE, FACTORY, CARRY_OVER}) {
            SCOPED_TRACE(std::string(sourceNames[source]) + " after " + limitNames[limits]);
            Fresh();
            if (limits == CHOSEN_TYPE_3) {
                ASSERT_EQ(UiTestChooseItem(BASIC_PAGE, BASIC_BATTERY_TYPE, 3), 0);
            } else if (limits == REPLY_OF_TYPE_3) {
                ASSERT_EQ(Deliver(ControllerReply()), 1);
            }
            Expected expected = typeOne;
            switch (source) {
            case TYPED:
                Enter(BASIC_LOW_VOLTAGE, "7.47");
                Enter(BASIC_LANDING_VOLTAGE, "7.2");
                if (limits != NONE)
                    expected = typeThree;  // refused on screen as it is typed
                break;
            case REPLY:
                ASSERT_EQ(Deliver(ControllerReply().U16(2, 747).U16(4, 720)), 1);
                break;
            case FILE:
                LoadFile("sources", FileWithFloats({{4, 74.7f}, {8, 72.0f}}));
                break;
            case FACTORY:
                Factory();
                expected = factory;
                break;
            case CARRY_OVER:
                ASSERT_EQ(Deliver(ControllerReply().U16(2, 747).U16(4, 720)), 1);
                if (limits == CHOSEN_TYPE_3) {
                    ASSERT_EQ(UiTestChooseItem(BASIC_PAGE, BASIC_BATTERY_TYPE, 3), 0);
                    expected = typeThree;
                }
                SwitchLanguage(LANGUAGE_CHINESE);
                Reconnect();
                break;
            }
            UiTestClearPopups();
            EXPECT_EQ(Shown(BASIC_LOW_VOLTAGE), expected.low);
            EXPECT_EQ(Shown(BASIC_LANDING_VOLTAGE), expected.landing);
            EXPECT_EQ(ControlToField(Held(BASIC_LOW_VOLTAGE), 100, FIELD_U16), expected.lowField);
            Write();
            EXPECT_EQ(PayloadU16(LastWrite(), 2), expected.lowField);
            EXPECT_EQ(PayloadU16(LastWrite(), 4), expected.landingField);
            const Bytes saved = SaveFile("sources");
            ASSERT_EQ(saved.size(), 272u);
            EXPECT_EQ(Bytes(saved.begin() + 4, saved.begin() + 8),
                      F32Bytes(float(double(Held(BASIC_LOW_VOLTAGE)) * 10.0)));
            EXPECT_EQ(Bytes(saved.begin() + 4, saved.begin() + 8),
                      F32Bytes(float(expected.lowField / 10.0)));
            EXPECT_EQ(Bytes(saved.begin() + 8, saved.begin() + 12),
                      F32Bytes(float(expected.landingField / 10.0)));
        }
    }
}

// A switch after a read and after an edit not yet written, both ways:
// the new panels show everything the old ones did and the next write sends
// exactly what a write just before the switch sent.
TEST_F(IntegrityTest, LanguageSwitchChangesNothingButTheLanguage)
{
    for (uint8_t from : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        for (bool edited : {false, true}) {
            SCOPED_TRACE(std::string(from == LANGUAGE_ENGLISH ? "from English" : "from Chinese") +
                         (edited ? ", after an edit" : ", after a read"));
            FreshIn(from);
            ASSERT_EQ(Deliver(ControllerReply()), 1);
            if (edited) {
                Enter(GAIN_GPS, "2.35");
                Enter(GAIN_SETTING_A, "-7");
                ASSERT_EQ(UiTestClick(BASIC_PAGE, BASIC_AIRFRAME_6), 0);
                ASSERT_EQ(UiTestChooseItem(BASIC_PAGE, BASIC_BATTERY_TYPE, 2), 0);
            }
            ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_REVERSE_2), 0);
            // the monitor's last readouts and a calibration under way, the
            // sensor page's last values
            Bytes frame(29);
            for (size_t i = 0; i < frame.size(); ++i)
                frame[i] = uint8_t(3 * i + 1);
            frame[27] = 0x04;  // bit 10: a calibration runs
            frame[28] = 129;
            DeliverFrame(1, frame);
            DeliverFrame(2, Bytes(31, 0x21));
            auto monitorAndSensor = [] {
                return std::vector<double>{
                    ControlReal(MONITOR_PAGE, MONITOR_READOUT_1),
                    ControlReal(MONITOR_PAGE, MONITOR_READOUT_9),
                    double(ControlInt(MONITOR_PAGE, MONITOR_STICK_1)),
                    double(ControlInt(MONITOR_PAGE, MONITOR_BAR_3)),
                    double(ControlInt(MONITOR_PAGE, MONITOR_REVERSE_2)),
                    double(ControlInt(MONITOR_PAGE, MONITOR_CALIB_LED)),
                    double(ControlAttribute(MAIN_PANEL, WRITE_BUTTON, ATTR_DIMMED)),
                    double(ControlAttribute(MAIN_PANEL, VERIFY_BUTTON, ATTR_DIMMED)),
                    ControlReal(SENSOR_PAGE, SENSOR_VALUE_1),
                    ControlReal(SENSOR_PAGE, SENSOR_VALUE_16)};
            };
            const std::vector<double> monitor = monitorAndSensor();
            EXPECT_EQ(monitor[7], 1.0);  // dimmed while the calibration runs
            frame[27] = 0;
            const std::vector<double> pages = PageState();
            // Write is dimmed: the write goes out as the operator's would
            // once the calibration has ended; here it is called directly.
            Send_Config();
            const Bytes before = LastWrite();

            SwitchLanguage(from == LANGUAGE_ENGLISH ? LANGUAGE_CHINESE : LANGUAGE_ENGLISH);
            EXPECT_EQ(Com.connected, 0);
            EXPECT_EQ(ControlInt(MAIN_PANEL, CONNECT_SWITCH), 0);
            EXPECT_EQ(PageState(), pages);
            // The last values come over, shown as no longer live: dimmed,
            // the lamps dark and the calibration controls free again, as
            // after every disconnect.
            std::vector<double> notLive = monitor;
            notLive[3] = notLive[5] = notLive[6] = notLive[7] = 0;  // bar, lamp, Write, Verify
            EXPECT_EQ(monitorAndSensor(), notLive);
            EXPECT_EQ(ControlAttribute(MONITOR_PAGE, MONITOR_READOUT_1, ATTR_DIMMED), 1);
            EXPECT_EQ(ControlAttribute(SENSOR_PAGE, SENSOR_VALUE_1, ATTR_DIMMED), 1);
            // the status text, in the new language
            EXPECT_EQ(ControlText(MONITOR_PAGE, MONITOR_CALIB_STATUS),
                      from == LANGUAGE_ENGLISH ? "罗盘校准..." : "Compass...");
            Reconnect();
            DeliverFrame(1, frame);  // the calibration has ended
            Write();
            EXPECT_EQ(LastWrite(), before);
        }
    }
}

// Whole-number numerics: a typed decimal goes to the nearest whole number,
// which is what the numeric shows, the write sends and a save stores.
TEST_F(IntegrityTest, TypedDecimalsInWholeNumberNumericsGoToTheNearestWholeNumber)
{
    struct Case {
        int control;
        const char *typed;
        const char *shown;
        int sent;           // the field, 16 bits
        size_t sentOffset;  // in the configuration write
        size_t fileOffset;  // in the settings file
        Bytes saved;
    };
    const Case cases[] = {
        {BASIC_BYTE_SETTING, "2.7", "3", 3, 7, 76, {0x03, 0x00}},
        {BASIC_BYTE_SETTING, "15.9", "16", 16, 7, 76, {0x10, 0x00}},
        {BASIC_BYTE_SETTING, "0.5", "1", 1, 7, 76, {0x01, 0x00}},
        {GAIN_SETTING_A, "-2.5", "-3", 0xFFFD, 22, 92, F32Bytes(-3.0f)},
        {GAIN_SETTING_B, "41.49", "41", 41, 24, 88, F32Bytes(41.0f)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        Enter(c.control, c.typed);
        EXPECT_EQ(Shown(c.control), c.shown);
        Write();
        const Bytes payload = LastWrite();
        if (c.sentOffset == 7)
            EXPECT_EQ(payload[7], c.sent);
        else
            EXPECT_EQ(PayloadU16(payload, c.sentOffset), c.sent);
        const Bytes saved = SaveFile("whole");
        ASSERT_EQ(saved.size(), 272u);
        EXPECT_EQ(Bytes(saved.begin() + c.fileOffset, saved.begin() + c.fileOffset + c.saved.size()),
                  c.saved);
    }
}

// A load brings each value to its field's resolution by the write's own
// conversion; values beyond a field's range are brought into it and one
// message names them.
TEST_F(IntegrityTest, LoadBringsValuesToTheFieldsResolutionAndRangeAndSaysWhich)
{
    Bytes file = FileWithFloats({{4, 108.06f},     // 10.806 V
                                 {8, 7000.0f},     // 700 V: beyond the field
                                 {40, 1.237f},     // attitude gain
                                 {80, 6.25f},      // horizontal velocity
                                 {92, 2.7f},       // setting A
                                 {232, -400.0f}}); // gimbal pitch beyond the field
    file[76] = 0x2C;  // byte setting 300
    file[77] = 0x01;
    LoadFile("resolution", file);
    ExpectOnePopup("Message",
                   "These settings of the file lay beyond their range and were brought into it！\n"
                   "Auto-landing voltage: 655.35 V\nSetting: 255\nGimbal pitch: -327.68");
    struct Shows {
        int control;
        const char *text;
        int field;
        size_t offset;
    };
    const Shows shows[] = {
        {BASIC_LOW_VOLTAGE, "10.80 V", 1080, 2}, {BASIC_LANDING_VOLTAGE, "655.35 V", 65535, 4},
        {GAIN_ATTITUDE, "1.23", 123, 8},         {GAIN_LEVEL_VELOCITY, "6.2", 62, 14},
        {GAIN_SETTING_A, "2", 2, 22},            {GAIN_GIMBAL_PITCH, "-327.68", 0x8000, 20},
    };
    for (const Shows &s : shows)
        EXPECT_EQ(Shown(s.control), s.text);
    EXPECT_EQ(Shown(BASIC_BYTE_SETTING), "255");
    Write();
    for (const Shows &s : shows)
        EXPECT_EQ(PayloadU16(LastWrite(), s.offset), s.field) << s.text;
    EXPECT_EQ(LastWrite()[7], 255);
    const Bytes saved = SaveFile("resolution");
    EXPECT_EQ(Bytes(saved.begin() + 4, saved.begin() + 8), F32Bytes(108.0f));
    EXPECT_EQ(Bytes(saved.begin() + 76, saved.begin() + 78), (Bytes{0xFF, 0x00}));

    // A file within every range loads without a message.
    UiTestClearPopups();
    LoadFile("resolution", FileWithFloats({{4, 74.7f}}));
    EXPECT_TRUE(UiTestPopups().empty());
}

// Marks and the count beside the write button follow every source at once.
TEST_F(IntegrityTest, MarksAndCountFollowEverySource)
{
    auto status = [] { return ControlText(MAIN_PANEL, CONFIG_DIFF_STATUS); };
    EXPECT_EQ(status(), "Controller settings not read yet");
    Enter(GAIN_GPS, "2.35");
    EXPECT_FALSE(UiTestMarked(GAIN_PAGE, GAIN_GPS));

    ASSERT_EQ(Deliver(ControllerReply()), 1);
    EXPECT_EQ(status(), "The pages match the controller's settings as read at 14:03:12");
    EXPECT_FALSE(UiTestMarked(GAIN_PAGE, GAIN_GPS));

    Enter(GAIN_GPS, "2.35");  // typed
    EXPECT_TRUE(UiTestMarked(GAIN_PAGE, GAIN_GPS));
    EXPECT_EQ(UiTestToolTip(GAIN_PAGE, GAIN_GPS), "Controller: 4.35");
    EXPECT_EQ(UiTestAccessibleDescription(GAIN_PAGE, GAIN_GPS), "Controller: 4.35");
    EXPECT_EQ(status(), "1 setting differs from the controller's settings as read at 14:03:12");

    ASSERT_EQ(UiTestClick(BASIC_PAGE, BASIC_RECEIVER_3), 0);  // a selection
    EXPECT_TRUE(UiTestMarked(BASIC_PAGE, BASIC_RECEIVER_1));
    EXPECT_EQ(UiTestToolTip(BASIC_PAGE, BASIC_RECEIVER_3), "Controller: Receiver type 1");
    ASSERT_EQ(UiTestChooseItem(BASIC_PAGE, BASIC_BATTERY_TYPE, 1), 0);  // presets
    EXPECT_EQ(UiTestAccessibleDescription(BASIC_PAGE, BASIC_LOW_VOLTAGE), "Controller: 14.90 V");
    EXPECT_EQ(status(), "4 settings differ from the controller's settings as read at 14:03:12");

    Enter(GAIN_GPS, "4.35");  // back to the controller's value: the mark goes
    EXPECT_FALSE(UiTestMarked(GAIN_PAGE, GAIN_GPS));
    // the field's own tool tip comes back
    EXPECT_EQ(UiTestToolTip(GAIN_PAGE, GAIN_GPS),
              "GPS position control gain, in steps of 0.01\nRange: -327.68 to 327.67");
    EXPECT_EQ(UiTestAccessibleDescription(GAIN_PAGE, GAIN_GPS), "");
    EXPECT_EQ(status(), "3 settings differ from the controller's settings as read at 14:03:12");

    LoadFile("marks", FileWithFloats({{4, 149.0f}, {8, 144.0f}, {52, 0.57f}}));  // a file
    EXPECT_EQ(status(), "12 settings differ from the controller's settings as read at 14:03:12");

    StillWallClock::now = StillWallClock::At(14, 5, 40);
    Factory();  // written, not yet acknowledged: still the reply's values
    EXPECT_EQ(status(), "15 settings differ from the controller's settings as read at 14:03:12");
    DeliverFrame(15, {0x05, 0x00});  // the controller acknowledges the write
    EXPECT_EQ(status(), "The pages match the controller's settings as written at 14:05:40");
    EXPECT_FALSE(UiTestMarked(BASIC_PAGE, BASIC_LOW_VOLTAGE));

    Enter(GAIN_HEIGHT, "3");
    EXPECT_TRUE(UiTestMarked(GAIN_PAGE, GAIN_HEIGHT));
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);  // forgotten on disconnect
    EXPECT_EQ(status(), "Controller settings not read yet");
    EXPECT_FALSE(UiTestMarked(GAIN_PAGE, GAIN_HEIGHT));
    EXPECT_EQ(UiTestToolTip(GAIN_PAGE, GAIN_HEIGHT),
              "Height control gain, in steps of 0.01\nRange: -327.68 to 327.67");
}

TEST_F(IntegrityTest, MarksAndCountSpeakChineseOnChinesePanels)
{
    SwitchLanguage(LANGUAGE_CHINESE);
    EXPECT_EQ(ControlText(MAIN_PANEL, CONFIG_DIFF_STATUS), "尚未读取飞控参数");
    Reconnect();
    ASSERT_EQ(Deliver(ControllerReply()), 1);
    Enter(BASIC_LOW_VOLTAGE, "15.5");
    Enter(GAIN_GPS, "1");
    Enter(GAIN_HEIGHT, "1");
    EXPECT_EQ(UiTestToolTip(BASIC_PAGE, BASIC_LOW_VOLTAGE), "飞控：14.90 V");
    EXPECT_EQ(UiTestAccessibleDescription(BASIC_PAGE, BASIC_LOW_VOLTAGE), "飞控：14.90 V");
    EXPECT_EQ(ControlText(MAIN_PANEL, CONFIG_DIFF_STATUS), "3 项参数与 14:03:12 读取的飞控参数不同");
}

// Verify against the simulated controller: equal, then changed behind the
// program's back; the pages never change.
TEST_F(IntegrityTest, VerifyComparesTheControllerWithThePages)
{
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
    SimUseController();
    Reconnect();
    auto answered = [] { return TickReceiveUntil([] { return !UiTestPopups().empty(); }); };
    ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);
    ASSERT_TRUE(answered());
    ExpectOnePopup("Message", "Read Successful！");

    UiTestClearPopups();
    const std::vector<double> pages = PageState();
    ASSERT_EQ(UiTestClick(MAIN_PANEL, VERIFY_BUTTON), 0);
    EXPECT_EQ(SimWrittenReports().back()[7], 0x05);  // the read's request
    ASSERT_TRUE(answered());
    ExpectOnePopup("Message", "The controller holds exactly what the pages show！");

    SimChangeOwnConfig();
    UiTestClearPopups();
    ASSERT_EQ(UiTestClick(MAIN_PANEL, VERIFY_BUTTON), 0);
    ASSERT_TRUE(answered());
    ExpectOnePopup("Message",
                   "These settings differ from the controller！\n"
                   "Horizontal velocity: pages 6.0, controller 6.5\n"
                   "Gimbal pitch: pages 1.00, controller 1.10");
    EXPECT_EQ(PageState(), pages);
    EXPECT_TRUE(UiTestMarked(GAIN_PAGE, GAIN_GIMBAL_PITCH));
    EXPECT_EQ(UiTestToolTip(GAIN_PAGE, GAIN_GIMBAL_PITCH), "Controller: 1.10");
    EXPECT_EQ(ControlText(MAIN_PANEL, CONFIG_DIFF_STATUS),
              "2 settings differ from the controller's settings as read at 14:03:12");

    // Writing the pages and verifying again: agreement.
    Write();
    UiTestClearPopups();
    ASSERT_TRUE(answered());
    ExpectOnePopup("Message", "Write Successful！");
    EXPECT_EQ(ControlText(MAIN_PANEL, CONFIG_DIFF_STATUS),
              "The pages match the controller's settings as written at 14:03:12");
    UiTestClearPopups();
    ASSERT_EQ(UiTestClick(MAIN_PANEL, VERIFY_BUTTON), 0);
    ASSERT_TRUE(answered());
    ExpectOnePopup("Message", "The controller holds exactly what the pages show！");
}

// The demo controller changes its own configuration some time after a
// read; with no delay the change follows the answer at once.
TEST_F(IntegrityTest, ControllerChangesItsOwnConfigurationAfterARead)
{
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
    SimUseController();
    SimSetOwnChangeDelay(0);
    Reconnect();
    ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);
    ASSERT_TRUE(TickReceiveUntil([] { return !UiTestPopups().empty(); }));
    EXPECT_EQ(Held(GAIN_GIMBAL_PITCH), 1.0f);  // the answer came first
    EXPECT_EQ(SimConfig.gimbalPitchGain, 110);
    EXPECT_EQ(SimConfig.levelVelocity, 65);
}

TEST_F(IntegrityTest, VerifyIsDimmedWithReadAndWriteWhileACalibrationRuns)
{
    uint8_t frame[29] = {};
    frame[27] = 0x04;  // bit 10: a calibration runs
    frame[28] = 129;
    DeliverFrame(1, Bytes(frame, frame + sizeof frame));
    for (int control : {READ_BUTTON, WRITE_BUTTON, VERIFY_BUTTON})
        EXPECT_EQ(ControlAttribute(MAIN_PANEL, control, ATTR_DIMMED), 1) << control;
    frame[27] = 0;
    frame[28] = 1;
    DeliverFrame(1, Bytes(frame, frame + sizeof frame));
    EXPECT_EQ(ControlAttribute(MAIN_PANEL, VERIFY_BUTTON, ATTR_DIMMED), 0);
}

// The command waiting in the scheduler's slot is shown by name until it is
// sent, and the operator can cancel it.  Pressed while the link is off it
// is held, and says so.
TEST_F(IntegrityTest, AWaitingCommandIsShownAndCanBeCancelled)
{
    struct Case {
        int page;  // 0: MAIN_PANEL
        int button;
        const char *english;
    };
    const Case cases[] = {
        {1, MONITOR_CALIB_COMPASS, "Waiting to send: compass calibration"},
        {1, MONITOR_CALIB_RANGE, "Waiting to send: stick range calibration"},
        {1, MONITOR_CALIB_CENTER, "Waiting to send: stick centre calibration"},
        {1, MONITOR_CALIB_REVERSE, "Waiting to send: channel reverse calibration"},
        {0, READ_BUTTON, "Waiting to send: configuration read"},
        {0, WRITE_BUTTON, "Waiting to send: configuration write"},
    };
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);  // disconnected
    ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX), 0);
    EXPECT_FALSE(UiTestControlShown(MAIN_PANEL, PENDING_STATUS));
    EXPECT_FALSE(UiTestControlShown(MAIN_PANEL, PENDING_CANCEL_BUTTON));
    for (const Case &c : cases) {
        ASSERT_EQ(UiTestClick(c.page == 1 ? MONITOR_PAGE : MAIN_PANEL, c.button), 0);
        EXPECT_EQ(ControlText(MAIN_PANEL, PENDING_STATUS),
                  std::string(c.english) +
                      "\nHeld: the link closed before it was sent — Send or Cancel");
        EXPECT_TRUE(UiTestControlShown(MAIN_PANEL, PENDING_STATUS));
        EXPECT_TRUE(UiTestControlShown(MAIN_PANEL, PENDING_CANCEL_BUTTON));
    }
    ASSERT_EQ(UiTestClick(MAIN_PANEL, PENDING_CANCEL_BUTTON), 0);
    EXPECT_EQ(CalibFlag, 0);
    EXPECT_FALSE(UiTestControlShown(MAIN_PANEL, PENDING_STATUS));
    EXPECT_FALSE(UiTestControlShown(MAIN_PANEL, PENDING_CANCEL_BUTTON));
    // Connected, the cancelled command never goes out.
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
    const size_t before = SimWrittenReports().size();
    ASSERT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);
    EXPECT_EQ(SimWrittenReports().size(), before);

    // A compass calibration waits, then goes out and its line goes.
    ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_COMPASS), 0);
    ASSERT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);
    EXPECT_EQ(SimWrittenReports().size(), before + 1);
    EXPECT_FALSE(UiTestControlShown(MAIN_PANEL, PENDING_STATUS));

    // In Chinese; the waiting command survives the switch, held, and is
    // shown.
    ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_COMPASS), 0);
    EXPECT_EQ(ControlText(MAIN_PANEL, PENDING_STATUS), "Waiting to send: compass calibration");
    SwitchLanguage(LANGUAGE_CHINESE);
    EXPECT_EQ(ControlText(MAIN_PANEL, PENDING_STATUS),
              "等待发送：罗盘校准\n已暂停：连接在发送前断开 — 发送或取消");
    EXPECT_TRUE(UiTestControlShown(MAIN_PANEL, PENDING_CANCEL_BUTTON));
}

// A reply's selection that no button stands for lights no button, the line
// beside its group names it, and a write sends it and a save stores it
// unchanged until a button replaces it; 0 lights none and needs no line.
// The lines follow a language switch both ways.
TEST_F(IntegrityTest, ASelectionNoButtonStandsForIsNamedBesideItsGroupAndKept)
{
    struct Line {
        int display;
        const char *english, *chinese;
    };
    const Line lines[] = {
        {BASIC_AIRFRAME_OTHER, "Airframe 9 — not one of these", "机型 9 — 不在上列之中"},
        {BASIC_RECEIVER_OTHER, "Receiver 7 — not one of these", "接收机 7 — 不在上列之中"},
        {BASIC_FAILSAFE_OTHER, "Failsafe 9 — not one of these", "失控保护 9 — 不在上列之中"},
    };
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        SCOPED_TRACE(language == LANGUAGE_ENGLISH ? "English" : "Chinese");
        FreshIn(language);
        auto expectLines = [&](uint8_t shownIn) {
            for (const Line &line : lines) {
                EXPECT_TRUE(UiTestControlShown(BASIC_PAGE, line.display)) << line.english;
                EXPECT_EQ(Shown(line.display),
                          shownIn == LANGUAGE_ENGLISH ? line.english : line.chinese);
            }
        };
        ASSERT_EQ(Deliver(ControllerReply()), 1);  // airframe 4, receiver 1, failsafe 2
        ASSERT_EQ(Deliver(ControllerReply().U8(0, 9).U8(1, 7).U8(6, 9)), 1);
        EXPECT_EQ(LitButtons(), "00000000 0000 0000");
        expectLines(language);
        EXPECT_FALSE(UiTestMarked(BASIC_PAGE, BASIC_AIRFRAME_1));
        Write();
        EXPECT_EQ(LastWrite()[0], 9);
        EXPECT_EQ(LastWrite()[1], 7);
        EXPECT_EQ(LastWrite()[6], 9);
        Bytes saved = SaveFile("other-selection");
        ASSERT_EQ(saved.size(), 272u);
        EXPECT_EQ(Bytes(saved.begin() + 96, saved.begin() + 98), (Bytes{9, 0}));
        EXPECT_EQ(saved[60], 7);
        EXPECT_EQ(Bytes(saved.begin() + 74, saved.begin() + 76), (Bytes{9, 0}));

        // The other language says the same.
        const uint8_t other = language == LANGUAGE_ENGLISH ? LANGUAGE_CHINESE : LANGUAGE_ENGLISH;
        SwitchLanguage(other);
        Reconnect();
        EXPECT_EQ(LitButtons(), "00000000 0000 0000");
        expectLines(other);

        // A button replaces the value and its line.
        ASSERT_EQ(UiTestClick(BASIC_PAGE, BASIC_AIRFRAME_5), 0);
        EXPECT_FALSE(UiTestControlShown(BASIC_PAGE, BASIC_AIRFRAME_OTHER));
        Write();
        EXPECT_EQ(LastWrite()[0], 5);

        // Nothing chosen: no button, no line, the default goes out.
        ASSERT_EQ(Deliver(ControllerReply().U8(0, 0).U8(1, 0).U8(6, 0)), 1);
        EXPECT_EQ(LitButtons(), "00000000 0000 0000");
        for (const Line &line : lines)
            EXPECT_FALSE(UiTestControlShown(BASIC_PAGE, line.display)) << line.english;
        Write();
        EXPECT_EQ(LastWrite()[0], 1);
        EXPECT_EQ(LastWrite()[1], 2);
        EXPECT_EQ(LastWrite()[6], 1);
    }
}

// A loaded selection beyond the write's 8-bit field is brought into it in
// both records (its low byte), named in the load's message, and shown as
// any selection: its button lit, or none and the line.
TEST_F(IntegrityTest, ALoadedSelectionBeyondItsFieldIsBroughtIntoItAndNamed)
{
    const struct {
        uint16_t failsafe;  // in the file
        const char *named;  // in the message
        const char *lit;    // the failsafe buttons
        bool line;
    } cases[] = {
        {259, "Failsafe: Failsafe mode 3", "0010", false},
        {265, "Failsafe: 9", "0000", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failsafe);
        Fresh();
        ASSERT_EQ(Deliver(ControllerReply()), 1);  // failsafe 2
        UiTestClearPopups();
        Bytes file = FileWithFloats({});
        file[74] = uint8_t(c.failsafe);
        file[75] = uint8_t(c.failsafe >> 8);
        LoadFile("wide-selection", file);
        ExpectOnePopup("Message",
                       std::string("These settings of the file lay beyond their range and were "
                                   "brought into it！\n") +
                           c.named);
        EXPECT_EQ(LitButtons().substr(14), c.lit);
        EXPECT_EQ(UiTestControlShown(BASIC_PAGE, BASIC_FAILSAFE_OTHER), c.line);
        EXPECT_EQ(Para.failsafeMode, c.failsafe & 0xFF);
        EXPECT_EQ(UiTestToolTip(BASIC_PAGE, BASIC_FAILSAFE_1), "Controller: Failsafe mode 2");
        Write();
        EXPECT_EQ(LastWrite()[6], c.failsafe & 0xFF);
        const Bytes saved = SaveFile("wide-selection");
        EXPECT_EQ(Bytes(saved.begin() + 74, saved.begin() + 76),
                  (Bytes{uint8_t(c.failsafe & 0xFF), 0}));
    }
}

// Marks, tool tips and Verify's lines name a selection by its button's
// caption, in the panels' language.
TEST_F(IntegrityTest, MarksAndVerifyNameASelectionByItsCaption)
{
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        SCOPED_TRACE(int(language));
        FreshIn(language);
        const bool english = language == LANGUAGE_ENGLISH;
        ASSERT_EQ(Deliver(ControllerReply().U8(0, 8)), 1);  // Octo +
        ASSERT_EQ(UiTestClick(BASIC_PAGE, BASIC_AIRFRAME_4), 0);  // Hexa +
        const std::string mark = english ? "Controller: Octo +" : "飞控：八旋翼十字型";
        EXPECT_EQ(UiTestToolTip(BASIC_PAGE, BASIC_AIRFRAME_4), mark);
        EXPECT_EQ(UiTestAccessibleDescription(BASIC_PAGE, BASIC_AIRFRAME_1), mark);
        UiTestClearPopups();
        ASSERT_EQ(UiTestClick(MAIN_PANEL, VERIFY_BUTTON), 0);
        ASSERT_EQ(Deliver(ControllerReply().U8(0, 8)), 1);
        ExpectOnePopup(english ? "Message" : "系统消息",
                       english ? "These settings differ from the controller！\n"
                                 "Airframe: pages Hexa +, controller Octo +"
                               : "以下参数与飞控不同！\n机架类型：页面 六旋翼十字型，飞控 八旋翼十字型");
    }
}

// A low-battery warning below the auto-landing voltage is shown beside the
// voltages and on the difference line, from whatever source, in the
// panels' language; the write still sends it.
TEST_F(IntegrityTest, AWarningBelowTheLandingVoltageIsShownButNotRefused)
{
    const std::string english =
        "Low-battery warning 14.10 V is below auto-landing 14.40 V: the aircraft would land "
        "before it warns";
    const std::string chinese = "低电压报警 14.10 V 低于自动降落 14.40 V：飞行器会先降落，不会报警";
    struct Case {
        const char *source;
        uint8_t language;
        std::function<void()> fill;
        const char *status;  // the difference line's first line
    };
    const Case cases[] = {
        {"typed after a read", LANGUAGE_ENGLISH,
         [] {
             ASSERT_EQ(Deliver(ControllerReply()), 1);  // 14.90 V, 14.40 V
             Enter(BASIC_LOW_VOLTAGE, "14.1");
         },
         "1 setting differs from the controller's settings as read at 14:03:12"},
        {"a reply", LANGUAGE_ENGLISH,
         [] { ASSERT_EQ(Deliver(ControllerReply().U16(2, 1410)), 1); },
         "The pages match the controller's settings as read at 14:03:12"},
        {"a file, nothing read", LANGUAGE_ENGLISH,
         [] { LoadFile("contradiction", FileWithFloats({{4, 141.0f}, {8, 144.0f}})); },
         "Controller settings not read yet"},
        {"typed after a read, Chinese", LANGUAGE_CHINESE,
         [] {
             ASSERT_EQ(Deliver(ControllerReply()), 1);
             Enter(BASIC_LOW_VOLTAGE, "14.1");
         },
         "1 项参数与 14:03:12 读取的飞控参数不同"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        FreshIn(c.language);
        const bool inEnglish = c.language == LANGUAGE_ENGLISH;
        EXPECT_FALSE(UiTestControlShown(BASIC_PAGE, BASIC_VOLTAGE_CHECK));
        c.fill();
        EXPECT_TRUE(UiTestControlShown(BASIC_PAGE, BASIC_VOLTAGE_CHECK));
        EXPECT_EQ(Shown(BASIC_VOLTAGE_CHECK), inEnglish ? english : chinese);
        EXPECT_EQ(ControlText(MAIN_PANEL, CONFIG_DIFF_STATUS),
                  std::string(c.status) + "\n" +
                      (inEnglish ? "Low-battery warning below auto-landing voltage"
                                 : "低电压报警低于自动降落电压"));
        Write();
        EXPECT_EQ(PayloadU16(LastWrite(), 2), 1410);
        EXPECT_EQ(PayloadU16(LastWrite(), 4), 1440);

        // Equal is no contradiction: the warning comes as the landing starts.
        Enter(BASIC_LOW_VOLTAGE, "14.4");
        EXPECT_FALSE(UiTestControlShown(BASIC_PAGE, BASIC_VOLTAGE_CHECK));
        EXPECT_EQ(ControlText(MAIN_PANEL, CONFIG_DIFF_STATUS).find('\n'), std::string::npos);
    }
}

// Every text the program writes is written again in the new language by a
// switch, both ways: the calibration's status, state and instruction, the
// held command, the lines beside the selections, the voltages and the
// reverse boxes, and the difference line.
TEST_F(IntegrityTest, ASwitchRewritesEveryTextTheProgramWrote)
{
    int (*const savedClock)(void) = ReverseSentClock;
    ReverseSentClock = [] { return 14 * 60 + 5; };
    struct Text {
        int *panel;
        int control;
        const char *english, *chinese;
    };
    const Text always[] = {
        {&MAIN_PANEL, PENDING_STATUS,
         "Waiting to send: compass calibration\n"
         "Held: the link closed before it was sent — Send or Cancel",
         "等待发送：罗盘校准\n已暂停：连接在发送前断开 — 发送或取消"},
        {&BASIC_PAGE, BASIC_AIRFRAME_OTHER, "Airframe 9 — not one of these", "机型 9 — 不在上列之中"},
        {&BASIC_PAGE, BASIC_VOLTAGE_CHECK,
         "Low-battery warning 14.10 V is below auto-landing 14.40 V: the aircraft would land "
         "before it warns",
         "低电压报警 14.10 V 低于自动降落 14.40 V：飞行器会先降落，不会报警"},
        {&MONITOR_PAGE, MONITOR_REVERSE_SENT, "Last sent 14:05: channel 2 reversed",
         "上次发送 14:05：通道 2 反向"},
        {&MAIN_PANEL, CONFIG_DIFF_STATUS,
         "Controller settings not read yet\nLow-battery warning below auto-landing voltage",
         "尚未读取飞控参数\n低电压报警低于自动降落电压"},
    };
    // The calibration's texts: finished before the first switch, running
    // before the switch back.
    const Text finished[] = {
        {&MONITOR_PAGE, MONITOR_CALIB_STATUS, "Compass", "罗盘校准"},
        {&MONITOR_PAGE, MONITOR_CALIB_STATE, "Finished", "已完成"},
    };
    const Text running[] = {
        {&MONITOR_PAGE, MONITOR_CALIB_STATUS, "Reverse...", "反舵校准..."},
        {&MONITOR_PAGE, MONITOR_CALIB_STATE, "Running", "进行中"},
        {&MONITOR_PAGE, MONITOR_CALIB_HINT, "Move each stick; the checked channels are reversed",
         "请拨动每个摇杆；勾选的通道被反转"},
    };
    for (uint8_t from : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        SCOPED_TRACE(from == LANGUAGE_ENGLISH ? "from English" : "from Chinese");
        FreshIn(from);
        ASSERT_EQ(Deliver(ControllerReply().U8(0, 9).U16(2, 1410)), 1);
        ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX), 0);
        ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_REVERSE_2), 0);
        ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_REVERSE), 0);
        ASSERT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);
        for (const auto &[calibration, texts] :
             {std::pair{uint8_t(1), finished}, std::pair{uint8_t(133), running}}) {
            ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_COMPASS), 0);
            Bytes frame(29, 0);
            frame[27] = calibration >= 129 ? 0x04 : 0x00;  // bit 10: running
            frame[28] = calibration;
            DeliverFrame(1, frame);
            const uint8_t to = LanguageSetting == LANGUAGE_ENGLISH ? LANGUAGE_CHINESE
                                                                   : LANGUAGE_ENGLISH;
            SwitchLanguage(to);
            std::vector<Text> all(std::begin(always), std::end(always));
            all.insert(all.end(), texts, texts + (calibration == 1 ? 2 : 3));
            for (const Text &t : all)
                EXPECT_EQ(ControlText(*t.panel, t.control),
                          to == LANGUAGE_ENGLISH ? t.english : t.chinese)
                    << "control " << t.control << ", calibration " << int(calibration);
            Reconnect();
            ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX), 0);
        }
    }
    ReverseSentClock = savedClock;
}

}  // namespace
