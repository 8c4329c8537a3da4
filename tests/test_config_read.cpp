// Reading the configuration back: a reply from the controller onto the
// pages, the battery type it implies, too-short replies, and a write read
// back from the simulated controller.
#include "tests/params_support.h"

#include <climits>
#include <cstring>
#include <tuple>

namespace {

using ReadTest = ParamsTest;

struct ShownValue {
    int control;
    float held;
};

// What ControllerReply() puts on the numerics.
const ShownValue CONTROLLER_VALUES[] = {
    {BASIC_LOW_VOLTAGE, 14.9f},   {BASIC_LANDING_VOLTAGE, 14.4f}, {BASIC_BYTE_SETTING, 200.0f},
    {GAIN_ATTITUDE, -1.5f},       {GAIN_HEIGHT, 0.57f},           {GAIN_GPS, 4.35f},
    {GAIN_LEVEL_VELOCITY, 6.5f},  {GAIN_VERTICAL_VELOCITY, -1.2f}, {GAIN_GIMBAL_ROLL, 10.91f},
    {GAIN_GIMBAL_PITCH, -0.01f},  {GAIN_SETTING_A, -3.0f},        {GAIN_SETTING_B, 32767.0f},
};

TEST_F(ReadTest, ReplyFillsThePagesAndTheSelectionsInEitherLanguage)
{
    for (auto [language, title, text] :
         {std::tuple{LANGUAGE_ENGLISH, "Message", "Read Successful！"},
          std::tuple{LANGUAGE_CHINESE, "系统消息", "参数读取成功！"}}) {
        LanguageSetting = language;
        UiTestClearPopups();
        EXPECT_EQ(Deliver(ControllerReply()), 1);
        ExpectOnePopup(title, text);
        for (const ShownValue &v : CONTROLLER_VALUES)
            EXPECT_EQ(Held(v.control), v.held) << "control " << v.control;
        EXPECT_EQ(IntValue(GAIN_INFO_1), 1);
        EXPECT_EQ(IntValue(GAIN_INFO_2), -1);
        EXPECT_EQ(IntValue(GAIN_INFO_3), 123456);
        EXPECT_EQ(IntValue(GAIN_INFO_4), INT_MIN);
        EXPECT_EQ(UiTestShownText(GAIN_PAGE, GAIN_INFO_3), "123456");
        EXPECT_EQ(LitButtons(), "00010000 1000 0100");
        EXPECT_EQ(Para.airframeType, 4);
        EXPECT_EQ(Para.receiverType, 1);
        EXPECT_EQ(Para.failsafeMode, 2);
        EXPECT_EQ(IntValue(BASIC_BATTERY_TYPE), 3);
        EXPECT_EQ(Limits(BASIC_LOW_VOLTAGE), std::pair(17.1, 14.0));
        EXPECT_EQ(Limits(BASIC_LANDING_VOLTAGE), std::pair(17.1, 14.0));
    }
    EXPECT_TRUE(SimWrittenReports().empty());  // reading sends nothing back
}

// A write right after a read sends the controller exactly its own values,
// whatever their decimals, and none of its opaque block or information.
TEST_F(ReadTest, WriteAfterAReplySendsTheReplysSettingsBack)
{
    Reply reply = ControllerReply();
    reply.U16(2, 747).U16(4, 1091).U16(10, 57).U16(12, 435).U16(14, 62).U16(16, 11);
    reply.U16(18, -5).U16(20, 32767).U16(8, -32768);
    ASSERT_EQ(Deliver(reply), 1);
    Write();
    const std::vector<uint8_t> sent = LastWrite();
    ASSERT_EQ(sent.size(), size_t(CONFIG_WRITE_LENGTH));
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(sent[i], reply.bytes[i]) << "payload byte " << i;
    for (int i = 26; i < CONFIG_WRITE_LENGTH; ++i)
        EXPECT_EQ(sent[i], 0) << "payload byte " << i;
    for (uint8_t b : ConfigData.opaqueBytes)
        EXPECT_EQ(b, 0);
    EXPECT_EQ(ConfigData.infoValue3, 123456u);  // kept, never sent
}

// The largest and smallest value of every field, read and written back.
TEST_F(ReadTest, FieldExtremesSurviveAReadAndAWrite)
{
    Reply highest, lowest;
    highest.U8(0, 8).U8(1, 4).U16(2, 65535).U16(4, 65535).U8(6, 4).U8(7, 255);
    lowest.U8(0, 1).U8(1, 1).U16(2, 0).U16(4, 0).U8(6, 1).U8(7, 0);
    for (size_t offset = 8; offset < 26; offset += 2) {
        highest.U16(offset, 32767);
        lowest.U16(offset, -32768);
    }
    for (const Reply *reply : {&highest, &lowest}) {
        ASSERT_EQ(Deliver(*reply), 1);
        Write();
        const std::vector<uint8_t> sent = LastWrite();
        ASSERT_EQ(sent.size(), size_t(CONFIG_WRITE_LENGTH));
        for (int i = 0; i < 26; ++i)
            EXPECT_EQ(sent[i], reply->bytes[i]) << "payload byte " << i;
    }
}

TEST_F(ReadTest, ShortReplyShowsTheChineseFirmwareMessageAndChangesNothing)
{
    ASSERT_EQ(Deliver(ControllerReply()), 1);
    Para.reserved4[3] = 0x5A;
    const std::vector<double> pages = PageState();
    const std::vector<long long> config = ConfigFields(ConfigData);
    uint8_t para[sizeof Para];
    std::memcpy(para, &Para, sizeof Para);

    Reply other;  // every field different from the first reply
    other.U8(0, 2).U8(1, 3).U16(2, 800).U8(6, 4).U16(8, 99).U32(26, 7);
    std::vector<uint8_t> shortReply(other.bytes.begin(), other.bytes.begin() + 53);
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        LanguageSetting = language;
        UiTestClearPopups();
        EXPECT_EQ(Deliver(shortReply), 0);
        ExpectOnePopup("固件版本低", "检测到固件版本过低，请更新固件！");
        EXPECT_EQ(PageState(), pages);
        EXPECT_EQ(ConfigFields(ConfigData), config);
        EXPECT_EQ(std::memcmp(para, &Para, sizeof Para), 0);
    }
}

TEST_F(ReadTest, RepliesOf54And55BytesDecodeAlike)
{
    ASSERT_EQ(Deliver(ControllerReply()), 1);
    const std::vector<double> pages = PageState();
    const std::vector<long long> config = ConfigFields(ConfigData);

    Reply other;
    other.U8(0, 7).U8(1, 2).U16(2, 2000).U8(6, 3).U16(14, 30).U32(38, 9);
    ASSERT_EQ(Deliver(other), 1);
    ASSERT_NE(PageState(), pages);

    std::vector<uint8_t> longer = ControllerReply().bytes;
    longer.push_back(0x77);
    EXPECT_EQ(Deliver(longer), 1);
    EXPECT_EQ(PageState(), pages);
    EXPECT_EQ(ConfigFields(ConfigData), config);
}

// The battery type follows the reply's low-battery voltage; both window
// bounds are exclusive.  Battery type 3 (14.0 to 17.1 V) is in force before
// each reply; the landing voltage of each row lies inside the limits it
// should end with, so that they show unstretched.
TEST_F(ReadTest, LowVoltageWindowsChooseTheBatteryType)
{
    struct Case {
        int lowVoltage;   // hundredths
        int landing;      // hundredths
        int type;         // 0: the battery type and limits stay at type 3
    };
    const Case cases[] = {
        {700, 1500, 0},   {701, 701, 1},    {869, 869, 1},    {870, 1500, 0},
        {1000, 1500, 0},  {1001, 1001, 2},  {1259, 1259, 2},  {1260, 1500, 0},
        {1400, 1500, 0},  {1401, 1401, 3},  {1709, 1709, 3},  {1710, 1500, 0},
        {1750, 1500, 0},  {1751, 1751, 4},  {2129, 2129, 4},  {2130, 1500, 0},
        {2131, 1500, 0},  {2135, 1500, 0},  {2139, 1500, 0},  {2140, 1500, 0},
        {2141, 2141, 5},  {2549, 2549, 5},  {2550, 1500, 0},  {0, 1500, 0},
        {65535, 1500, 0},
    };
    const std::pair<double, double> window[] = {
        {8.7, 7.0}, {12.6, 10.0}, {17.1, 14.0}, {21.3, 17.5}, {25.5, 21.4}};
    for (const Case &c : cases) {
        SCOPED_TRACE("lowVoltage " + std::to_string(c.lowVoltage));
        ASSERT_EQ(UiTestChooseItem(BASIC_PAGE, BASIC_BATTERY_TYPE, 3), 0);
        ASSERT_EQ(Deliver(ControllerReply().U16(2, c.lowVoltage).U16(4, c.landing)), 1);
        const float low = float(c.lowVoltage / 100.0);
        EXPECT_EQ(Held(BASIC_LOW_VOLTAGE), low);
        EXPECT_EQ(Held(BASIC_LANDING_VOLTAGE), float(c.landing / 100.0));
        const auto expected = window[(c.type ? c.type : 3) - 1];
        EXPECT_EQ(IntValue(BASIC_BATTERY_TYPE), c.type ? c.type : 3);
        EXPECT_EQ(Limits(BASIC_LANDING_VOLTAGE), expected);
        if (c.type) {
            EXPECT_EQ(Limits(BASIC_LOW_VOLTAGE), expected);
        } else {
            // a voltage outside the old limits stretches them to hold it
            EXPECT_EQ(Limits(BASIC_LOW_VOLTAGE),
                      std::pair(std::max(expected.first, double(low)),
                                std::min(expected.second, double(low))));
        }
    }
}

// Limits of an earlier battery type never move the reply's values, so the
// next write sends the controller's own settings back.
TEST_F(ReadTest, ReplyValuesSurviveTheLimitsOfAnEarlierBatteryType)
{
    struct Case {
        int lowVoltage, landing;       // the reply, hundredths
        int type;                      // battery type afterwards
        std::pair<double, double> lowLimits, landingLimits;
    };
    const Case cases[] = {
        // type 1 replaces type 5; the landing voltage lies inside its window
        {747, 720, 1, {8.7, 7.0}, {8.7, 7.0}},
        // a landing voltage below the new window stretches its limits
        {747, 650, 1, {8.7, 7.0}, {8.7, 6.5}},
        // no window: type 5 stays, its limits stretch to the reply's values
        {500, 2200, 5, {25.5, 5.0}, {25.5, 21.4}},
        {3000, 100, 5, {30.0, 21.4}, {25.5, 1.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("lowVoltage " + std::to_string(c.lowVoltage) + " landing " +
                     std::to_string(c.landing));
        ASSERT_EQ(UiTestChooseItem(BASIC_PAGE, BASIC_BATTERY_TYPE, 5), 0);
        ASSERT_EQ(Limits(BASIC_LOW_VOLTAGE), std::pair(25.5, 21.4));
        ASSERT_EQ(Deliver(ControllerReply().U16(2, c.lowVoltage).U16(4, c.landing)), 1);
        EXPECT_EQ(Held(BASIC_LOW_VOLTAGE), float(c.lowVoltage / 100.0));
        EXPECT_EQ(Held(BASIC_LANDING_VOLTAGE), float(c.landing / 100.0));
        EXPECT_EQ(IntValue(BASIC_BATTERY_TYPE), c.type);
        EXPECT_EQ(Limits(BASIC_LOW_VOLTAGE), c.lowLimits);
        EXPECT_EQ(Limits(BASIC_LANDING_VOLTAGE), c.landingLimits);
        Write();
        const std::vector<uint8_t> sent = LastWrite();
        EXPECT_EQ(PayloadU16(sent, 2), c.lowVoltage);
        EXPECT_EQ(PayloadU16(sent, 4), c.landing);
    }
}

// A selection outside its range is stored as received, lights no button
// (the earlier choice goes out) and is written back unchanged, except 0,
// which a write replaces by its default.
TEST_F(ReadTest, OutOfRangeSelectionsAreStoredButLightNoButton)
{
    struct Case {
        uint8_t airframe, receiver, failsafe;  // in the reply
        uint8_t sentAirframe, sentReceiver, sentFailsafe;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 2, 1},
        {9, 5, 5, 9, 5, 5},
        {255, 200, 17, 255, 200, 17},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("airframe " + std::to_string(c.airframe));
        ASSERT_EQ(Deliver(ControllerReply()), 1);
        ASSERT_EQ(Deliver(ControllerReply().U8(0, c.airframe).U8(1, c.receiver).U8(6, c.failsafe)), 1);
        EXPECT_EQ(LitButtons(), "00000000 0000 0000");
        EXPECT_EQ(ConfigData.airframeType, c.airframe);
        EXPECT_EQ(ConfigData.receiverType, c.receiver);
        EXPECT_EQ(ConfigData.failsafeMode, c.failsafe);
        EXPECT_EQ(Para.airframeType, c.airframe);
        EXPECT_EQ(Para.receiverType, c.receiver);
        EXPECT_EQ(Para.failsafeMode, c.failsafe);
        Write();
        const std::vector<uint8_t> sent = LastWrite();
        ASSERT_EQ(sent.size(), size_t(CONFIG_WRITE_LENGTH));
        EXPECT_EQ(sent[0], c.sentAirframe);
        EXPECT_EQ(sent[1], c.sentReceiver);
        EXPECT_EQ(sent[6], c.sentFailsafe);
        EXPECT_EQ(Para.airframeType, c.airframe);  // the defaults stay out of Para
        EXPECT_EQ(LitButtons(), "00000000 0000 0000");
    }
}

// Against the simulated controller acting as a real one: what the
// operator set and wrote comes back from the controller unchanged.  The
// buttons are pressed on the monitor page, where the send timer sends.
class ReadBackTest : public ParamsTest {
public:
    void SetUp() override
    {
        ParamsTest::SetUp();
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);  // off
        SimUseController();
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        ASSERT_EQ(Com.connected, 1);
    }
    // Presses `button` on the monitor page, lets the send timer send the
    // command and the receive timer tick until the answer's pop-up showed.
    static void PressAndAwait(int button, const std::string &popup)
    {
        UiTestClearPopups();
        ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX), 0);
        const size_t sent = SimWrittenReports().size();
        ASSERT_EQ(UiTestClick(MAIN_PANEL, button), 0);
        EXPECT_EQ(SimWrittenReports().size(), sent);  // waits for the send tick
        ASSERT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);
        EXPECT_EQ(SimWrittenReports().size(), sent + 1);
        TickReceiveUntil([] { return !UiTestPopups().empty(); });
        ExpectOnePopup("Message", popup);
        ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX), 0);
    }
};

TEST_F(ReadBackTest, WrittenValuesComeBackOnThePages)
{
    struct Edit {
        int control;
        const char *typed;
        float held;  // on the page after the read-back
    };
    const Edit edits[] = {
        {BASIC_LOW_VOLTAGE, "7.2", 7.2f},      {BASIC_LANDING_VOLTAGE, "6.95", 6.95f},
        {BASIC_BYTE_SETTING, "31", 31.0f},     {GAIN_ATTITUDE, "1.237", 1.23f},
        {GAIN_HEIGHT, "0.57", 0.57f},          {GAIN_GPS, "-2.5", -2.5f},
        {GAIN_LEVEL_VELOCITY, "6.25", 6.2f},   {GAIN_VERTICAL_VELOCITY, "1.15", 1.1f},
        {GAIN_GIMBAL_ROLL, "-0.057", -0.05f},  {GAIN_GIMBAL_PITCH, "10.91", 10.91f},
        {GAIN_SETTING_A, "-3", -3.0f},         {GAIN_SETTING_B, "1200", 1200.0f},
    };
    for (const Edit &e : edits)
        Enter(e.control, e.typed);
    ASSERT_EQ(UiTestClick(BASIC_PAGE, BASIC_AIRFRAME_7), 0);
    ASSERT_EQ(UiTestClick(BASIC_PAGE, BASIC_RECEIVER_4), 0);
    ASSERT_EQ(UiTestClick(BASIC_PAGE, BASIC_FAILSAFE_3), 0);
    PressAndAwait(WRITE_BUTTON, "Write Successful！");
    EXPECT_EQ(SimConfig.lowVoltage, 720);
    EXPECT_EQ(SimConfig.gimbalPitchGain, 1091);

    // The pages show something else, then the controller's answer.
    ASSERT_EQ(UiTestClick(BASIC_PAGE, BASIC_AIRFRAME_2), 0);
    for (const Edit &e : edits)
        SetCtrlVal(PageOf(e.control), e.control, 0.0);
    PressAndAwait(READ_BUTTON, "Read Successful！");
    for (const Edit &e : edits)
        EXPECT_EQ(Held(e.control), e.held) << "control " << e.control;
    EXPECT_EQ(LitButtons(), "00000010 0001 0010");
    EXPECT_EQ(IntValue(BASIC_BATTERY_TYPE), 1);  // 7.20 V
    EXPECT_EQ(IntValue(GAIN_INFO_1), int(SimConfig.infoValue1));
}

TEST_F(ReadBackTest, OlderFirmwaresShortReplyEndsTheTickWithoutTheLed)
{
    ASSERT_EQ(UiTestClick(BASIC_PAGE, BASIC_AIRFRAME_5), 0);
    const std::vector<double> pages = PageState();
    SimSetFault(SIM_FAULT_SHORT_REPLY, true);
    ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);  // basic page: at once
    const int led = IntValue(LINK_LED);
    TickReceiveUntil([] { return !UiTestPopups().empty(); });
    ExpectOnePopup("固件版本低", "检测到固件版本过低，请更新固件！");
    EXPECT_EQ(Com.rxLength, 53);
    EXPECT_EQ(IntValue(LINK_LED), led);
    EXPECT_EQ(PageState(), pages);
    EXPECT_EQ(ConfigData.airframeType, 5);
}

}  // namespace
