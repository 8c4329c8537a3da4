// The monitor page fed with real-time frames through the receive loop, from
// the scripted simulated controller.
#include "app/shell.h"
#include "calib/calibration.h"
#include "link/connect.h"
#include "link/frame.h"
#include "link/scheduler.h"
#include "monitor/realtime.h"
#include "sim/sim.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Payload = std::vector<uint8_t>;

// A real-time payload of zeros with the given bytes placed at their offsets.
Payload RealTime(std::initializer_list<std::pair<int, uint8_t>> bytes, size_t length = 29)
{
    // The parentheses matter: they ask for `length` zero bytes, where braces would be read as a
    // list of byte values.
    Payload p(length, 0);
    // at() throws on an offset past the end, so a wrong offset fails the test instead of writing
    // outside the payload.
    for (auto [offset, value] : bytes)
        p.at(offset) = value;
    return p;
}

// Low and High split a 16-bit field for the payload, which carries the low byte first. Negative
// values work too: -150 is 0xFF6A, so Low gives 0x6A and High gives 0xFF.
uint8_t Low(int value) { return uint8_t(value & 0xFF); }
uint8_t High(int value) { return uint8_t((value >> 8) & 0xFF); }

// The calibration group: the calibration buttons on the monitor page, the
// read and write buttons beside the tabs.  The reverse boxes stay free.
const int GROUP_ON_PAGE[] = {MONITOR_CALIB_COMPASS, MONITOR_CALIB_RANGE, MONITOR_CALIB_CENTER,
                             MONITOR_CALIB_REVERSE};
// Kept apart from the page's list because these two ids must be looked up on MAIN_PANEL. With the
// four above they make the 6 that DimmedCount returns when the whole group is dimmed.
const int GROUP_ON_MAIN[] = {READ_BUTTON, WRITE_BUTTON};
const int FREE_BOXES[] = {MONITOR_REVERSE_1, MONITOR_REVERSE_2, MONITOR_REVERSE_3,
                          MONITOR_REVERSE_4};

// Each test begins connected in English and ends with a disconnect. A test that needs the other
// language must call Disconnect before it calls Start again; TearDown then closes that second
// connection.
class MonitorTest : public ::testing::Test {
protected:
    void SetUp() override { Start(LANGUAGE_ENGLISH); }
    void TearDown() override { Disconnect(MAIN_PANEL); }

    void Start(uint8_t language)
    {
        StartConnected(language);
    }

    static void Deliver(uint16_t command, const std::vector<uint8_t> &payload)
    {
        DeliverFrame(command, payload);
    }
    // Real-time frames travel under command 1. The tests read the controls straight after this
    // call, so the frame has to be fully handled by the time it returns.
    static void Frame(const Payload &payload) { Deliver(1, payload); }

    static double Real(int control) { return ControlReal(MONITOR_PAGE, control); }
    static int Int(int control) { return ControlInt(MONITOR_PAGE, control); }
    static std::string Status() { return ControlText(MONITOR_PAGE, MONITOR_CALIB_STATUS); }
    static int Attribute(int control, int attribute)
    {
        return ControlAttribute(MONITOR_PAGE, control, attribute);
    }
    // Adds up the dimmed attributes, 1 for a dimmed control and 0 for a free one, so 6 means the
    // whole group and 0 means none of it. Each call also checks the reverse boxes, so a test that
    // only asks for the count still fails if one of them is dimmed.
    static int DimmedCount()
    {
        int n = 0;
        for (int control : GROUP_ON_PAGE)
            n += Attribute(control, ATTR_DIMMED);
        for (int control : GROUP_ON_MAIN)
            n += ControlAttribute(MAIN_PANEL, control, ATTR_DIMMED);
        for (int control : FREE_BOXES)
            EXPECT_EQ(Attribute(control, ATTR_DIMMED), 0) << "reverse boxes stay free";
        return n;
    }
    // Relies on the ids of the 18 bar indicators being consecutive. It gives only how many are
    // lit, not which; the bar test checks the positions.
    static int LitBars()
    {
        int n = 0;
        for (int k = 0; k < 18; k++)
            n += Int(MONITOR_BAR_1 + k);
        return n;
    }
};

TEST_F(MonitorTest, ReadoutsTakeTheirDivisorSignAndWidth)
{
    // Each case fills only the field under test, and the expected number carries divisor, sign and
    // width together. 0xFFFF must read as -1 and show -0.1, while the single byte 255 stays
    // positive and shows 25.5. The flipped -32768 must give 3276.8, so the sign change has to
    // happen in something wider than 16 bits, where 32768 does not fit.
    struct Case {
        const char *what;
        Payload payload;
        int control;
        double shown;
        const char *text;
    } cases[] = {
        {"readout1 -1", RealTime({{0, 0xFF}, {1, 0xFF}}), MONITOR_READOUT_1, -0.1, "-0.1"},
        {"readout4 1234", RealTime({{6, Low(1234)}, {7, High(1234)}}), MONITOR_READOUT_4, 123.4,
         "123.4"},
        {"readout5 100 flipped", RealTime({{8, 100}}), MONITOR_READOUT_5, -10.0, "-10.0"},
        {"readout5 -32768 flipped", RealTime({{8, 0x00}, {9, 0x80}}), MONITOR_READOUT_5, 3276.8,
         "3276.8"},
        {"readout6 -5 flipped", RealTime({{10, 0xFB}, {11, 0xFF}}), MONITOR_READOUT_6, 0.5, "0.5"},
        {"readout7 32767", RealTime({{12, 0xFF}, {13, 0x7F}}), MONITOR_READOUT_7, 3276.7,
         "3276.7"},
        {"readout8 255 unsigned", RealTime({{14, 0xFF}}), MONITOR_READOUT_8, 25.5, "25.5"},
        {"readout9 -150", RealTime({{15, Low(-150)}, {16, High(-150)}}), MONITOR_READOUT_9, -1.5,
         "-1.50"},
        {"readout9 at the odd offset", RealTime({{15, 0x34}, {16, 0x12}}), MONITOR_READOUT_9, 46.6,
         "46.60"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Frame(c.payload);
        // Value and text are checked apart because the text also fixes the number of decimals:
        // -1.5 has to appear as -1.50 in readout 9.
        EXPECT_DOUBLE_EQ(Real(c.control), c.shown);
        EXPECT_EQ(UiTestShownText(MONITOR_PAGE, c.control), c.text);
    }
    // The odd-offset field reaches neither of its neighbours.
    EXPECT_DOUBLE_EQ(Real(MONITOR_READOUT_8), 0.0);
    // These two checks lean on the table's order: the last case fills only bytes 15 and 16, so
    // byte 14 (readout 8) and byte 17 (stick 1) are zero. Keep a readout 9 case last.
    EXPECT_EQ(Int(MONITOR_STICK_1), 0);
}

TEST_F(MonitorTest, EveryFieldLandsInItsOwnDisplay)
{
    Payload p(29);
    // Byte i holds i + 1, so an expected value tells which offset it came from: readout 1 takes
    // bytes 0 and 1, which hold 1 and 2, and gives 0x0201.
    for (int i = 0; i < 29; i++)
        p[i] = uint8_t(i + 1);  // each byte different
    p[25] = 7;                  // bar level
    p[26] = 0x01;               // flags: bit 0 only
    p[27] = 0x00;
    p[28] = 4;                  // "Center"
    Frame(p);
    // Readouts 5 and 6 are negated, readout 8 is the single byte at offset 14, and readout 9
    // starts at the odd offset 15 with a divisor of 100: 0x1110 is 4368 and shows 43.68.
    const struct {
        int control;
        double shown;
    } readouts[] = {
        {MONITOR_READOUT_1, 0x0201 / 10.0},   {MONITOR_READOUT_2, 0x0403 / 10.0},
        {MONITOR_READOUT_3, 0x0605 / 10.0},   {MONITOR_READOUT_4, 0x0807 / 10.0},
        {MONITOR_READOUT_5, -0x0A09 / 10.0},  {MONITOR_READOUT_6, -0x0C0B / 10.0},
        {MONITOR_READOUT_7, 0x0E0D / 10.0},   {MONITOR_READOUT_8, 15 / 10.0},
        {MONITOR_READOUT_9, 0x1110 / 100.0},
    };
    for (const auto &r : readouts)
        EXPECT_DOUBLE_EQ(Real(r.control), r.shown) << r.control;
    EXPECT_EQ(Int(MONITOR_STICK_1), 18);
    // Stick 2 shows the opposite sign while its reverse box is clear, so byte 18, holding 19,
    // gives -19.
    EXPECT_EQ(Int(MONITOR_STICK_2), -19);
    EXPECT_EQ(Int(MONITOR_STICK_3), 20);
    EXPECT_EQ(Int(MONITOR_STICK_4), 21);
    // Twice the byte at offset 21, which holds 22.
    EXPECT_EQ(Int(MONITOR_DOUBLED_1), 44);
    EXPECT_EQ(Int(MONITOR_DOUBLED_2), 46);
    EXPECT_EQ(Int(MONITOR_DOUBLED_3), 48);
    EXPECT_EQ(Int(MONITOR_DOUBLED_4), 50);
    EXPECT_EQ(LitBars(), 7);
    EXPECT_EQ(Int(MONITOR_FLAG_0), 1);
    EXPECT_EQ(Status(), "Center");
    // The record keeps the raw number, 4368, while the page shows it divided by 100.
    EXPECT_EQ(RealTimeData.readout9, 0x1110);
    EXPECT_EQ(RealTimeData.statusFlags, 0x0001);
    EXPECT_EQ(RealTimeData.calibStatus, 4);
}

TEST_F(MonitorTest, SticksFollowTheReverseBoxesReadOnEveryFrame)
{
    // Sticks 1, 2 and 4 change sign when their box is checked, stick 2 being the one that is
    // negated while clear. Stick 3 is mirrored about 50 instead, as 100 minus the value: 30
    // becomes 70, -20 becomes 120 and 127 becomes -27. The -128 cases need 128, which a signed
    // byte cannot hold.
    struct Case {
        int stick;  // 1 to 4
        int8_t value;
        int clear;
        int checked;
    } cases[] = {
        {1, 40, 40, -40},   {1, -128, -128, 128}, {2, 50, -50, 50}, {2, -128, 128, -128},
        {3, 30, 30, 70},    {3, -20, -20, 120},   {3, 127, 127, -27}, {4, -7, -7, 7},
        {4, 127, 127, -127},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("stick" + std::to_string(c.stick) + " = " + std::to_string(c.value));
        // Stick 1 sits at offset 17 and stick 4 at offset 20.
        const Payload p = RealTime({{16 + c.stick, uint8_t(c.value)}});
        // The stick and box ids are reached by adding to the first one, so both groups must stay
        // consecutive in the panel definitions.
        const int stick = MONITOR_STICK_1 + c.stick - 1;
        const int box = MONITOR_REVERSE_1 + c.stick - 1;
        Frame(p);
        EXPECT_EQ(Int(stick), c.clear);
        UiTestClick(MONITOR_PAGE, box);  // checked: the same frame shows anew
        Frame(p);
        EXPECT_EQ(Int(stick), c.checked);
        EXPECT_EQ(UiTestShownText(MONITOR_PAGE, stick), std::to_string(c.checked));
        // The click toggles the box and the cases share one page, so the box has to be cleared
        // here or the next case for this stick would start reversed.
        UiTestClick(MONITOR_PAGE, box);  // and clear again
        Frame(p);
        EXPECT_EQ(Int(stick), c.clear);
    }
}

TEST_F(MonitorTest, DoubledValuesAreTwiceTheSignedByte)
{
    // The extremes leave the range of a signed byte once doubled: -128 gives -256 and 127 gives
    // 254.
    for (auto [raw, shown] : {std::pair{-128, -256}, {127, 254}, {-1, -2}, {0, 0}}) {
        SCOPED_TRACE(raw);
        const uint8_t b = uint8_t(int8_t(raw));
        Frame(RealTime({{21, b}, {22, b}, {23, b}, {24, b}}));
        for (int k = 0; k < 4; k++)
            EXPECT_EQ(Int(MONITOR_DOUBLED_1 + k), shown);
    }
}

TEST_F(MonitorTest, BarLightsTheFirstIndicatorsUpToTheLevel)
{
    // The order lets levels fall as well as rise: 0 after 5 and 1 after 200 show that indicators
    // go out again. A level above 18 lights all 18.
    for (auto [level, lit] : {std::pair{5, 5}, {0, 0}, {18, 18}, {17, 17}, {200, 18}, {1, 1}}) {
        SCOPED_TRACE(level);
        Frame(RealTime({{25, uint8_t(level)}}));
        for (int k = 0; k < 18; k++)
            EXPECT_EQ(Int(MONITOR_BAR_1 + k), k < lit ? 1 : 0) << "MONITOR_BAR_" << k + 1;
    }
}

TEST_F(MonitorTest, EachFlagBitLightsOnlyItsIndicator)
{
    const int leds[] = {MONITOR_FLAG_0, MONITOR_FLAG_1, MONITOR_FLAG_2, MONITOR_FLAG_3,
                        MONITOR_FLAG_4, MONITOR_FLAG_5, MONITOR_FLAG_6, MONITOR_FLAG_8,
                        MONITOR_FLAG_9, MONITOR_FLAG_11};
    // Bits 7, 13, 14 and 15 must light nothing. Bits 10 and 12 are left out because they drive the
    // calibration LED, which this test expects to stay dark; the calibration and lock tests cover
    // them.
    const struct {
        int bit;
        int led;  // lit indicator, or 0 for none
    } cases[] = {
        {0, MONITOR_FLAG_0}, {1, MONITOR_FLAG_1}, {2, MONITOR_FLAG_2},  {3, MONITOR_FLAG_3},
        {4, MONITOR_FLAG_4}, {5, MONITOR_FLAG_5}, {6, MONITOR_FLAG_6},  {7, 0},
        {8, MONITOR_FLAG_8}, {9, MONITOR_FLAG_9}, {11, MONITOR_FLAG_11}, {13, 0},
        {14, 0},             {15, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bit);
        const int flags = 1 << c.bit;
        // Bits 8 and up land in byte 27: bit 9 is 0x0200, so byte 26 is 0 and byte 27 is 2.
        Frame(RealTime({{26, Low(flags)}, {27, High(flags)}}));
        // For a case with led 0 no id in the list matches, so all ten indicators are expected
        // dark.
        for (int led : leds)
            EXPECT_EQ(Int(led), led == c.led ? 1 : 0) << led;
        EXPECT_EQ(Int(MONITOR_CALIB_LED), 0);
    }
    // 0x0B in byte 27 sets bits 8, 9 and 11 and leaves bit 10 clear, so no calibration is reported
    // along with them.
    Frame(RealTime({{26, 0xFF}, {27, 0x0B}}));  // all listed bits together
    for (int led : leds)
        EXPECT_EQ(Int(led), 1) << led;
}

TEST_F(MonitorTest, StatusTextsInBothLanguagesAndValuesWithoutTextLeaveIt)
{
    const struct {
        int value;
        const char *english;
        const char *chinese;
    } texts[] = {
        {0, "NoCalib", "无校准"},         {1, "Compass", "罗盘校准"},
        {2, "Remote", "遥控器校准"},      {3, "Range", "量程校准"},
        {4, "Center", "中点校准"},        {5, "Reverse", "正反舵校准"},
        {6, "Gyro", "陀螺校准"},          {7, "Level", "水平校准"},
        {129, "Compass...", "罗盘校准..."}, {130, "Remote...", "遥控校准..."},
        {131, "Range...", "行程校准..."},   {132, "Center...", "中点校准..."},
        {133, "Reverse...", "反舵校准..."}, {134, "Gyro...", "陀螺校准..."},
        {135, "Level...", "水平校准..."},
    };
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        if (language == LANGUAGE_CHINESE) {
            // SetUp has already connected in English, so that link is closed before the panels are
            // started in Chinese.
            Disconnect(MAIN_PANEL);
            Start(LANGUAGE_CHINESE);
        }
        for (const auto &t : texts) {
            const std::string expected =
                language == LANGUAGE_ENGLISH ? t.english : t.chinese;
            Frame(RealTime({{28, uint8_t(t.value)}}));
            EXPECT_EQ(Status(), expected) << t.value;
            EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_CALIB_STATUS), expected);
        }
        // Values without a text leave the last one shown.
        Frame(RealTime({{28, 131}}));
        // These values lie just outside the two runs that have texts, 0 to 7 and 129 to 135, with
        // 255 as the far end.
        for (int value : {128, 8, 136, 255}) {
            Frame(RealTime({{28, uint8_t(value)}}));
            EXPECT_EQ(Status(), language == LANGUAGE_ENGLISH ? "Range..." : "行程校准...")
                << value;
        }
    }
}

TEST_F(MonitorTest, RunningCalibrationDimsTheGroupAndLightsTheLed)
{
    // 0x04 in byte 27 is flag bit 10, a calibration running. The flag does the dimming; status 129
    // supplies the text.
    Frame(RealTime({{26, 0x00}, {27, 0x04}, {28, 129}}));
    EXPECT_EQ(DimmedCount(), 6);
    EXPECT_EQ(Int(MONITOR_CALIB_LED), 1);
    EXPECT_EQ(Status(), "Compass...");
    // Not the stick range: the countdown stays off.
    EXPECT_EQ(Attribute(MONITOR_CALIB_TIMER, ATTR_ENABLED), 0);
    EXPECT_FALSE(UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN));
    // A dimmed button takes no press.
    UiTestClick(MONITOR_PAGE, MONITOR_CALIB_RANGE);
    EXPECT_EQ(CalibFlag, 0);

    // The flag bytes are zero here, so bit 10 is clear and the group is released.
    Frame(RealTime({{28, 1}}));  // finished
    EXPECT_EQ(DimmedCount(), 0);
    EXPECT_EQ(Int(MONITOR_CALIB_LED), 0);
    EXPECT_EQ(CalibCount, 30);
}

TEST_F(MonitorTest, LockedTextOverridesTheStatusInBothLanguages)
{
    // Locked and calibrating, whatever the status says.
    Frame(RealTime({{26, 0x00}, {27, 0x14}, {28, 131}}));
    // 0x14 sets bit 12, locked, together with bit 10, so the text of status 131 has to give way to
    // the locked one.
    EXPECT_EQ(Status(), "Locked！");
    EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_CALIB_STATUS), "Locked！");
    EXPECT_EQ(DimmedCount(), 6);
    EXPECT_EQ(Int(MONITOR_CALIB_LED), 1);

    // Locked, no calibration: the LED stays lit, the group is undimmed.
    CalibCount = 12;
    Frame(RealTime({{26, 0x00}, {27, 0x10}, {28, 0}}));
    EXPECT_EQ(Status(), "Locked！");
    // Either bit 10 or bit 12 keeps this LED lit, while the dimming follows bit 10 alone.
    EXPECT_EQ(Int(MONITOR_CALIB_LED), 1);
    EXPECT_EQ(DimmedCount(), 0);
    // The count was set to 12 beforehand, so 30 proves that a frame without calibration resets it
    // even while locked.
    EXPECT_EQ(CalibCount, 30);
    EXPECT_EQ(Attribute(MONITOR_CALIB_TIMER, ATTR_ENABLED), 0);

    // Unlocked: the status text comes back, the LED goes dark.
    Frame(RealTime({{28, 0}}));
    EXPECT_EQ(Status(), "NoCalib");
    EXPECT_EQ(Int(MONITOR_CALIB_LED), 0);

    // Unlocked by a frame whose status has no text: the locked text does
    // not stay behind; the last status text returns.
    Frame(RealTime({{26, 0x00}, {27, 0x10}, {28, 131}}));
    Frame(RealTime({{26, 0x00}, {27, 0x10}, {28, 128}}));
    EXPECT_EQ(Status(), "Locked！");
    Frame(RealTime({{28, 128}}));
    // Status 131 arrived only while the page was locked and its text was hidden then. It must
    // still be remembered, since 128 has no text of its own to show.
    EXPECT_EQ(Status(), "Range...");
    EXPECT_EQ(Int(MONITOR_CALIB_LED), 0);

    Disconnect(MAIN_PANEL);
    Start(LANGUAGE_CHINESE);
    Frame(RealTime({{26, 0x00}, {27, 0x10}, {28, 0}}));
    EXPECT_EQ(Status(), "未解锁！");
    EXPECT_EQ(Int(MONITOR_CALIB_LED), 1);
    // After the restart the last status with a text is the 0 in the locked frame, so 200 brings
    // back its Chinese text.
    Frame(RealTime({{28, 200}}));
    EXPECT_EQ(Status(), "无校准");
}

TEST_F(MonitorTest, StickRangeStatusSwitchesTheCountdownOnUntilAFrameWithoutCalibration)
{
    Frame(RealTime({{28, 0}}));  // idle: CalibCount 30
    // It takes both to start the countdown: bit 10 set and status 131, the stick range.
    Frame(RealTime({{26, 0x00}, {27, 0x04}, {28, 131}}));
    EXPECT_EQ(Attribute(MONITOR_CALIB_TIMER, ATTR_ENABLED), 1);
    EXPECT_TRUE(UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN));
    // The tick returns 1 when the timer ran its callback, and each such tick takes one off
    // CalibCount.
    ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_CALIB_TIMER), 1);
    EXPECT_EQ(CalibCount, 29);

    // Another status while still running keeps the countdown going.
    Frame(RealTime({{26, 0x00}, {27, 0x04}, {28, 132}}));
    EXPECT_EQ(Attribute(MONITOR_CALIB_TIMER, ATTR_ENABLED), 1);
    EXPECT_TRUE(UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN));
    EXPECT_EQ(Status(), "Center...");
    ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_CALIB_TIMER), 1);
    EXPECT_EQ(CalibCount, 28);

    // Calibration over: countdown hidden, timer stopped, count back at 30.
    Frame(RealTime({{28, 3}}));
    EXPECT_EQ(Attribute(MONITOR_CALIB_TIMER, ATTR_ENABLED), 0);
    EXPECT_FALSE(UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN));
    // A stopped timer does not fire, so the tick returns 0 and the count stays at 30 instead of
    // dropping to 29.
    EXPECT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_CALIB_TIMER), 0);
    EXPECT_EQ(CalibCount, 30);
    EXPECT_EQ(DimmedCount(), 0);
}

TEST_F(MonitorTest, AShortPayloadShowsNothingAndALongerOneItsFirstBytes)
{
    const Payload full = RealTime({{0, 0x10}, {8, 100}, {14, 200}, {15, 0x34}, {16, 0x12},
                                   {17, 5}, {21, 9}, {25, 3}, {26, 0x01}, {27, 0x04}, {28, 131}});
    // This frame gives each kind of display something to lose: a calibration is running, the
    // countdown is on and the readouts are not zero.
    Frame(full);
    const RealTimeRecord before = RealTimeData;
    const int ledBefore = Com.linkLedState;
    // A value other than 30, so that a reset of the count would be noticed.
    CalibCount = 17;

    // 28 bytes whose every field differs from the frame before.
    Payload shortPayload(28, 0xEE);
    // One byte short of the 29 the record needs. Had it been taken, stick 1 would show -18 and
    // flag 0 would go dark, as bit 0 of 0xEE is clear.
    Frame(shortPayload);
    EXPECT_DOUBLE_EQ(Real(MONITOR_READOUT_1), 1.6);
    EXPECT_DOUBLE_EQ(Real(MONITOR_READOUT_5), -10.0);
    EXPECT_DOUBLE_EQ(Real(MONITOR_READOUT_8), 20.0);
    EXPECT_DOUBLE_EQ(Real(MONITOR_READOUT_9), 46.6);
    EXPECT_EQ(Int(MONITOR_STICK_1), 5);
    EXPECT_EQ(Int(MONITOR_DOUBLED_1), 18);
    EXPECT_EQ(LitBars(), 3);
    EXPECT_EQ(Int(MONITOR_FLAG_0), 1);
    EXPECT_EQ(Status(), "Range...");
    EXPECT_EQ(DimmedCount(), 6);
    EXPECT_EQ(Attribute(MONITOR_CALIB_TIMER, ATTR_ENABLED), 1);
    EXPECT_EQ(CalibCount, 17);
    EXPECT_EQ(RealTimeData.readout1, before.readout1);
    EXPECT_EQ(RealTimeData.calibStatus, before.calibStatus);
    // Still a valid frame from a live controller: the link LED blinks.
    EXPECT_NE(Com.linkLedState, ledBefore);
    Frame(Payload{});  // an empty one as well
    EXPECT_DOUBLE_EQ(Real(MONITOR_READOUT_1), 1.6);

    // 31 bytes: the first 29 are the record, the rest is ignored.
    Payload longer = RealTime({{0, 0x20}, {28, 0}}, 31);
    longer[29] = 0xFF;
    longer[30] = 0xFF;
    // The flags and the status in this frame are zero, so accepting it also ends the calibration
    // left over from the first frame and frees the group.
    Frame(longer);
    EXPECT_DOUBLE_EQ(Real(MONITOR_READOUT_1), 3.2);
    EXPECT_EQ(Status(), "NoCalib");
    EXPECT_EQ(DimmedCount(), 0);
}

TEST_F(MonitorTest, FramesFillThePageWhileAnotherPageIsOnView)
{
    // The values are read from the monitor page's controls, which must be filled even though the
    // operator is looking at another tab.
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX);
    Frame(RealTime({{0, 0x64}, {26, 0x00}, {27, 0x10}}));
    EXPECT_DOUBLE_EQ(Real(MONITOR_READOUT_1), 10.0);
    EXPECT_EQ(Status(), "Locked！");
}

}  // namespace
