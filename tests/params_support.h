// Shared fixture of the parameter tests: English panels shown, the scripted
// controller connected, both records at their start state; helpers that
// read the pages, pick the configuration writes out of the traffic and hand
// a configuration reply to the program.
#pragma once

#include "app/callbacks.h"
#include "app/shell.h"
#include "files/para.h"
#include "link/connect.h"
#include "link/frame.h"
#include "params/config.h"
#include "sim/sim.h"
#include "tests/support.h"
#include "tests/wire.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// The page a control of the basic or gain page lies on.
inline int PageOf(int control)
{
    if (control == LINK_LED)
        return MAIN_PANEL;
    return control >= GAIN_ATTITUDE && control <= GAIN_INFO_4 ? GAIN_PAGE : BASIC_PAGE;
}

// The single-precision value a numeric holds.
inline float Held(int control)
{
    float value = -12345.0f;
    EXPECT_EQ(GetCtrlVal(PageOf(control), control, &value), 0) << "control " << control;
    return value;
}

// An int control's value: a button, the battery type, an information display.
inline int IntValue(int control)
{
    int value = -12345;
    EXPECT_EQ(GetCtrlVal(PageOf(control), control, &value), 0) << "control " << control;
    return value;
}

// The maximum and minimum of a numeric, in that order.
inline std::pair<double, double> Limits(int control)
{
    double maximum = -1, minimum = -1;
    GetCtrlAttribute(PageOf(control), control, ATTR_MAX_VALUE, &maximum);
    GetCtrlAttribute(PageOf(control), control, ATTR_MIN_VALUE, &minimum);
    return {maximum, minimum};
}

// The sixteen selection buttons, airframe 1 first, as 0/1 digits in one
// string per group: "00010000 1000 0100".
inline std::string LitButtons()
{
    std::string lit;
    for (auto [first, count] : {std::pair{BASIC_AIRFRAME_1, 8}, std::pair{BASIC_RECEIVER_1, 4},
                                std::pair{BASIC_FAILSAFE_1, 4}}) {
        if (!lit.empty())
            lit += ' ';
        for (int b = first; b < first + count; ++b)
            lit += char('0' + IntValue(b));
    }
    return lit;
}

// Everything the two pages show that a reply or a reset may change.
inline std::vector<double> PageState()
{
    std::vector<double> state;
    for (char lit : LitButtons())
        state.push_back(lit);
    for (int c : {BASIC_LOW_VOLTAGE, BASIC_LANDING_VOLTAGE, BASIC_BYTE_SETTING, GAIN_ATTITUDE,
                  GAIN_HEIGHT, GAIN_GPS, GAIN_LEVEL_VELOCITY, GAIN_VERTICAL_VELOCITY,
                  GAIN_GIMBAL_ROLL, GAIN_GIMBAL_PITCH, GAIN_SETTING_A, GAIN_SETTING_B})
        state.push_back(Held(c));
    for (int c : {GAIN_INFO_1, GAIN_INFO_2, GAIN_INFO_3, GAIN_INFO_4, BASIC_BATTERY_TYPE})
        state.push_back(IntValue(c));
    for (int c : {BASIC_LOW_VOLTAGE, BASIC_LANDING_VOLTAGE}) {
        state.push_back(Limits(c).first);
        state.push_back(Limits(c).second);
    }
    return state;
}

// ConfigData field by field (the record has padding), in declared order.
inline std::vector<long long> ConfigFields(const ConfigRecord &c)
{
    std::vector<long long> f = {c.airframeType, c.receiverType};
    for (uint8_t b : c.opaqueBytes)
        f.push_back(b);
    for (long long v : {(long long)c.lowVoltage, (long long)c.landingVoltage,
                        (long long)c.failsafeMode, (long long)c.byteSetting,
                        (long long)c.attitudeGain, (long long)c.heightGain, (long long)c.gpsGain,
                        (long long)c.levelVelocity, (long long)c.verticalVelocity,
                        (long long)c.gimbalRollGain, (long long)c.gimbalPitchGain,
                        (long long)c.gainSettingA, (long long)c.gainSettingB,
                        (long long)c.infoValue1, (long long)c.infoValue2,
                        (long long)c.infoValue3, (long long)c.infoValue4})
        f.push_back(v);
    return f;
}

// A configuration reply built byte by byte at the payload's offsets.
struct Reply {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(CONFIG_REPLY_LENGTH, 0);
    Reply &U8(size_t offset, uint8_t value)
    {
        bytes[offset] = value;
        return *this;
    }
    Reply &U16(size_t offset, int value)
    {
        bytes[offset] = uint8_t(value & 0xFF);
        bytes[offset + 1] = uint8_t((value >> 8) & 0xFF);
        return *this;
    }
    Reply &U32(size_t offset, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = uint8_t(value >> (8 * i));
        return *this;
    }
};

// A controller's configuration unlike the factory one: airframe 4,
// receiver 1, failsafe 2, battery type 3's voltages, every other field set.
inline Reply ControllerReply()
{
    Reply r;
    r.U8(0, 4).U8(1, 1).U16(2, 1490).U16(4, 1440).U8(6, 2).U8(7, 200);
    r.U16(8, -150).U16(10, 57).U16(12, 435).U16(14, 65).U16(16, -12);
    r.U16(18, 1091).U16(20, -1).U16(22, -3).U16(24, 32767);
    r.U32(26, 1).U32(30, 0xFFFFFFFF).U32(34, 123456).U32(38, 0x80000000);
    for (int i = 0; i < 12; ++i)
        r.U8(42 + i, uint8_t(i + 1));
    return r;
}

// The configuration write of one output report: checks the framing
// (report id, sync, command 5, length 38, checksum, end byte, zero padding)
// and returns the 38 payload bytes.
inline std::vector<uint8_t> ConfigWritePayload(const std::vector<uint8_t> &report)
{
    EXPECT_EQ(report.size(), 65u);
    if (report.size() != 65)
        return {};
    const std::vector<uint8_t> head(report.begin(), report.begin() + 7);
    EXPECT_EQ(head, (std::vector<uint8_t>{0x00, 0x55, 0xAA, 0x05, 0x00, 0x26, 0x00}));
    std::vector<uint8_t> payload(report.begin() + 7, report.begin() + 45);
    const uint16_t sum = FrameChecksum(payload);
    EXPECT_EQ(report[45], sum & 0xFF);
    EXPECT_EQ(report[46], (sum >> 8) & 0xFF);
    EXPECT_EQ(report[47], 0x16);
    for (size_t i = 48; i < report.size(); ++i)
        EXPECT_EQ(report[i], 0) << "padding byte " << i;
    return payload;
}

// Little-endian 16-bit value at `offset` of a payload.
inline int PayloadU16(const std::vector<uint8_t> &payload, size_t offset)
{
    return payload.size() < offset + 2 ? -1 : payload[offset] | payload[offset + 1] << 8;
}

class ParamsTest : public ::testing::Test {
public:
    // The difference line shows the times of day of this clock: 14:03:12.
    StillWallClock wallClock;

    void SetUp() override
    {
        StartConnected(LANGUAGE_ENGLISH);
        ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX), 0);
        UiTestClearPopups();
    }
    void TearDown() override
    {
        Disconnect(MAIN_PANEL);
        DiscardPanel(MAIN_PANEL);
        for (int n = 1; n <= 8; ++n)
            DiscardPanel(AirframePanel(n));
        DiscardPanel(HISTORY_PANEL);
    }

    // The operator shows the control's page, types `text` into the numeric
    // and presses Enter.
    static void Enter(int control, const std::string &text)
    {
        const int index = PageOf(control) == GAIN_PAGE ? GAIN_PAGE_INDEX : BASIC_PAGE_INDEX;
        ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, index), 0);
        ASSERT_EQ(UiTestTypeText(PageOf(control), control, text), 0) << "control " << control;
        ASSERT_EQ(UiTestPressEnter(PageOf(control), control), 0) << "control " << control;
    }

    // The operator switches the interface to `language` (1 Chinese, 2
    // English) with LANGUAGE_SELECT; the preference goes to a scratch folder.
    static void SwitchLanguage(uint8_t language)
    {
        UseScratchPreference("params-language");
        ASSERT_EQ(UiTestChooseItem(MAIN_PANEL, LANGUAGE_SELECT, language - 1), 0);
        ASSERT_EQ(LanguageSetting, language);
    }

    // The operator presses the write button (on the basic page: sent at once).
    static void Write() { ASSERT_EQ(UiTestClick(MAIN_PANEL, WRITE_BUTTON), 0); }

    // The payload of the newest configuration write sent.
    static std::vector<uint8_t> LastWrite()
    {
        if (SimWrittenReports().empty()) {
            ADD_FAILURE() << "nothing was written";
            return {};
        }
        return ConfigWritePayload(SimWrittenReports().back());
    }

    // The controller sends a configuration reply and one tick of the
    // receive timer takes it.  Returns 1 when the tick went on to toggle the
    // link LED, 0 when it ended without.
    static int Deliver(const std::vector<uint8_t> &payload)
    {
        EXPECT_EQ(SimQueueFrame(CONFIG_COMMAND, payload.data(), uint16_t(payload.size())), 1);
        const int ledBefore = IntValue(LINK_LED);
        EXPECT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
        EXPECT_EQ(Com.rxCommand, CONFIG_COMMAND);
        return IntValue(LINK_LED) != ledBefore ? 1 : 0;
    }
    static int Deliver(const Reply &reply) { return Deliver(reply.bytes); }
};
