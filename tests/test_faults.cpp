// Faults as an operator meets them: the cable pulled while the monitor
// streams, while a configuration write waits for the monitor page and in
// the middle of a calibration; a flood of invalid reports between valid
// ones; a message left open while frames keep arriving or the cable goes.
// Each case ends with the program still answering the operator, the records
// and a saved settings file unchanged, and what the screen shows stated.
#include "app/callbacks.h"
#include "app/messages.h"
#include "app/shell.h"
#include "calib/calibration.h"
#include "files/para.h"
#include "link/connect.h"
#include "link/frame.h"
#include "link/receive.h"
#include "link/scheduler.h"
#include "monitor/realtime.h"
#include "params/config.h"
#include "sim/sim.h"
#include "tests/params_support.h"
#include "tests/support.h"
#include "tests/wire.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

const char *const LOST_ENGLISH = "Controller disconnected！";
const char *const LOST_CHINESE = "飞控已断开连接！";

// The link statistics' clock in the tests that move it by hand.
int64_t fakeNowMs;

// A real-time payload whose first readout is `tenths` (shown / 10).
Bytes RealTime(int16_t tenths, uint16_t flags = 0, uint8_t status = 0)
{
    Bytes p(REALTIME_LENGTH, 0);
    p[0] = uint8_t(tenths & 0xFF);
    p[1] = uint8_t((tenths >> 8) & 0xFF);
    p[26] = uint8_t(flags & 0xFF);
    p[27] = uint8_t(flags >> 8);
    p[28] = status;
    return p;
}

class FaultTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartAfresh();
        LoadAndShowPanels(LANGUAGE_ENGLISH);
        UiTestClearPopups();
        UiTestWhilePopupOpen({});
    }
    void TearDown() override
    {
        UiTestWhilePopupOpen({});
        Disconnect(MAIN_PANEL);
        SimUseScripted();
        LanguageSetting = LANGUAGE_ENGLISH;
        DiscardPanel(MAIN_PANEL);
        for (int n = 1; n <= 8; ++n)
            DiscardPanel(AirframePanel(n));
    }

    static int Value(int panel, int control)
    {
        int value = -1;
        GetCtrlVal(panel, control, &value);
        return value;
    }
    static double Number(int panel, int control)
    {
        double value = -1;
        GetCtrlVal(panel, control, &value);
        return value;
    }
    static int Enabled(int panel, int control)
    {
        return ControlAttribute(panel, control, ATTR_ENABLED);
    }
    static std::string Stats() { return ControlText(MAIN_PANEL, LINK_STATS); }
    static void SwitchOn()
    {
        if (Value(MAIN_PANEL, CONNECT_SWITCH) == 0) {
            ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
        }
        ASSERT_EQ(Com.connected, 1);
    }
    static void ShowPage(int index) { ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, index), 0); }
    static int ReceiveTick() { return UiTestTick(MAIN_PANEL, RECEIVE_TIMER); }

    // The operator saves the pages to a settings file; its bytes.
    static Bytes SaveSettings(const std::string &path)
    {
        UiTestAnswerNextFileDialog(path);
        EXPECT_EQ(UiTestClick(MAIN_PANEL, SAVE_BUTTON), 0);
        return ReadBytes(path);
    }
    static Bytes ParaBytes()
    {
        Bytes bytes(SETTINGS_RECORD_SIZE);
        EncodeSettingsRecord(Para, bytes.data());
        return bytes;
    }

    // What every lost-controller case shows: the switch off, the timers and
    // the statistics stopped, the device released, the message once.
    static void ExpectControllerLostShown(const char *text)
    {
        EXPECT_EQ(Value(MAIN_PANEL, CONNECT_SWITCH), 0);
        EXPECT_EQ(Enabled(MAIN_PANEL, RECEIVE_TIMER), 0);
        EXPECT_EQ(Enabled(MAIN_PANEL, SEND_TIMER), 0);
        EXPECT_EQ(Stats(), LanguageSetting == LANGUAGE_ENGLISH ? "not connected" : "未连接");
        EXPECT_EQ(Com.connected, 0);
        EXPECT_EQ(handle, nullptr);
        EXPECT_FALSE(SimIsOpen());
        ExpectOnePopup(LanguageSetting == LANGUAGE_ENGLISH ? "Message" : "系统消息", text);
    }

    // Switching on after replugging: no message, and a configuration read
    // on the basic page brings the controller's configuration in.
    static void ExpectReadWorksAfterReplug()
    {
        SimSetPresent(true);
        UiTestClearPopups();
        SwitchOn();
        EXPECT_TRUE(UiTestPopups().empty());
        ShowPage(BASIC_PAGE_INDEX);
        const Reply reply = ControllerReply();
        ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);
        ASSERT_EQ(SimQueueFrame(CONFIG_COMMAND, reply.bytes.data(), CONFIG_REPLY_LENGTH), 1);
        EXPECT_EQ(ReceiveTick(), 1);
        EXPECT_EQ(LitButtons(), "00010000 1000 0100") << "airframe 4, receiver 1, failsafe 2 shown";
        EXPECT_EQ(ConfigData.airframeType, 4);
        EXPECT_EQ(ConfigData.infoValue3, 123456u);
    }
};

// ---- the cable pulled ----------------------------------------------------

TEST_F(FaultTest, UnpluggedWhileStreamingStopsOnceAndReconnects)
{
    SimUseController();
    SimSetStreamRate(200);
    const std::string folder = ScratchDir("faults_stream");
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        SCOPED_TRACE(language == LANGUAGE_ENGLISH ? "English" : "Chinese");
        LanguageSetting = language;
        SimSetPresent(true);
        SwitchOn();
        ShowPage(MONITOR_PAGE_INDEX);
        ASSERT_TRUE(UiTestRunUntil([] { return LinkStats.acceptedTotal >= 40; }, 5000))
            << "the monitor never streamed";
        const double shownBefore = Number(MONITOR_PAGE, MONITOR_READOUT_1);
        const std::string path = folder + "/before" + std::to_string(language) + ".cfg";
        const Bytes saved = SaveSettings(path);
        ASSERT_EQ(saved.size(), size_t(SETTINGS_RECORD_SIZE));
        const auto config = ConfigFields(ConfigData);
        const Bytes para = ParaBytes();
        UiTestClearPopups();

        SimUnplug();
        ASSERT_TRUE(UiTestRunUntil([] { return Com.connected == 0; }, 2000));
        // The event loop goes on; the dead device is not read again.
        UiTestRunFor(300);
        ExpectControllerLostShown(language == LANGUAGE_ENGLISH ? LOST_ENGLISH : LOST_CHINESE);
        EXPECT_EQ(Number(MONITOR_PAGE, MONITOR_READOUT_1), shownBefore) << "readouts as left";
        EXPECT_EQ(ConfigFields(ConfigData), config);
        EXPECT_EQ(ParaBytes(), para);
        EXPECT_EQ(ReadBytes(path), saved);

        // Plugged in again, switching on brings the stream back.
        SimSetPresent(true);
        UiTestClearPopups();
        SwitchOn();
        ASSERT_TRUE(UiTestRunUntil([] { return LinkStats.acceptedTotal >= 20; }, 5000));
        EXPECT_TRUE(UiTestPopups().empty());
        EXPECT_EQ(SimOpenCount(), language == LANGUAGE_ENGLISH ? 2 : 4);
        // A read on the basic page brings the controller's configuration.
        ShowPage(BASIC_PAGE_INDEX);
        ConfigData.infoValue4 = 0xDEAD;  // no reply carries this
        ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);
        ASSERT_TRUE(UiTestRunUntil([] { return ConfigData.infoValue4 != 0xDEAD; }, 3000));
        EXPECT_EQ(ConfigData.infoValue4, SimConfig.infoValue4);
        EXPECT_EQ(ConfigData.airframeType, SimConfig.airframeType);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);  // off for the next language
    }
}

TEST_F(FaultTest, UnpluggedWithAWritePendingKeepsItAndTheRecords)
{
    SwitchOn();
    ShowPage(BASIC_PAGE_INDEX);
    const Reply reply = ControllerReply();
    ASSERT_EQ(SimQueueFrame(CONFIG_COMMAND, reply.bytes.data(), CONFIG_REPLY_LENGTH), 1);
    ASSERT_EQ(ReceiveTick(), 1);
    const std::string path = ScratchDir("faults_write") + "/before.cfg";
    const Bytes saved = SaveSettings(path);
    ASSERT_EQ(saved.size(), size_t(SETTINGS_RECORD_SIZE));
    const auto config = ConfigFields(ConfigData);
    const Bytes para = ParaBytes();
    const auto pages = PageState();

    ShowPage(MONITOR_PAGE_INDEX);
    ASSERT_EQ(UiTestClick(MAIN_PANEL, WRITE_BUTTON), 0);
    EXPECT_EQ(CalibFlag, 8);
    const size_t written = SimWrittenReports().size();
    UiTestClearPopups();

    SimUnplug();
    EXPECT_EQ(ReceiveTick(), 1);
    ExpectControllerLostShown(LOST_ENGLISH);
    EXPECT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 0) << "no send tick without the controller";
    EXPECT_EQ(CalibFlag, 8) << "the write still waits";
    EXPECT_EQ(SimWrittenReports().size(), written);
    EXPECT_EQ(ConfigFields(ConfigData), config);
    EXPECT_EQ(ParaBytes(), para);
    EXPECT_EQ(PageState(), pages);
    EXPECT_EQ(ReadBytes(path), saved);

    // Back on the monitor page after replugging, the held write goes out
    // after Send with the values the pages held, and the controller
    // confirms it.
    SimSetPresent(true);
    UiTestClearPopups();
    SwitchOn();
    ASSERT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);
    ASSERT_EQ(SimWrittenReports().size(), written) << "sent without Send";
    ASSERT_EQ(UiTestClick(MAIN_PANEL, PENDING_SEND_BUTTON), 0);
    ASSERT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);
    ASSERT_EQ(SimWrittenReports().size(), written + 1);
    const Bytes payload = ConfigWritePayload(SimWrittenReports().back());
    EXPECT_EQ(payload[0], 4) << "airframe";
    EXPECT_EQ(PayloadU16(payload, 2), 1490) << "low voltage";
    EXPECT_EQ(CalibFlag, 0);
    const uint8_t ack[] = {0x05, 0x00};
    ASSERT_EQ(SimQueueFrame(15, ack, 2), 1);
    EXPECT_EQ(ReceiveTick(), 1);
    ExpectOnePopup("Message", "Write Successful！");
    EXPECT_EQ(SaveSettings(ScratchDir("faults_write") + "/after.cfg"), saved);
}

TEST_F(FaultTest, APendingCommandSentIntoAPulledCableStaysPending)
{
    // The send timer may tick between the cable going and the receive loop
    // noticing: the frame is then refused by the device and must not be
    // taken for sent.
    const struct {
        const char *what;
        int panel, button;
        uint8_t code;
        Bytes head;  // the report that goes out after replugging
    } cases[] = {
        {"configuration read", MAIN_PANEL, READ_BUTTON, 7,
         {0x00, 0x55, 0xAA, 0x00, 0x00, 0x02, 0x00, 0x05, 0x00, 0x05, 0x00, 0x16}},
        {"configuration write", MAIN_PANEL, WRITE_BUTTON, 8, {0x00, 0x55, 0xAA, 0x05, 0x00, 0x26, 0x00}},
        {"stick range", MONITOR_PAGE, MONITOR_CALIB_RANGE, 4,
         {0x00, 0x55, 0xAA, 0x04, 0x00, 0x02, 0x00, 0x04, 0x00, 0x04, 0x00, 0x16}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SimSetPresent(true);
        SwitchOn();
        ShowPage(MONITOR_PAGE_INDEX);
        ASSERT_EQ(UiTestClick(c.panel, c.button), 0);
        ASSERT_EQ(CalibFlag, c.code);
        const size_t written = SimWrittenReports().size();
        UiTestClearPopups();

        SimUnplug();
        EXPECT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);
        EXPECT_EQ(SimWrittenReports().size(), written) << "the device took a frame after the unplug";
        EXPECT_EQ(CalibFlag, c.code);
        EXPECT_EQ(ReceiveTick(), 1);
        ExpectControllerLostShown(LOST_ENGLISH);
        EXPECT_EQ(CalibFlag, c.code);

        SimSetPresent(true);
        SwitchOn();
        ASSERT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);
        ASSERT_EQ(SimWrittenReports().size(), written) << "sent without Send";
        ASSERT_EQ(UiTestClick(MAIN_PANEL, PENDING_SEND_BUTTON), 0);
        ASSERT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);
        ASSERT_EQ(SimWrittenReports().size(), written + 1);
        const Bytes &sent = SimWrittenReports().back();
        EXPECT_EQ(Bytes(sent.begin(), sent.begin() + long(c.head.size())), c.head);
        EXPECT_EQ(CalibFlag, 0);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);  // off for the next case
    }
}

TEST_F(FaultTest, UnpluggedMidCalibrationStopsTheCountdownAndFreesTheControls)
{
    DiscardPanel(MAIN_PANEL);
    for (int n = 1; n <= 8; ++n)
        DiscardPanel(AirframePanel(n));
    LoadAndShowPanels(LANGUAGE_CHINESE);
    SwitchOn();
    ShowPage(MONITOR_PAGE_INDEX);
    const Bytes before = RealTime(3);  // no calibration yet: the count at 30
    ASSERT_EQ(SimQueueFrame(1, before.data(), REALTIME_LENGTH), 1);
    ASSERT_EQ(ReceiveTick(), 1);
    const Bytes running = RealTime(5, STATUS_CALIB_RUNNING, CALIB_STATUS_RANGE_RUNNING);
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(SimQueueFrame(1, running.data(), REALTIME_LENGTH), 1);
        ASSERT_EQ(ReceiveTick(), 1);
    }
    for (int i = 0; i < 4; i++)
        ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_CALIB_TIMER), 1);
    ASSERT_EQ(Number(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN), 26);
    ASSERT_TRUE(UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN));
    UiTestClearPopups();

    SimUnplug();
    EXPECT_EQ(ReceiveTick(), 1);
    ExpectControllerLostShown(LOST_CHINESE);
    // Nothing of the running calibration may look as if it went on: the
    // countdown stopped and hidden, the calibration controls free again,
    // the lamps dark, the last values dimmed.
    EXPECT_FALSE(UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN));
    EXPECT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_CALIB_TIMER), 0) << "the countdown still ticks";
    int dimmed = 0;
    GetCtrlAttribute(MONITOR_PAGE, MONITOR_CALIB_RANGE, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 0);
    EXPECT_EQ(ControlAttribute(MAIN_PANEL, READ_BUTTON, ATTR_DIMMED), 0);
    EXPECT_EQ(Value(MONITOR_PAGE, MONITOR_CALIB_LED), 0);
    EXPECT_EQ(Value(MAIN_PANEL, LINK_LED), 0);
    EXPECT_EQ(ControlAttribute(MONITOR_PAGE, MONITOR_READOUT_1, ATTR_DIMMED), 1);
    EXPECT_EQ(ControlAttribute(MONITOR_PAGE, MONITOR_CALIB_STATUS, ATTR_DIMMED), 1);
    EXPECT_EQ(CalibFlag, 0);

    // The first frame after replugging tells the truth: the controller
    // restarted without a calibration running.
    SimSetPresent(true);
    SwitchOn();
    const Bytes idle = RealTime(7);
    ASSERT_EQ(SimQueueFrame(1, idle.data(), REALTIME_LENGTH), 1);
    ASSERT_EQ(ReceiveTick(), 1);
    EXPECT_FALSE(UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN));
    EXPECT_EQ(Enabled(MONITOR_PAGE, MONITOR_CALIB_TIMER), 0);
    GetCtrlAttribute(MONITOR_PAGE, MONITOR_CALIB_RANGE, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 0);
    EXPECT_EQ(CalibCount, CALIB_COUNT_START);
    EXPECT_DOUBLE_EQ(Number(MONITOR_PAGE, MONITOR_READOUT_1), 0.7);
    EXPECT_EQ(ControlAttribute(MONITOR_PAGE, MONITOR_READOUT_1, ATTR_DIMMED), 0);
    EXPECT_EQ(ControlAttribute(MONITOR_PAGE, MONITOR_CALIB_STATUS, ATTR_DIMMED), 0);
    EXPECT_EQ(Value(MAIN_PANEL, LINK_LED), 1) << "the first frame lights the LED";
    ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_RANGE), 0);
    EXPECT_EQ(CalibFlag, CALIB_RANGE) << "a new calibration can be started";
}

// ---- bad reports ---------------------------------------------------------

TEST_F(FaultTest, AFloodOfInvalidReportsChangesNothingBetweenValidFrames)
{
    int64_t (*savedClock)(void) = LinkStatsClock;
    fakeNowMs = 5000000;
    LinkStatsClock = [] { return fakeNowMs; };
    SwitchOn();
    ASSERT_EQ(ReceiveTick(), 1);  // the statistics' first second begins
    ShowPage(MONITOR_PAGE_INDEX);
    const auto config = ConfigFields(ConfigData);
    const Bytes para = ParaBytes();
    const auto pages = PageState();

    // Invalid reports, each built from a valid frame that would change
    // something: a readout, the configuration, an acknowledgement's message.
    const Bytes readout = InputFrame(1, RealTime(-999));
    const Bytes reply = InputFrame(CONFIG_COMMAND, ControllerReply().bytes);
    const Bytes ackWrite = InputFrame(15, {0x05, 0x00});
    std::vector<std::pair<std::string, Bytes>> invalid;
    for (const auto &[name, good] : {std::pair{"real-time", readout}, std::pair{"reply", reply},
                                     std::pair{"acknowledgement", ackWrite}}) {
        const size_t n = good[4];
        Bytes b = good;
        b[0] = 0x54;
        invalid.push_back({std::string(name) + ", bad first sync", b});
        b = good;
        b[1] = 0xAB;
        invalid.push_back({std::string(name) + ", bad second sync", b});
        b = good;
        b[6 + n]++;
        invalid.push_back({std::string(name) + ", checksum one too big", b});
        b = good;
        b[6]++;
        invalid.push_back({std::string(name) + ", payload byte changed", b});
        b = good;
        b[8 + n] = 0x17;
        invalid.push_back({std::string(name) + ", wrong end byte", b});
        b = good;
        b[4] = uint8_t(SIM_REPORT_SIZE - 8);
        invalid.push_back({std::string(name) + ", length past the report", b});
        b = good;
        b[5] = 1;
        invalid.push_back({std::string(name) + ", length above 255", b});
        b = Bytes(good.begin(), good.begin() + long(8 + n));
        invalid.push_back({std::string(name) + ", cut before the end byte", b});
    }
    std::mt19937 random(20261218);
    for (int i = 0; i < 20; i++) {
        Bytes noise(1 + random() % SIM_REPORT_SIZE);
        for (uint8_t &byte : noise)
            byte = uint8_t(random());
        if (noise.size() > 1 && i % 2 == 0) {
            noise[0] = 0x55;  // noise that starts like a frame
            noise[1] = 0xAA;
        }
        invalid.push_back({"noise " + std::to_string(i), noise});
    }

    int16_t tenths = 10;
    unsigned validSent = 0;
    for (const auto &[name, bytes] : invalid) {
        SCOPED_TRACE(name);
        const Bytes valid = RealTime(tenths);
        ASSERT_EQ(SimQueueFrame(1, valid.data(), REALTIME_LENGTH), 1);
        ASSERT_EQ(SimQueueReport(bytes.data(), bytes.size()), 1);
        ASSERT_EQ(ReceiveTick(), 1);
        validSent++;
        const int led = Value(MAIN_PANEL, LINK_LED);
        EXPECT_DOUBLE_EQ(Number(MONITOR_PAGE, MONITOR_READOUT_1), tenths / 10.0);
        ASSERT_EQ(ReceiveTick(), 1);
        EXPECT_DOUBLE_EQ(Number(MONITOR_PAGE, MONITOR_READOUT_1), tenths / 10.0)
            << "the invalid report was shown";
        EXPECT_EQ(Value(MAIN_PANEL, LINK_LED), led) << "the LED toggled on an invalid report";
        EXPECT_TRUE(UiTestPopups().empty());
        EXPECT_EQ(Com.connected, 1);
        tenths++;
    }
    EXPECT_EQ(LinkStats.invalid, invalid.size());
    EXPECT_EQ(ConfigFields(ConfigData), config);
    EXPECT_EQ(ParaBytes(), para);
    EXPECT_EQ(PageState(), pages);

    // The operator sees the count at the next second.
    for (int ms = 0; ms < LINK_STATS_PERIOD_MS; ms += 100) {
        fakeNowMs += 100;
        ASSERT_EQ(ReceiveTick(), 1);
    }
    EXPECT_EQ(Stats(), std::to_string(validSent) + " frames/s · " + std::to_string(invalid.size()) +
                           " invalid");

    // Still responsive: a read brings the configuration in.
    ShowPage(BASIC_PAGE_INDEX);
    const size_t before = SimWrittenReports().size();
    ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);
    EXPECT_EQ(SimWrittenReports().size(), before + 1);
    ASSERT_EQ(SimQueueReport(reply.data(), reply.size()), 1);
    ASSERT_EQ(ReceiveTick(), 1);
    EXPECT_EQ(LitButtons(), "00010000 1000 0100");
    LinkStatsClock = savedClock;
}

// ---- a message left open -------------------------------------------------

TEST_F(FaultTest, AMessageLeftOpenWhileFramesArriveDropsTheTicksAndThenCarriesOn)
{
    SimUseController();
    SimSetStreamRate(200);
    SwitchOn();
    ShowPage(MONITOR_PAGE_INDEX);
    ASSERT_TRUE(UiTestRunUntil([] { return LinkStats.acceptedTotal >= 20; }, 5000));
    const std::string path = ScratchDir("faults_popup") + "/before.cfg";
    const Bytes saved = SaveSettings(path);

    // The write's acknowledgement opens a message; while it stays open the
    // event loop runs on for half a second and the stream goes on.
    struct Seen {
        int opened = 0, nested = 0, depth = 0;
        int receiveTick = -1, sendTick = -1;
        uint32_t acceptedAtOpen = 0, acceptedAtClose = 0;
        uint64_t streamedAtOpen = 0;
    } seen;
    UiTestWhilePopupOpen([&] {
        seen.opened++;
        if (++seen.depth > 1)
            seen.nested++;
        seen.acceptedAtOpen = LinkStats.acceptedTotal;
        seen.streamedAtOpen = SimStreamCount().framesSent;
        seen.receiveTick = UiTestTick(MAIN_PANEL, RECEIVE_TIMER);
        seen.sendTick = UiTestTick(MAIN_PANEL, SEND_TIMER);
        UiTestRunFor(500);
        seen.acceptedAtClose = LinkStats.acceptedTotal;
        seen.depth--;
    });
    UiTestClearPopups();
    ShowPage(BASIC_PAGE_INDEX);
    ASSERT_EQ(UiTestClick(MAIN_PANEL, WRITE_BUTTON), 0);
    ASSERT_TRUE(UiTestRunUntil([&] { return seen.opened > 0; }, 3000));
    UiTestWhilePopupOpen({});

    ExpectOnePopup("Message", "Write Successful！");
    EXPECT_EQ(seen.opened, 1);
    EXPECT_EQ(seen.nested, 0) << "a callback ran inside the open message";
    EXPECT_EQ(seen.receiveTick, 0) << "a receive tick reached its callback during the message";
    EXPECT_EQ(seen.sendTick, 0);
    EXPECT_EQ(seen.acceptedAtClose, seen.acceptedAtOpen) << "frames were taken during the message";

    // Afterwards the monitor follows the stream and a read goes through.
    const uint32_t accepted = LinkStats.acceptedTotal;
    ASSERT_TRUE(UiTestRunUntil([&] { return LinkStats.acceptedTotal >= accepted + 20; }, 5000));
    // The controller streamed on behind the message (100 frames in its half
    // second), more than the host's buffer holds.
    EXPECT_GE(SimStreamCount().framesSent, seen.streamedAtOpen + 100);
    EXPECT_GT(SimStreamCount().framesLost, 0u);
    EXPECT_EQ(Com.connected, 1);
    EXPECT_EQ(Value(MAIN_PANEL, CONNECT_SWITCH), 1);
    ConfigData.infoValue4 = 0xDEAD;  // no reply carries this
    ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);
    ASSERT_TRUE(UiTestRunUntil([] { return ConfigData.infoValue4 != 0xDEAD; }, 3000));
    EXPECT_EQ(ConfigData.infoValue4, SimConfig.infoValue4);
    EXPECT_EQ(ConfigData.airframeType, SimConfig.airframeType);
    EXPECT_EQ(ConfigData.lowVoltage, SimConfig.lowVoltage);
    EXPECT_EQ(ReadBytes(path), saved);
    ASSERT_EQ(UiTestPopups().size(), 2u);
    EXPECT_EQ(UiTestPopups()[1].text, "Read Successful！");
}

TEST_F(FaultTest, ACablePulledWhileAMessageIsOpenIsToldOnceAfterIt)
{
    SwitchOn();
    ShowPage(BASIC_PAGE_INDEX);
    const Reply reply = ControllerReply();
    ASSERT_EQ(SimQueueFrame(CONFIG_COMMAND, reply.bytes.data(), CONFIG_REPLY_LENGTH), 1);
    ASSERT_EQ(ReceiveTick(), 1);
    const auto config = ConfigFields(ConfigData);
    const Bytes para = ParaBytes();
    UiTestClearPopups();

    // The restart's acknowledgement is on the screen when the cable goes;
    // behind it, further ticks are dropped.
    int droppedTicks = 0;
    UiTestWhilePopupOpen([&] {
        SimUnplug();
        for (int i = 0; i < 5; i++)
            droppedTicks += ReceiveTick() == 0 ? 1 : 0;
    });
    const uint8_t ack[] = {0x06, 0x00};
    ASSERT_EQ(SimQueueFrame(15, ack, 2), 1);
    ASSERT_EQ(ReceiveTick(), 1);
    UiTestWhilePopupOpen({});
    EXPECT_EQ(droppedTicks, 5);
    ASSERT_EQ(UiTestPopups().size(), 1u);
    EXPECT_EQ(UiTestPopups()[0].text, "Reset System！");
    EXPECT_EQ(Com.connected, 1) << "nothing has read the dead device yet";

    UiTestClearPopups();
    EXPECT_EQ(ReceiveTick(), 1);
    ExpectControllerLostShown(LOST_ENGLISH);
    EXPECT_EQ(ConfigFields(ConfigData), config);
    EXPECT_EQ(ParaBytes(), para);
    ExpectReadWorksAfterReplug();
}

// ---- a controller that repeats itself -------------------------------------

// One step of a repeat case: frames from the controller, a press of Write
// by the operator, or time passing on the message layer's clock.
struct RepeatStep {
    enum Kind { ACK, SHORT_REPLY, REPLY, PRESS_WRITE, WAIT } kind;
    int value;  // ACK: the acknowledged code; WAIT: milliseconds
    int times;  // frames sent in one go (each waiting in the host's buffer)
};

int64_t FakeMessageClock()
{
    return fakeNowMs;
}

TEST_F(FaultTest, RepeatsOfTheSameAnswerSoonAfterItsMessageAreCountedNotShown)
{
    using S = RepeatStep;
    const std::string notShownEnglish = "Repeated messages not shown: ";
    const std::string notShownChinese = "未显示的重复消息：";
    struct Case {
        const char *name;
        uint8_t language;
        std::vector<RepeatStep> steps;
        std::vector<std::string> shown;  // the messages' texts, in order
        std::string tooltip;             // of LINK_STATS afterwards
    } cases[] = {
        {"a full buffer of write acknowledgements", LANGUAGE_ENGLISH, {{S::ACK, 5, 63}},
         {"Write Successful！"}, notShownEnglish + "62"},
        {"a second Write gets its confirmation", LANGUAGE_ENGLISH,
         {{S::ACK, 5, 1}, {S::PRESS_WRITE, 0, 1}, {S::ACK, 5, 1}},
         {"Write Successful！", "Write Successful！"}, ""},
        {"two seconds after the dismissal it is still a repeat", LANGUAGE_ENGLISH,
         {{S::ACK, 5, 1}, {S::WAIT, 2000, 1}, {S::ACK, 5, 1}}, {"Write Successful！"},
         notShownEnglish + "1"},
        {"later it is shown again", LANGUAGE_ENGLISH,
         {{S::ACK, 5, 1}, {S::WAIT, 2001, 1}, {S::ACK, 5, 1}},
         {"Write Successful！", "Write Successful！"}, ""},
        {"another message between", LANGUAGE_ENGLISH,
         {{S::ACK, 5, 1}, {S::ACK, 6, 1}, {S::ACK, 5, 1}},
         {"Write Successful！", "Reset System！", "Write Successful！"}, ""},
        {"calibration and restart acknowledgements, each once", LANGUAGE_CHINESE,
         {{S::ACK, 4, 3}, {S::ACK, 6, 2}}, {"校准完成！", "正在重启！"}, notShownChinese + "3"},
        {"read results are always shown", LANGUAGE_ENGLISH, {{S::REPLY, 0, 2}},
         {"Read Successful！", "Read Successful！"}, ""},
        {"the firmware message", LANGUAGE_ENGLISH, {{S::SHORT_REPLY, 0, 3}},
         {"检测到固件版本过低，请更新固件！"}, notShownEnglish + "2"},
    };
    int64_t (*savedClock)(void) = MessageClock;
    MessageClock = FakeMessageClock;
    fakeNowMs = 5000000;
    const Bytes reply = ControllerReply().bytes;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LanguageSetting = c.language;
        // Each case on a fresh connection: the operator switches off and on.
        if (Value(MAIN_PANEL, CONNECT_SWITCH) == 1) {
            ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
        }
        SwitchOn();
        ShowPage(BASIC_PAGE_INDEX);
        UiTestClearPopups();
        const int ledBefore = Value(MAIN_PANEL, LINK_LED);
        int toggles = 0;
        for (const RepeatStep &step : c.steps) {
            if (step.kind == S::PRESS_WRITE) {
                ASSERT_EQ(UiTestClick(MAIN_PANEL, WRITE_BUTTON), 0);
                continue;
            }
            if (step.kind == S::WAIT) {
                fakeNowMs += step.value;
                continue;
            }
            const uint8_t ack[] = {uint8_t(step.value), 0x00};
            for (int n = 0; n < step.times; ++n) {
                if (step.kind == S::ACK)
                    ASSERT_EQ(SimQueueFrame(15, ack, 2), 1);
                else
                    ASSERT_EQ(SimQueueFrame(CONFIG_COMMAND, reply.data(),
                                            uint16_t(step.kind == S::REPLY ? CONFIG_REPLY_LENGTH
                                                                          : CONFIG_REPLY_LENGTH - 1)),
                              1);
            }
            // Every frame is still taken and dispatched, shown or not.
            const uint32_t expected = LinkStats.acceptedTotal + uint32_t(step.times);
            for (int tick = 0; tick < step.times + 10 && LinkStats.acceptedTotal < expected; ++tick)
                ReceiveTick();
            ASSERT_EQ(LinkStats.acceptedTotal, expected);
            if (step.kind != S::SHORT_REPLY)
                toggles += step.times;
        }
        std::vector<std::string> shown;
        for (const UiTestPopup &popup : UiTestPopups())
            shown.push_back(popup.text);
        EXPECT_EQ(shown, c.shown);
        char tooltip[128] = "?";
        GetCtrlAttribute(MAIN_PANEL, LINK_STATS, ATTR_TOOLTIP_TEXT, tooltip, sizeof tooltip);
        EXPECT_EQ(std::string(tooltip), c.tooltip);
        EXPECT_EQ(Value(MAIN_PANEL, LINK_LED), toggles % 2 == 0 ? ledBefore : 1 - ledBefore)
            << "LINK_LED toggles for every frame";
    }
    // Switching off starts the count afresh with the other link statistics.
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
    char tooltip[128] = "?";
    GetCtrlAttribute(MAIN_PANEL, LINK_STATS, ATTR_TOOLTIP_TEXT, tooltip, sizeof tooltip);
    EXPECT_EQ(std::string(tooltip), "");
    MessageClock = savedClock;
}

}  // namespace
