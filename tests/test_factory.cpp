// The factory-defaults command: both records, the pages and the factory
// configuration write.
#include "tests/params_support.h"

#include <cstring>

namespace {

using FactoryTest = ParamsTest;

const char FACTORY_QUESTION[] = "Restore factory settings and write them to the controller now?";

// The operator presses the factory button and answers the question `yes`.
void PressFactory(int yes = 1)
{
    UiTestAnswerNextConfirm(yes);
    ASSERT_EQ(UiTestClick(MAIN_PANEL, FACTORY_BUTTON), 0);
}

const std::vector<uint8_t> FACTORY_WRITE = {
    0x01, 0x03, 0x43, 0x04, 0x38, 0x04, 0x01, 0x0F, 0x64, 0x00, 0x64, 0x00, 0x64,
    0x00, 0x3C, 0x00, 0x28, 0x00, 0x64, 0x00, 0x64, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x02, 0x03, 0x04, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};

struct ShownValue {
    int control;
    float held;
};

const ShownValue FACTORY_VALUES[] = {
    {BASIC_LOW_VOLTAGE, 10.91f},  {BASIC_LANDING_VOLTAGE, 10.8f},  {BASIC_BYTE_SETTING, 15.0f},
    {GAIN_ATTITUDE, 1.0f},        {GAIN_HEIGHT, 1.0f},             {GAIN_GPS, 1.0f},
    {GAIN_LEVEL_VELOCITY, 6.0f},  {GAIN_VERTICAL_VELOCITY, 4.0f},  {GAIN_GIMBAL_ROLL, 1.0f},
    {GAIN_GIMBAL_PITCH, 1.0f},    {GAIN_SETTING_A, 0.0f},          {GAIN_SETTING_B, 0.0f},
};

void ExpectParaInFactoryState(const uint8_t reservedByte)
{
    EXPECT_EQ(Para.formatMark, 20);
    EXPECT_EQ(Para.lowVoltage, 109.1f);
    EXPECT_EQ(Para.landingVoltage, 108.0f);
    for (float f : Para.spareFloats)
        EXPECT_EQ(f, 0.0f);
    for (float f : Para.attitudeGain)
        EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(Para.heightGain, 1.0f);
    EXPECT_EQ(Para.gpsGain, 1.0f);
    EXPECT_EQ(Para.receiverType, 3);
    EXPECT_EQ(Para.failsafeMode, 1);
    EXPECT_EQ(Para.byteSetting, 15);
    EXPECT_EQ(Para.levelVelocity, 6.0f);
    EXPECT_EQ(Para.verticalVelocity, 4.0f);
    EXPECT_EQ(Para.gainSettingA, 0.0f);
    EXPECT_EQ(Para.gainSettingB, 0.0f);
    EXPECT_EQ(Para.airframeType, 1);
    const int32_t throttle[8] = {100, 100, 100, 100, 0, 0, 0, 0};
    const int32_t pitch[8] = {100, 100, -100, -100, 0, 0, 0, 0};
    const int32_t roll[8] = {-100, 100, 100, -100, 0, 0, 0, 0};
    const int32_t yaw[8] = {100, -100, 100, -100, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(Para.throttleMix, throttle, sizeof throttle), 0);
    EXPECT_EQ(std::memcmp(Para.pitchMix, pitch, sizeof pitch), 0);
    EXPECT_EQ(std::memcmp(Para.rollMix, roll, sizeof roll), 0);
    EXPECT_EQ(std::memcmp(Para.yawMix, yaw, sizeof yaw), 0);
    EXPECT_EQ(Para.gimbalRollGain, 1.0f);
    EXPECT_EQ(Para.gimbalPitchGain, 1.0f);
    EXPECT_EQ(Para.gimbalSpare, 1.0f);
    // never written by the tool
    for (const uint8_t *reserved : {Para.reserved0, Para.reserved1, Para.reserved2,
                                    Para.reserved3, Para.reserved4})
        EXPECT_EQ(reserved[0], reservedByte);
    EXPECT_EQ(Para.infoValue1, 41);
    EXPECT_EQ(Para.infoValue4, -44);
}

// A session with a controller read (a low voltage outside every battery
// window, so the limits stay as loaded), another airframe lit and a
// loaded-file's leftovers in Para.
void PrepareSession()
{
    Reply reply = ControllerReply();
    EXPECT_EQ(ParamsTest::Deliver(reply.U16(2, 1000)), 1);
    Para.reserved0[0] = Para.reserved1[0] = Para.reserved2[0] = 0xA5;
    Para.reserved3[0] = Para.reserved4[0] = 0xA5;
    Para.infoValue1 = 41;
    Para.infoValue4 = -44;
    for (float &f : Para.spareFloats)
        f = 3.0f;
    UiTestClearPopups();
}

TEST_F(FactoryTest, ResetSendsTheFactoryWriteAtOnceEvenFromTheMonitorPage)
{
    PrepareSession();
    ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX), 0);
    const size_t before = SimWrittenReports().size();
    PressFactory();

    ASSERT_EQ(SimWrittenReports().size(), before + 1);
    std::vector<uint8_t> report = {0x00, 0x55, 0xAA, 0x05, 0x00, 0x26, 0x00};
    report.insert(report.end(), FACTORY_WRITE.begin(), FACTORY_WRITE.end());
    report.insert(report.end(), {0xFD, 0x02, 0x16});  // checksum 765
    report.resize(65, 0x00);
    EXPECT_EQ(SimWrittenReports().back(), report);
    ExpectOnePopup("Message", FACTORY_QUESTION);  // the question, then nothing

    for (const ShownValue &v : FACTORY_VALUES)
        EXPECT_EQ(Held(v.control), v.held) << "control " << v.control;
    EXPECT_EQ(LitButtons(), "10000000 0010 1000");
    // left alone: the information; the battery type follows the factory
    // voltages, 3S with its window
    EXPECT_EQ(IntValue(GAIN_INFO_1), 1);
    EXPECT_EQ(IntValue(GAIN_INFO_3), 123456);
    EXPECT_EQ(IntValue(BASIC_BATTERY_TYPE), 2);
    EXPECT_EQ(UiTestShownText(BASIC_PAGE, BASIC_BATTERY_TYPE), "3S LiPo (10.0–12.6 V)");
    EXPECT_EQ(Limits(BASIC_LOW_VOLTAGE), (std::pair<double, double>{12.6, 10.0}));
    EXPECT_EQ(Limits(BASIC_LANDING_VOLTAGE), (std::pair<double, double>{12.6, 10.0}));

    ExpectParaInFactoryState(0xA5);
    EXPECT_EQ(ConfigData.lowVoltage, 1091);
    EXPECT_EQ(ConfigData.infoValue3, 123456u);
    EXPECT_EQ(ConfigData.infoValue2, 0xFFFFFFFFu);
    const uint8_t block[12] = {2, 3, 4, 0, 0, 5, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(ConfigData.opaqueBytes, block, 12), 0);
}

// Disconnected, the reset still takes effect; a later write sends the
// factory values as the page shows them, with the ordinary zero block.
TEST_F(FactoryTest, ResetWhileDisconnectedIsSentByTheNextWrite)
{
    PrepareSession();
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    ASSERT_EQ(Com.connected, 0);
    const size_t before = SimWrittenReports().size();
    PressFactory();
    EXPECT_EQ(SimWrittenReports().size(), before);
    for (const ShownValue &v : FACTORY_VALUES)
        EXPECT_EQ(Held(v.control), v.held) << "control " << v.control;
    ExpectParaInFactoryState(0xA5);

    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    Write();
    std::vector<uint8_t> expected(FACTORY_WRITE.begin(), FACTORY_WRITE.begin() + 26);
    expected.resize(CONFIG_WRITE_LENGTH, 0x00);
    EXPECT_EQ(LastWrite(), expected);
}

// Limits that exclude the factory voltages (a chosen battery type, or the
// window a reply derived) never move them: the page shows what the
// controller is sent, the battery type follows the factory voltages (3S,
// whose window holds both), and a save and a later write agree with it.
TEST_F(FactoryTest, TheFactoryVoltagesArriveWhateverLimitsWereLeftAndTheTypeFollows)
{
    const std::pair<double, double> threeCells = {12.6, 10.0};  // maximum, minimum
    struct Case {
        const char *limitsFrom;
        int batteryItem;      // ring index chosen, or -1
        int replyLowVoltage;  // a reply before, or 0
    };
    const Case cases[] = {
        {"battery type 1", 1, 0},
        {"battery type 5", 5, 0},
        {"reply of a type-3 controller", -1, 1490},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.limitsFrom);
        if (c.batteryItem >= 0) {
            ASSERT_EQ(UiTestChooseItem(BASIC_PAGE, BASIC_BATTERY_TYPE, c.batteryItem), 0);
        }
        if (c.replyLowVoltage != 0) {
            ASSERT_EQ(Deliver(ControllerReply().U16(2, c.replyLowVoltage)), 1);
        }
        PressFactory();
        EXPECT_EQ(ConfigWritePayload(SimWrittenReports().back()), FACTORY_WRITE);
        EXPECT_EQ(Held(BASIC_LOW_VOLTAGE), 10.91f);
        EXPECT_EQ(Held(BASIC_LANDING_VOLTAGE), 10.8f);
        EXPECT_EQ(UiTestShownText(BASIC_PAGE, BASIC_LOW_VOLTAGE), "10.91 V");
        EXPECT_EQ(UiTestShownText(BASIC_PAGE, BASIC_LANDING_VOLTAGE), "10.80 V");
        EXPECT_EQ(Limits(BASIC_LOW_VOLTAGE), threeCells);
        EXPECT_EQ(Limits(BASIC_LANDING_VOLTAGE), threeCells);
        EXPECT_EQ(IntValue(BASIC_BATTERY_TYPE), 2);

        const std::string file = ScratchDir("factory-limits") + "/after.cfg";
        UiTestAnswerNextFileDialog(file);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, SAVE_BUTTON), 0);
        const std::vector<uint8_t> bytes = ReadBytes(file);
        ASSERT_EQ(bytes.size(), 272u);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 4, bytes.begin() + 12),
                  (std::vector<uint8_t>{0x33, 0x33, 0xDA, 0x42, 0x00, 0x00, 0xD8, 0x42}));
        Write();
        EXPECT_EQ(PayloadU16(LastWrite(), 2), 1091);
        EXPECT_EQ(PayloadU16(LastWrite(), 4), 1080);
    }
}

// No, or a question nobody answers, changes nothing and sends nothing.
TEST_F(FactoryTest, NoToTheQuestionChangesNothing)
{
    PrepareSession();
    const std::vector<double> pages = PageState();
    const std::vector<long long> config = ConfigFields(ConfigData);
    const float paraLow = Para.lowVoltage;
    const size_t before = SimWrittenReports().size();
    for (bool answered : {true, false}) {
        UiTestClearPopups();
        if (answered)
            UiTestAnswerNextConfirm(0);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, FACTORY_BUTTON), 0);
        ExpectOnePopup("Message", FACTORY_QUESTION);
        EXPECT_EQ(SimWrittenReports().size(), before);
        EXPECT_EQ(PageState(), pages);
        EXPECT_EQ(ConfigFields(ConfigData), config);
        EXPECT_EQ(Para.lowVoltage, paraLow);
    }
}

// The question says what a Yes does: connected, the factory settings are
// written at once; disconnected, only the pages change and nothing is sent.
TEST_F(FactoryTest, TheQuestionSaysWhetherAnythingIsSentInThePanelsLanguage)
{
    const struct {
        uint8_t language;
        bool connected;
        const char *title, *question;
    } cases[] = {
        {LANGUAGE_ENGLISH, true, "Message", FACTORY_QUESTION},
        {LANGUAGE_ENGLISH, false, "Message",
         "Restore factory settings on the pages? Nothing is sent while the controller is not "
         "connected."},
        {LANGUAGE_CHINESE, true, "系统消息", "恢复出厂设置并立即写入飞控？"},
        {LANGUAGE_CHINESE, false, "系统消息", "将页面恢复为出厂设置？飞控未连接，不会发送任何数据。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.question);
        TearDown();
        SetUp();
        if (c.language == LANGUAGE_CHINESE)
            SwitchLanguage(LANGUAGE_CHINESE);  // the switch closes the link
        if ((Com.connected == 1) != c.connected) {
            ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
        }
        ASSERT_EQ(Com.connected == 1, c.connected);
        UiTestClearPopups();
        const size_t before = SimWrittenReports().size();
        PressFactory();
        ExpectOnePopup(c.title, c.question);
        EXPECT_EQ(Held(BASIC_LOW_VOLTAGE), 10.91f);
        EXPECT_EQ(SimWrittenReports().size(), before + (c.connected ? 1 : 0));
    }
}

TEST_F(FactoryTest, OnlyTheCommitResets)
{
    for (int event : {EVENT_VAL_CHANGED, EVENT_LEFT_DOUBLE_CLICK, EVENT_TIMER_TICK})
        EXPECT_EQ(ResumeFactory(MAIN_PANEL, FACTORY_BUTTON, event, nullptr, 0, 0), 0);
    EXPECT_TRUE(SimWrittenReports().empty());
    EXPECT_EQ(Para.formatMark, 0);
    EXPECT_EQ(ConfigData.receiverType, 0);
    EXPECT_EQ(LitButtons(), "00000000 0000 0000");
}

}  // namespace
