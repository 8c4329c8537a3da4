// Editing and writing the configuration: the editors, the battery-type
// presets, the selection buttons and the configuration write they feed.
#include "tests/params_support.h"

namespace {

using WriteTest = ParamsTest;

// The fixture's page has no choice lit at this point, yet the write sends airframe 1 at byte 0,
// receiver 2 at byte 1 and failsafe 1 at byte 6. Zero in a selection thus means "not chosen" and
// is replaced while the write is built. The other bytes stay 0, and the payload is 38 bytes long.
TEST_F(WriteTest, WriteRightAfterStartSendsTheSelectionDefaults)
{
    Write();
    const std::vector<uint8_t> expected = {
        0x01, 0x02, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    ASSERT_EQ(SimWrittenReports().size(), 1u);
    EXPECT_EQ(LastWrite(), expected);
    EXPECT_EQ(ConfigData.airframeType, 1);
    EXPECT_EQ(ConfigData.receiverType, 2);
    EXPECT_EQ(ConfigData.failsafeMode, 1);
    // The substituted choices reach ConfigData but not Para, and they light no button, so the page
    // still shows that the operator has chosen nothing.
    EXPECT_EQ(Para.airframeType, 0);
    EXPECT_EQ(Para.receiverType, 0);
    EXPECT_EQ(Para.failsafeMode, 0);
    EXPECT_EQ(LitButtons(), "00000000 0000 0000");
    EXPECT_TRUE(UiTestPopups().empty());
}

// What the operator types, what the editor leaves in the numeric and what
// the next write sends for it.
TEST_F(WriteTest, TypedValuesAreKeptAtTheFieldsResolutionAndSentAsShown)
{
    struct Case {
        int control;
        const char *typed;
        float held;          // after the editor ran
        size_t offset;       // in the write
        // The low byte comes first on the wire: 720 is 0x02D0 and goes out as D0 02. Negative
        // gains are two's complement, so -50 becomes 0xFFCE, sent as CE FF.
        uint8_t low, high;   // sent there
    };
    // Voltages, attitude, height, GPS and gimbal gains travel in hundredths, the two velocities in
    // tenths, settings A and B as whole numbers. Surplus digits are cut toward zero, but a value
    // that fits must survive: 4.35 * 100 in double arithmetic falls just short of 435, and still
    // 435 (B3 01) has to be sent. The voltages are unsigned and reach 655.35 (65535); the gains
    // are signed, so -327.68 becomes -32768, or 00 80.
    const Case cases[] = {
        {BASIC_LOW_VOLTAGE, "7.2", 7.2f, 2, 0xD0, 0x02},        // 720
        {BASIC_LOW_VOLTAGE, "7.47", 7.47f, 2, 0xEB, 0x02},      // 747
        {BASIC_LANDING_VOLTAGE, "10.8", 10.8f, 4, 0x38, 0x04},  // 1080
        {BASIC_LANDING_VOLTAGE, "10.91", 10.91f, 4, 0x43, 0x04},
        {GAIN_ATTITUDE, "-0.5", -0.5f, 8, 0xCE, 0xFF},          // -50
        {GAIN_ATTITUDE, "1.25", 1.25f, 8, 0x7D, 0x00},
        {GAIN_ATTITUDE, "1.237", 1.23f, 8, 0x7B, 0x00},         // truncated
        {GAIN_HEIGHT, "4.35", 4.35f, 10, 0xB3, 0x01},
        {GAIN_GPS, "0.57", 0.57f, 12, 0x39, 0x00},
        {GAIN_LEVEL_VELOCITY, "4.5", 4.5f, 14, 0x2D, 0x00},
        {GAIN_LEVEL_VELOCITY, "6.25", 6.2f, 14, 0x3E, 0x00},    // 62
        {GAIN_VERTICAL_VELOCITY, "1.15", 1.1f, 16, 0x0B, 0x00},
        {GAIN_GIMBAL_ROLL, "-0.057", -0.05f, 18, 0xFB, 0xFF},   // toward zero
        {GAIN_GIMBAL_PITCH, "-327.68", -327.68f, 20, 0x00, 0x80},
        {GAIN_SETTING_A, "-3", -3.0f, 22, 0xFD, 0xFF},          // no editor
        {GAIN_SETTING_B, "32767", 32767.0f, 24, 0xFF, 0x7F},
        // the extremes of each field kind
        {BASIC_LOW_VOLTAGE, "655.35", 655.35f, 2, 0xFF, 0xFF},
        {GAIN_GIMBAL_ROLL, "327.67", 327.67f, 18, 0xFF, 0x7F},
        {GAIN_LEVEL_VELOCITY, "-3276.8", -3276.8f, 14, 0x00, 0x80},
        {GAIN_VERTICAL_VELOCITY, "3276.7", 3276.7f, 16, 0xFF, 0x7F},
        {GAIN_SETTING_B, "-32768", -32768.0f, 24, 0x00, 0x80},
    };
    // Nothing is reset between rows, so a write also carries what earlier rows entered. That is
    // why just the two bytes at the row's own offset are compared.
    for (const Case &c : cases) {
        SCOPED_TRACE("control " + std::to_string(c.control) + " typed " + c.typed);
        Enter(c.control, c.typed);
        // The exact float comparison is intended: the editor must leave the float nearest to the
        // shortened decimal, for instance 1.23f after 1.237 was typed.
        EXPECT_EQ(Held(c.control), c.held);
        Write();
        const std::vector<uint8_t> sent = LastWrite();
        // A short payload ends the test here, before the indexing below could run past its end.
        ASSERT_EQ(sent.size(), size_t(CONFIG_WRITE_LENGTH));
        EXPECT_EQ(sent[c.offset], c.low);
        EXPECT_EQ(sent[c.offset + 1], c.high);
    }
}

// The byte setting's numeric goes no higher than its one byte on the wire
// (the cut of a larger value is the conversion's, tested on its own).
TEST_F(WriteTest, ByteSettingStopsAt255AndIsSentAsOneByte)
{
    // The value is set by the program here, not typed, so it is the numeric's own limit that turns
    // 300 into 255.
    SetCtrlVal(BASIC_PAGE, BASIC_BYTE_SETTING, 300.0);
    EXPECT_EQ(Held(BASIC_BYTE_SETTING), 255.0f);
    Enter(BASIC_BYTE_SETTING, "254");
    Write();
    EXPECT_EQ(LastWrite()[7], 0xFE);
    EXPECT_EQ(LastWrite()[8], 0x00);  // the attitude gain behind it
}

// Each editor keeps to its own field, and only the operator's value change
// runs it.
TEST_F(WriteTest, EachEditorChangesOnlyItsOwnField)
{
    struct Case {
        int control;
        // Held as a pointer so that the loop can also call the editor directly with events that
        // typing does not produce.
        CtrlCallbackPtr editor;
        const char *typed;
        // The index depends on the order in which ConfigFields lists the record, so a field added
        // or moved there shifts these numbers.
        size_t field;       // index in ConfigFields
        // The stored integer is scaled and cut toward zero: -1.15 in tenths is -11.5 and is kept
        // as -11, while 1.237 in hundredths is kept as 123.
        long long stored;
    };
    const Case cases[] = {
        {BASIC_LOW_VOLTAGE, SetLowBattery, "7.2", 14, 720},
        {BASIC_LANDING_VOLTAGE, SetBatteryLanding, "10.8", 15, 1080},
        {GAIN_ATTITUDE, SetAttiGain, "1.237", 18, 123},
        {GAIN_HEIGHT, SetHeightGain, "-2.5", 19, -250},
        {GAIN_GPS, SetGPSGain, "0.57", 20, 57},
        {GAIN_LEVEL_VELOCITY, SetLevelVelocity, "6.25", 21, 62},
        {GAIN_VERTICAL_VELOCITY, SetVertiVelocity, "-1.15", 22, -11},
        {GAIN_GIMBAL_ROLL, SetGimbalRoll, "-0.057", 23, -5},
        {GAIN_GIMBAL_PITCH, SetGimbalPitch, "3.3", 24, 330},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("control " + std::to_string(c.control));
        // The record is refilled for each row with values that differ from one another, so an
        // editor that writes to a neighbour's field, or clears one, shows up in the comparison.
        ConfigData = ConfigRecord{};
        ConfigData.airframeType = 6;
        ConfigData.opaqueBytes[5] = 9;
        ConfigData.lowVoltage = 1111;
        ConfigData.landingVoltage = 2222;
        ConfigData.byteSetting = 33;
        ConfigData.attitudeGain = -44;
        ConfigData.heightGain = 55;
        ConfigData.gpsGain = 66;
        ConfigData.levelVelocity = 77;
        ConfigData.verticalVelocity = 88;
        ConfigData.gimbalRollGain = 99;
        ConfigData.gimbalPitchGain = -111;
        ConfigData.gainSettingB = 5;
        ConfigData.infoValue2 = 7;
        // The expectation is the whole record as it stood before the edit, with one entry
        // replaced. Comparing complete lists catches side effects that a check of the edited field
        // alone would miss.
        std::vector<long long> expected = ConfigFields(ConfigData);
        expected[c.field] = c.stored;

        Enter(c.control, c.typed);
        EXPECT_EQ(ConfigFields(ConfigData), expected);

        // a value the program wrote, then events other than a value change
        SetCtrlVal(PageOf(c.control), c.control, 2.468);
        for (int event : {EVENT_COMMIT, EVENT_LEFT_DOUBLE_CLICK, EVENT_TIMER_TICK, EVENT_NONE})
            EXPECT_EQ(c.editor(PageOf(c.control), c.control, event, nullptr, 0, 0), 0);
        EXPECT_EQ(ConfigFields(ConfigData), expected);
        // 2.468 has more decimals than these fields keep, so an editor that ran by mistake would
        // shorten it to 2.46 or 2.4. Finding it whole shows that the numeric was left alone as
        // well as the record.
        EXPECT_EQ(Held(c.control), 2.468f);
    }
    EXPECT_TRUE(SimWrittenReports().empty());  // editing sends nothing
}

TEST_F(WriteTest, BatteryTypeSetsTheWindowAndDefaultVoltages)
{
    struct Case {
        int type;
        // Maximum comes before minimum, matching the pair that Limits returns.
        double maximum, minimum;
        float low, landing;  // shown
        int sentLow, sentLanding;
    };
    // The landing voltage rises by 3.6 V from one type to the next, and both presets lie inside
    // their window. The windows do not overlap: type 1 ends at 8.7 V and type 2 starts at 10.0 V.
    const Case cases[] = {
        {1, 8.7, 7.0, 7.47f, 7.2f, 747, 720},
        {2, 12.6, 10.0, 11.2f, 10.8f, 1120, 1080},
        {3, 17.1, 14.0, 14.9f, 14.4f, 1490, 1440},
        {4, 21.3, 17.5, 18.67f, 18.0f, 1867, 1800},
        {5, 25.5, 21.4, 22.4f, 21.6f, 2240, 2160},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("battery type " + std::to_string(c.type));
        // These two numbers match no preset, so the checks before the write can tell an untouched
        // record from one that was updated too early.
        ConfigData.lowVoltage = 1234;
        ConfigData.landingVoltage = 4321;
        ASSERT_EQ(UiTestChooseItem(BASIC_PAGE, BASIC_BATTERY_TYPE, c.type), 0);
        EXPECT_EQ(Limits(BASIC_LOW_VOLTAGE), std::pair(c.maximum, c.minimum));
        EXPECT_EQ(Limits(BASIC_LANDING_VOLTAGE), std::pair(c.maximum, c.minimum));
        // The rows follow on from each other, so type 2 must show 11.2 V on a page whose maximum
        // was 8.7 V a moment ago. A preset stored before the limits move risks being held at the
        // old maximum.
        EXPECT_EQ(Held(BASIC_LOW_VOLTAGE), c.low);
        EXPECT_EQ(Held(BASIC_LANDING_VOLTAGE), c.landing);
        // the records follow at the next write, not before
        EXPECT_EQ(ConfigData.lowVoltage, 1234);
        EXPECT_EQ(ConfigData.landingVoltage, 4321);
        // The write takes the voltages from the page into the record, replacing 1234 and 4321, and
        // sends them in hundredths: 7.47 V goes out as 747.
        Write();
        EXPECT_EQ(PayloadU16(LastWrite(), 2), c.sentLow);
        EXPECT_EQ(PayloadU16(LastWrite(), 4), c.sentLanding);
    }

    // "Choose…" (0) and events other than a commit change nothing
    const std::vector<double> pages = PageState();
    ASSERT_EQ(UiTestChooseItem(BASIC_PAGE, BASIC_BATTERY_TYPE, 0), 0);
    // Setting the ring from the program brings item 5 back without a commit, so the call below is
    // what offers the callback a real type together with the wrong event.
    SetCtrlVal(BASIC_PAGE, BASIC_BATTERY_TYPE, 5);
    EXPECT_EQ(BatteryType(BASIC_PAGE, BASIC_BATTERY_TYPE, EVENT_VAL_CHANGED, nullptr, 0, 0), 0);
    std::vector<double> after = PageState();
    EXPECT_EQ(IntValue(BASIC_BATTERY_TYPE), 5);
    // The ring's entry is the fifth from the end of PageState. Copying it across limits the
    // comparison to the other entries; a change to what PageState lists after the ring must be
    // followed here.
    after[after.size() - 5] = pages[pages.size() - 5];  // the ring's own value
    EXPECT_EQ(after, pages);
}

TEST_F(WriteTest, SelectionButtonsLightAloneAndSetBothRecords)
{
    struct Case {
        int button;
        // Buttons read from left to right: eight airframes, four receivers, four failsafe modes.
        // "01000000 0010 1000" is airframe 2, receiver 3 and failsafe 1.
        const char *lit;                 // all sixteen afterwards
        unsigned airframe, receiver, failsafe;  // in Para and ConfigData
    };
    // each press starts from airframe 1, receiver 3, failsafe 1
    const Case cases[] = {
        {BASIC_AIRFRAME_1, "10000000 0010 1000", 1, 3, 1},
        {BASIC_AIRFRAME_2, "01000000 0010 1000", 2, 3, 1},
        {BASIC_AIRFRAME_3, "00100000 0010 1000", 3, 3, 1},
        {BASIC_AIRFRAME_4, "00010000 0010 1000", 4, 3, 1},
        {BASIC_AIRFRAME_5, "00001000 0010 1000", 5, 3, 1},
        {BASIC_AIRFRAME_6, "00000100 0010 1000", 6, 3, 1},
        {BASIC_AIRFRAME_7, "00000010 0010 1000", 7, 3, 1},
        {BASIC_AIRFRAME_8, "00000001 0010 1000", 8, 3, 1},
        {BASIC_RECEIVER_1, "10000000 1000 1000", 1, 1, 1},
        {BASIC_RECEIVER_2, "10000000 0100 1000", 1, 2, 1},
        {BASIC_RECEIVER_3, "10000000 0010 1000", 1, 3, 1},
        {BASIC_RECEIVER_4, "10000000 0001 1000", 1, 4, 1},
        {BASIC_FAILSAFE_1, "10000000 0010 1000", 1, 3, 1},
        {BASIC_FAILSAFE_2, "10000000 0010 0100", 1, 3, 2},
        {BASIC_FAILSAFE_3, "10000000 0010 0010", 1, 3, 3},
        {BASIC_FAILSAFE_4, "10000000 0010 0001", 1, 3, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("expected ") + c.lit);
        // Pressing the three starting buttons first undoes the previous row, so a row shows that
        // its button changes its own group and leaves the other two as they were.
        for (int b : {BASIC_AIRFRAME_1, BASIC_RECEIVER_3, BASIC_FAILSAFE_1})
            ASSERT_EQ(UiTestClick(BASIC_PAGE, b), 0);
        ASSERT_EQ(UiTestClick(BASIC_PAGE, c.button), 0);
        EXPECT_EQ(LitButtons(), c.lit);
        EXPECT_EQ(Para.airframeType, c.airframe);
        EXPECT_EQ(ConfigData.airframeType, c.airframe);
        EXPECT_EQ(Para.receiverType, c.receiver);
        EXPECT_EQ(ConfigData.receiverType, c.receiver);
        EXPECT_EQ(Para.failsafeMode, c.failsafe);
        EXPECT_EQ(ConfigData.failsafeMode, c.failsafe);
    }
    EXPECT_TRUE(SimWrittenReports().empty());  // a choice sends nothing

    // pressing the lit button leaves it lit; other events do nothing
    ASSERT_EQ(UiTestClick(BASIC_PAGE, BASIC_RECEIVER_2), 0);
    ASSERT_EQ(UiTestClick(BASIC_PAGE, BASIC_RECEIVER_2), 0);
    // Airframe 1 and failsafe 4 are left over from the last row of the table; the receiver alone
    // has moved, from 3 to 2.
    EXPECT_EQ(LitButtons(), "10000000 0100 0001");
    EXPECT_EQ(receiver4(BASIC_PAGE, BASIC_RECEIVER_4, EVENT_VAL_CHANGED, nullptr, 0, 0), 0);
    EXPECT_EQ(LitButtons(), "10000000 0100 0001");
    EXPECT_EQ(ConfigData.receiverType, 2);

    Write();
    EXPECT_EQ(LastWrite()[1], 2);
}

TEST_F(WriteTest, WriteWhileDisconnectedUpdatesTheRecordOnly)
{
    // The reply carries 0 for airframe, receiver and failsafe, so the 1, 2 and 1 expected below
    // can come from nowhere but the write's own substitution.
    ASSERT_EQ(Deliver(ControllerReply().U8(0, 0).U8(1, 0).U8(6, 0)), 1);
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    ASSERT_EQ(Com.connected, 0);
    UiTestClearPopups();
    Enter(GAIN_SETTING_A, "-7");
    Write();
    EXPECT_TRUE(SimWrittenReports().empty());
    EXPECT_TRUE(UiTestPopups().empty());
    EXPECT_EQ(ConfigData.airframeType, 1);
    EXPECT_EQ(ConfigData.receiverType, 2);
    EXPECT_EQ(ConfigData.failsafeMode, 1);
    // The page is still read into the record without a link, so the typed -7 arrives, and the low
    // voltage from the reply is kept as 1490.
    EXPECT_EQ(ConfigData.gainSettingA, -7);
    EXPECT_EQ(ConfigData.lowVoltage, 1490);
    for (uint8_t b : ConfigData.opaqueBytes)
        EXPECT_EQ(b, 0);
    // The write does not touch this information value; it stays as the reply delivered it.
    EXPECT_EQ(ConfigData.infoValue2, 0xFFFFFFFFu);
}

}  // namespace
