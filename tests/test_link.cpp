// The live link as the operator and the controller meet it: the command
// scheduler's frames and timing, the receive loop's dispatch, the link LED,
// the acknowledgements, the controller vanishing mid-stream and the link
// statistics, against the simulated controller in scripted mode.
#include "app/callbacks.h"
#include "app/messages.h"
#include "app/shell.h"
#include "calib/sensor.h"
#include "link/connect.h"
#include "link/frame.h"
#include "link/receive.h"
#include "link/scheduler.h"
#include "monitor/realtime.h"
#include "sim/sim.h"
#include "tests/support.h"
#include "tests/wire.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Whole reports rather than bare commands, so one comparison covers header, payload, checksum and
// padding. The three requests share command 0 and differ in the first payload byte; the reset has
// command 6 of its own.
const Bytes CONFIG_REQUEST = OutputReport(0, {0x05, 0x00});
const Bytes SENSOR_1_REQUEST = OutputReport(0, {0x02, 0x00});
const Bytes SENSOR_2_REQUEST = OutputReport(0, {0x03, 0x00});
const Bytes RESET = OutputReport(6, {0x00, 0x00});

// A clock the tests move by hand.
int64_t fakeNowMs;
// A plain function without captures, because LinkStatsClock is a bare function pointer; the time
// therefore has to live in a variable outside the fixture.
int64_t FakeClock()
{
    return fakeNowMs;
}

// Starts every test connected, in English and at a fixed fake time. Tests step the two link timers
// themselves through SendTick and ReceiveTick and move time by changing fakeNowMs, so each report
// written or taken can be tied to one step.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is replaced before the connection is made, so that the statistics of this
        // connection do not mix real and fake times.
        LinkStatsClock = FakeClock;
        fakeNowMs = 1000000;
        StartConnected(LANGUAGE_ENGLISH);
    }
    void TearDown() override
    {
        // The link goes down while the fake clock is still installed; the real one comes back
        // after that.
        Disconnect(MAIN_PANEL);
        LinkStatsClock = savedClock;
    }

    // Safe to call in either state: the switch toggles on a click, so clicking it while on would
    // disconnect. A failed assertion here leaves only this helper, and the calling test runs on.
    static void Connect()
    {
        int on = 0;
        GetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, &on);
        if (on == 0)
            UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        ASSERT_EQ(Com.connected, 1);
    }
    static void ShowPage(int index)
    {
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, index);
    }
    // Returns 1 when the timer's callback ran and 0 when the timer is off, which is how tests tell
    // a stopped timer from a tick that had nothing to do.
    static int SendTick()
    {
        return UiTestTick(MAIN_PANEL, SEND_TIMER);
    }
    static int ReceiveTick()
    {
        return UiTestTick(MAIN_PANEL, RECEIVE_TIMER);
    }
    static int Value(int panel, int control)
    {
        // Starts at -1 so that a read which stores nothing cannot pass for a lamp or switch that
        // is 0 or 1.
        int value = -1;
        GetCtrlVal(panel, control, &value);
        return value;
    }
    static int Led()
    {
        return Value(MAIN_PANEL, LINK_LED);
    }
    static int Enabled(int panel, int control)
    {
        return ControlAttribute(panel, control, ATTR_ENABLED);
    }
    static std::string Stats() { return ControlText(MAIN_PANEL, LINK_STATS); }
    // Reports written since `from`.
    static std::vector<Bytes> WrittenSince(size_t from)
    {
        const auto &all = SimWrittenReports();
        // Copies the reports, so later writes do not change the result. The clamp keeps a `from`
        // beyond the list from forming an iterator past the end; the result is then empty.
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }

    // Initialised when the fixture is constructed, which is before SetUp overwrites
    // LinkStatsClock, so it holds the clock that TearDown must put back.
    int64_t (*savedClock)(void) = LinkStatsClock;
};

// ---- the scheduler -------------------------------------------------------

TEST_F(LinkTest, RequestsAndResetGoOutAsTheirExactReports)
{
    // The configuration request, spelled out: sync, command 0, length 2,
    // payload 05 00, checksum 0005, end byte, zero padding.
    Bytes expected(65, 0);
    // The leading 00 is the report number hidapi takes in front of the 64 data bytes, hence 65
    // bytes in all. Command, length and checksum are two bytes each, low byte first.
    const Bytes head = {0x00, 0x55, 0xAA, 0x00, 0x00, 0x02, 0x00, 0x05, 0x00, 0x05, 0x00, 0x16};
    std::copy(head.begin(), head.end(), expected.begin());
    // The constants come from OutputReport, the helper the other tests compare with, so one of
    // them is held against bytes written by hand.
    ASSERT_EQ(CONFIG_REQUEST, expected);

    struct Case {
        const char *name;
        void (*send)(void);
        Bytes report;
    };
    const Case cases[] = {
        {"configuration", Req_ConfigData, CONFIG_REQUEST},
        {"sensor check 1", Req_Sensor1Check, SENSOR_1_REQUEST},
        {"sensor check 2", Req_Sensor2Check, SENSOR_2_REQUEST},
        {"reset", Send_Reset, RESET},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The list of written reports grows over the cases, so each one looks only at what follows
        // its own starting point and expects exactly one report there.
        const size_t before = SimWrittenReports().size();
        c.send();
        EXPECT_EQ(WrittenSince(before), std::vector<Bytes>{c.report});
    }
}

// Away from the monitor page a click writes its report during the click itself, without waiting
// for a send tick.
TEST_F(LinkTest, ButtonsOffTheMonitorPageSendAtOnce)
{
    ShowPage(BASIC_PAGE_INDEX);
    UiTestClick(MAIN_PANEL, READ_BUTTON);
    UiTestAnswerNextConfirm(1);  // the restart is confirmed
    UiTestClick(MAIN_PANEL, RESET_BUTTON);
    EXPECT_EQ(SimWrittenReports(), (std::vector<Bytes>{CONFIG_REQUEST, RESET}));
    SendTick();
    EXPECT_EQ(SimWrittenReports().size(), 2u) << "nothing was left pending";
    // The confirmation is recorded like any other popup. Its answer has to be queued before the
    // click, because the click does not return until the question is answered.
    ExpectOnePopup("Message", "Restart the controller now?");
}

// On the monitor page a button only fills a single slot, CalibFlag, which the send tick empties. A
// later press overwrites an earlier one, so of the three requests made here just the last is
// written.
TEST_F(LinkTest, OnTheMonitorPageTheLastRequestWaitsForTheMonitorPage)
{
    ShowPage(MONITOR_PAGE_INDEX);
    // Set directly to stand for the press; the slot holds one code, and 0 means that nothing is
    // pending.
    CalibFlag = 1;  // a calibration button was pressed first
    UiTestClick(MAIN_PANEL, WRITE_BUTTON);
    UiTestClick(MAIN_PANEL, READ_BUTTON);  // replaces both
    EXPECT_TRUE(SimWrittenReports().empty()) << "a button sent on the monitor page";

    ShowPage(BASIC_PAGE_INDEX);
    SendTick();
    SendTick();
    EXPECT_TRUE(SimWrittenReports().empty()) << "sent while another page was active";

    // Returning to the page is enough for the request to go out. The second tick shows that
    // sending emptied the slot, since a slot left full would write the report again.
    ShowPage(MONITOR_PAGE_INDEX);
    SendTick();
    SendTick();
    EXPECT_EQ(SimWrittenReports(), std::vector<Bytes>{CONFIG_REQUEST}) << "sent once, only the last";
    EXPECT_EQ(CalibFlag, 0);
}

// The same button behaves in two ways while the link is off: on the basic page the press is lost,
// on the monitor page it fills the slot. A request held this way needs the operator's Send after
// connecting.
TEST_F(LinkTest, APendingRequestPressedWhileOffIsHeldUntilSendAfterConnecting)
{
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);  // off
    ShowPage(BASIC_PAGE_INDEX);
    UiTestClick(MAIN_PANEL, READ_BUTTON);     // dropped: no link
    ShowPage(MONITOR_PAGE_INDEX);
    UiTestClick(MAIN_PANEL, READ_BUTTON);     // pending, held
    EXPECT_EQ(SendTick(), 0) << "the send timer runs only while connected";
    EXPECT_TRUE(SimWrittenReports().empty());
    EXPECT_TRUE(UiTestPopups().empty());

    Connect();
    SendTick();
    EXPECT_TRUE(SimWrittenReports().empty()) << "a held request went out without Send";
    UiTestClick(MAIN_PANEL, PENDING_SEND_BUTTON);
    SendTick();
    // One report, not two: the press on the basic page left nothing behind.
    EXPECT_EQ(SimWrittenReports(), std::vector<Bytes>{CONFIG_REQUEST});
}

// The reset is written during its click even on the monitor page and does not touch the slot, so
// the request pressed earlier follows on the next tick, after the reset.
TEST_F(LinkTest, ResetBypassesTheSlotAndLeavesItPending)
{
    ShowPage(MONITOR_PAGE_INDEX);
    UiTestClick(MAIN_PANEL, READ_BUTTON);
    UiTestAnswerNextConfirm(1);
    UiTestClick(MAIN_PANEL, RESET_BUTTON);
    EXPECT_EQ(SimWrittenReports(), std::vector<Bytes>{RESET});
    SendTick();
    EXPECT_EQ(SimWrittenReports(), (std::vector<Bytes>{RESET, CONFIG_REQUEST}));
}

TEST_F(LinkTest, SensorCheckAlternatesTheRequestsAndResumesWhereItStopped)
{
    ShowPage(SPARE_PAGE_INDEX);
    UiTestClick(SPARE_PAGE, CHECK_SENSOR_BUTTON);
    EXPECT_FALSE(UiTestControlShown(MAIN_PANEL, CONFIG_TABS));
    EXPECT_TRUE(UiTestControlShown(MAIN_PANEL, SENSOR_TABS));
    // The turn lives as long as the program; bring it to sensor check 1.
    SendTick();
    // If the tick above sent check 1, one more sends check 2; otherwise check 2 has just gone out.
    // Either way the next tick sends check 1, whatever earlier tests left behind.
    if (SimWrittenReports().back() == SENSOR_1_REQUEST)
        SendTick();
    const size_t start = SimWrittenReports().size();

    SendTick();
    SendTick();
    SendTick();
    UiTestClick(SENSOR_PAGE, EXIT_SENSOR_BUTTON);
    EXPECT_TRUE(UiTestControlShown(MAIN_PANEL, CONFIG_TABS));
    EXPECT_FALSE(UiTestControlShown(MAIN_PANEL, SENSOR_TABS));
    SendTick();  // mode off: nothing
    // Entering the mode again must not restart the turn: the three ticks before the exit ended on
    // check 1, so the next report is check 2.
    UiTestClick(SPARE_PAGE, CHECK_SENSOR_BUTTON);
    SendTick();
    SendTick();

    // Three reports before the exit and two after it. A tick that sent while the mode was off
    // would add a sixth, and a turn that restarted would put check 1 in fourth place.
    EXPECT_EQ(WrittenSince(start), (std::vector<Bytes>{SENSOR_1_REQUEST, SENSOR_2_REQUEST, SENSOR_1_REQUEST,
                                                       SENSOR_2_REQUEST, SENSOR_1_REQUEST}));
}

TEST_F(LinkTest, SensorCheckFromTheMonitorPageServesTheSlotInstead)
{
    ShowPage(MONITOR_PAGE_INDEX);
    UiTestClick(MAIN_PANEL, READ_BUTTON);
    // The callback is called directly because its button lies on the spare page, and clicking it
    // there would mean leaving the monitor page that this case is about.
    CheckSensor(MAIN_PANEL, CHECK_SENSOR_BUTTON, EVENT_COMMIT, nullptr, 0, 0);
    SendTick();
    SendTick();
    SendTick();
    // Three ticks yield the one pending request and no sensor check: while the monitor page is
    // active, the slot is what the ticks serve.
    EXPECT_EQ(SimWrittenReports(), std::vector<Bytes>{CONFIG_REQUEST});
}

// ---- the receive loop ----------------------------------------------------

TEST_F(LinkTest, TheLedTogglesOnlyOnDispatchedFrames)
{
    Bytes badChecksum(64, 0);
    // An input report has no leading report number, so the sync bytes are at 0 and 1, the payload
    // at 6 and the checksum at 8. The checksum covers the payload alone: it is 7 here, not 24 with
    // command 15 and length 2 added.
    const Bytes good = {0x55, 0xAA, 0x0F, 0x00, 0x02, 0x00, 0x07, 0x00, 0x07, 0x00, 0x16};
    std::copy(good.begin(), good.end(), badChecksum.begin());
    // The frame now states 8 for a payload that adds up to 7; everything else in it stays valid,
    // so the checksum alone decides.
    badChecksum[8] = 0x08;
    const Bytes noise(64, 0x33);
    const Bytes shortRealTime(10, 1);

    struct Case {
        const char *name;
        int queue;  // 0 nothing, 1 frame of `command` with `payload`, 2 `raw`
        uint16_t command;
        Bytes payload;
        Bytes raw;
        bool toggles;
    };
    // The lamp follows the framing, not the meaning: a frame with a valid checksum toggles it even
    // if the command is unknown or the payload too short to use. A time-out, a wrong checksum or
    // missing sync leaves it alone.
    const Case cases[] = {
        {"time-out", 0, 0, {}, {}, false},
        {"wrong checksum", 2, 0, {}, badChecksum, false},
        {"no sync", 2, 0, {}, noise, false},
        {"acknowledgement of code 7", 1, 15, {0x07, 0x00}, {}, true},
        {"acknowledgement of one byte", 1, 15, {0x05}, {}, true},
        {"command 0 from the controller", 1, 0, {0x05, 0x00}, {}, true},
        {"command 4 from the controller", 1, 4, {0x01, 0x00}, {}, true},
        {"unknown command", 1, 99, {}, {}, true},
        {"real-time frame shorter than its record", 1, 1, shortRealTime, {}, true},
        {"sensor check 1 of 3 bytes", 1, 2, {1, 2, 3}, {}, true},
        {"sensor check 2 of 0 bytes", 1, 3, {}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UiTestClearPopups();
        const int before = Led();
        if (c.queue == 1) {
            ASSERT_EQ(SimQueueFrame(c.command, c.payload.data(), uint16_t(c.payload.size())), 1);
        } else if (c.queue == 2) {
            ASSERT_EQ(SimQueueReport(c.raw.data(), c.raw.size()), 1);
        }
        // The tick itself runs in every case, also with nothing queued; an empty buffer is a
        // normal time-out, not a lost controller.
        ASSERT_EQ(ReceiveTick(), 1);
        EXPECT_EQ(Led(), c.toggles ? 1 - before : before);
        // The state kept in Com and the lamp on the panel have to move together.
        EXPECT_EQ(Com.linkLedState, Led());
        // This includes the one-byte acknowledgement 05, which with its high byte 00 would
        // announce a successful write.
        EXPECT_TRUE(UiTestPopups().empty());
        EXPECT_EQ(Com.connected, 1);
    }
}

// A new connection starts with the lamp dark, so the exact values can be checked here, not merely
// a change.
TEST_F(LinkTest, TwoFramesTurnTheLedOnThenOff)
{
    const uint8_t ack[] = {0x07, 0x00};
    SimQueueFrame(15, ack, 2);
    ReceiveTick();
    EXPECT_EQ(Led(), 1);
    SimQueueFrame(15, ack, 2);
    ReceiveTick();
    EXPECT_EQ(Led(), 0);
}

TEST_F(LinkTest, OneTickTakesEveryWaitingReportInOrder)
{
    // A full input buffer: real-time frames whose first readout counts up,
    // with an invalid report among them.  One tick shows the last frame and
    // toggles the LED once per valid frame; the next finds nothing.
    const Bytes noise(64, 0x33);
    int queued = 0;
    for (int i = 0; i < SIM_RING_CAPACITY; i++) {
        // The invalid report takes the place of one frame, so `queued` ends at one less than the
        // capacity.
        if (i == 10) {
            ASSERT_EQ(SimQueueReport(noise.data(), noise.size()), 1);
            continue;
        }
        Bytes frame(29, 0);
        frame[0] = uint8_t(i);
        ASSERT_EQ(SimQueueFrame(1, frame.data(), uint16_t(frame.size())), 1);
        queued++;
    }
    const uint8_t extra[29] = {};
    EXPECT_EQ(SimQueueFrame(1, extra, 29), 0) << "the buffer holds no more";
    const int before = Led();
    ASSERT_EQ(ReceiveTick(), 1);
    // The readout shows tenths, and the last frame carries the capacity minus one in its first
    // byte. It must win over all the frames taken before it in the same tick.
    EXPECT_DOUBLE_EQ(ControlReal(MONITOR_PAGE, MONITOR_READOUT_1), (SIM_RING_CAPACITY - 1) / 10.0);
    EXPECT_EQ(LinkStats.acceptedTotal, uint32_t(queued));
    EXPECT_EQ(LinkStats.invalid, 1u);
    // Each valid frame flips the lamp once, so an even number of them brings it back to where it
    // was.
    EXPECT_EQ(Led(), queued % 2 == 0 ? before : 1 - before);
    ASSERT_EQ(ReceiveTick(), 1);
    EXPECT_EQ(LinkStats.acceptedTotal, uint32_t(queued)) << "a tick took a report twice";
    EXPECT_TRUE(UiTestPopups().empty());
}

TEST_F(LinkTest, AFrameThatShowsAMessageEndsTheTick)
{
    // Two acknowledgements with messages and a plain one behind them: each
    // tick shows one message, and what waits behind it is taken only after
    // the operator closed it, on the next tick.
    const uint8_t write[] = {0x05, 0x00};
    const uint8_t reset[] = {0x06, 0x00};
    const uint8_t other[] = {0x07, 0x00};
    SimQueueFrame(15, write, 2);
    SimQueueFrame(15, reset, 2);
    SimQueueFrame(15, other, 2);
    std::vector<uint32_t> takenWhileOpen;
    // Runs while a message is open and notes how many frames have been taken by then. The 1 and 2
    // expected below show that a frame is counted before its message appears and that nothing
    // behind it has been taken yet.
    UiTestWhilePopupOpen([&] { takenWhileOpen.push_back(LinkStats.acceptedTotal); });

    ReceiveTick();
    ExpectOnePopup("Message", "Write Successful！");
    EXPECT_EQ(LinkStats.acceptedTotal, 1u);
    EXPECT_EQ(Led(), 1) << "the LED toggles after the message is closed";
    UiTestClearPopups();
    ReceiveTick();
    ExpectOnePopup("Message", "Reset System！");
    EXPECT_EQ(LinkStats.acceptedTotal, 2u);
    UiTestClearPopups();
    ReceiveTick();
    EXPECT_TRUE(UiTestPopups().empty());
    EXPECT_EQ(LinkStats.acceptedTotal, 3u);
    // Three frames, three toggles: on, off, on. Showing a message does not cost or add a toggle.
    EXPECT_EQ(Led(), 1);
    EXPECT_EQ(takenWhileOpen, (std::vector<uint32_t>{1, 2}));
    // The hook refers to local variables of this test, so it has to be removed before they go out
    // of scope.
    UiTestWhilePopupOpen({});
}

TEST_F(LinkTest, AcknowledgementsShowTheirMessageInTheCurrentLanguage)
{
    struct Case {
        uint8_t code;
        uint8_t language;
        const char *title;
        const char *text;
    };
    const Case cases[] = {
        {4, LANGUAGE_ENGLISH, "Message", "Calibration Finish！"},
        {4, LANGUAGE_CHINESE, "系统消息", "校准完成！"},
        {5, LANGUAGE_ENGLISH, "Message", "Write Successful！"},
        {5, LANGUAGE_CHINESE, "系统消息", "配置发送成功！"},
        {6, LANGUAGE_ENGLISH, "Message", "Reset System！"},
        {6, LANGUAGE_CHINESE, "系统消息", "正在重启！"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + " " + c.text);
        // Changing the setting alone is enough, because the text is chosen when the message is
        // shown; the panels are not loaded again.
        LanguageSetting = c.language;
        UiTestClearPopups();
        int ledWhileOpen = -1;
        UiTestWhilePopupOpen([&] { ledWhileOpen = Led(); });
        const int before = Led();
        const uint8_t payload[] = {c.code, 0x00};
        ASSERT_EQ(SimQueueFrame(15, payload, 2), 1);
        ReceiveTick();
        ExpectOnePopup(c.title, c.text);
        EXPECT_EQ(ledWhileOpen, before) << "the LED toggles after the message";
        EXPECT_EQ(Led(), 1 - before);
    }
    UiTestWhilePopupOpen({});
    // The high byte counts: 0x0104 acknowledges nothing.
    UiTestClearPopups();
    // Low byte first, so this is 0x0104. Code that looked at the first byte alone would take it
    // for 4 and announce a finished calibration.
    const uint8_t high[] = {0x04, 0x01};
    SimQueueFrame(15, high, 2);
    ReceiveTick();
    EXPECT_TRUE(UiTestPopups().empty());
}

TEST_F(LinkTest, CalibrationAcknowledgementStopsTheCountdownAndUnchecksTheBoxes)
{
    // The second round checks that an acknowledgement with no calibration going on still shows its
    // message and leaves everything off.
    for (bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "boxes checked, countdown running" : "nothing to undo");
        ResetMessageRecords();  // each case's message is the first
        for (int box = MONITOR_REVERSE_1; box <= MONITOR_REVERSE_4; box++)
            SetCtrlVal(MONITOR_PAGE, box, checked ? 1 : 0);
        SetCtrlAttribute(MONITOR_PAGE, MONITOR_CALIB_TIMER, ATTR_ENABLED, checked ? 1 : 0);
        SetCtrlAttribute(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, ATTR_VISIBLE, checked ? 1 : 0);
        UiTestClearPopups();
        std::vector<int> whileOpen;
        // Samples the page while the message is open, which splits the handler's work into what is
        // done before the message and what follows once it is closed.
        UiTestWhilePopupOpen([&] {
            whileOpen = {Enabled(MONITOR_PAGE, MONITOR_CALIB_TIMER),
                         UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN) ? 1 : 0,
                         Value(MONITOR_PAGE, MONITOR_REVERSE_1), Value(MONITOR_PAGE, MONITOR_REVERSE_4)};
        });
        const uint8_t payload[] = {0x04, 0x00};
        SimQueueFrame(15, payload, 2);
        ReceiveTick();
        ExpectOnePopup("Message", "Calibration Finish！");
        const int box = checked ? 1 : 0;
        // With the boxes checked the sample is 0, 0, 1, 1: timer and countdown are already off,
        // the boxes still checked. With nothing to undo it is all zeros.
        EXPECT_EQ(whileOpen, (std::vector<int>{0, 0, box, box}))
            << "timer off and countdown hidden before the message, boxes after it";
        for (int b = MONITOR_REVERSE_1; b <= MONITOR_REVERSE_4; b++)
            EXPECT_EQ(Value(MONITOR_PAGE, b), 0);
        EXPECT_EQ(Enabled(MONITOR_PAGE, MONITOR_CALIB_TIMER), 0);
        EXPECT_FALSE(UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN));
        UiTestWhilePopupOpen({});
    }
}

TEST_F(LinkTest, UnpluggingMidStreamClosesTheLinkAndTellsTheOperator)
{
    struct Case {
        uint8_t language;
        const char *title;
        const char *text;
    };
    for (const Case &c : {Case{LANGUAGE_ENGLISH, "Message", "Controller disconnected！"},
                          Case{LANGUAGE_CHINESE, "系统消息", "飞控已断开连接！"}}) {
        SCOPED_TRACE(c.text);
        LanguageSetting = c.language;
        Connect();
        ShowPage(MONITOR_PAGE_INDEX);
        UiTestClick(MAIN_PANEL, READ_BUTTON);  // pending when the cable goes
        const uint8_t ack[] = {0x07, 0x00};
        for (int i = 0; i < 3; i++)
            SimQueueFrame(15, ack, 2);
        // The queued frames are taken before the cable goes, so the tick after the unplug finds no
        // data, only the failure.
        ReceiveTick();
        ReceiveTick();
        UiTestClearPopups();
        // Reports accumulate over both languages, so each round counts from here.
        const size_t written = SimWrittenReports().size();

        SimUnplug();
        // The loss is noticed by the read in the receive tick; that one tick closes the device,
        // stops both timers and shows the message.
        ReceiveTick();

        ExpectOnePopup(c.title, c.text);
        EXPECT_EQ(Value(MAIN_PANEL, CONNECT_SWITCH), 0);
        EXPECT_EQ(Enabled(MAIN_PANEL, SEND_TIMER), 0);
        EXPECT_EQ(Enabled(MAIN_PANEL, RECEIVE_TIMER), 0);
        EXPECT_EQ(Com.connected, 0);
        EXPECT_EQ(handle, nullptr);
        EXPECT_FALSE(SimIsOpen());
        EXPECT_FALSE(SimIsInitialised());
        EXPECT_EQ(Stats(), c.language == LANGUAGE_ENGLISH ? "not connected" : "未连接");
        // 7 is the slot's code for the configuration request that the read button left pending.
        EXPECT_EQ(CalibFlag, 7) << "the pending request is kept";
        EXPECT_EQ(ReceiveTick(), 0);

        // Plugged in again, switching on works; the held request goes out
        // after Send.
        SimSetPresent(true);
        UiTestClearPopups();
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        EXPECT_TRUE(UiTestPopups().empty());
        EXPECT_EQ(Com.connected, 1);
        SendTick();
        // Reconnecting alone must not send what was pressed before the loss; that takes the
        // operator's Send, as for a request pressed while the link was off.
        EXPECT_TRUE(WrittenSince(written).empty());
        UiTestClick(MAIN_PANEL, PENDING_SEND_BUTTON);
        SendTick();
        EXPECT_EQ(WrittenSince(written), std::vector<Bytes>{CONFIG_REQUEST});
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);  // off for the next case
    }
}

// ---- the link going down -------------------------------------------------

TEST_F(LinkTest, EveryDisconnectLeavesNothingThatLooksLive)
{
    enum Way { SWITCH_OFF, CONTROLLER_LOST, LANGUAGE_SWITCH };
    struct Case {
        const char *name;
        Way way;
        uint8_t language;  // shown before; a language switch goes to the other
        const char *stats; // LINK_STATS afterwards
    };
    UseScratchPreference("link_down");  // the language switch writes it
    const Case cases[] = {
        {"switched off, English", SWITCH_OFF, LANGUAGE_ENGLISH, "not connected"},
        {"switched off, Chinese", SWITCH_OFF, LANGUAGE_CHINESE, "未连接"},
        {"controller lost, English", CONTROLLER_LOST, LANGUAGE_ENGLISH, "not connected"},
        {"controller lost, Chinese", CONTROLLER_LOST, LANGUAGE_CHINESE, "未连接"},
        {"language switch to Chinese", LANGUAGE_SWITCH, LANGUAGE_ENGLISH, "未连接"},
        {"language switch to English", LANGUAGE_SWITCH, LANGUAGE_CHINESE, "not connected"},
    };
    // Everything lit: a stick-range calibration running, every flag, the
    // whole bar; and both sensor-check records.
    Bytes running(REALTIME_LENGTH, 0);
    // In tenths this is 5.5, different from the 1.2 of the idle frame, so a readout left over from
    // before the disconnect would show.
    running[0] = 55;
    running[25] = 18;
    running[26] = 0xFF;
    running[27] = 0x0F;  // flags 8, 9, 11 and the calibration running
    running[28] = CALIB_STATUS_RANGE_RUNNING;
    Bytes idle(REALTIME_LENGTH, 0);
    idle[0] = 12;
    const Bytes sensor1(SENSOR1_LENGTH, 3);
    const Bytes sensor2(SENSOR2_LENGTH, 4);
    const std::vector<int> groupOnPage = {MONITOR_CALIB_COMPASS, MONITOR_CALIB_RANGE,
                                          MONITOR_CALIB_CENTER, MONITOR_CALIB_REVERSE};
    auto dimmed = [](int panel, int control) { return ControlAttribute(panel, control, ATTR_DIMMED); };
    // Puts the state of all lamps into one string of digits, so a single comparison covers them
    // and a failure shows which one is lit. It relies on the ids from the first bar lamp to the
    // last flag being consecutive.
    auto lamps = [] {
        std::string lit;
        for (int led = MONITOR_BAR_1; led <= MONITOR_FLAG_11; led++)
            lit += char('0' + Value(MONITOR_PAGE, led));
        return lit + char('0' + Value(MONITOR_PAGE, MONITOR_CALIB_LED)) + char('0' + Led());
    };
    // One digit for each id from MONITOR_BAR_1 to MONITOR_FLAG_11, both ends included, plus two
    // for the calibration lamp and the link lamp: the difference plus 3.
    const std::string dark(MONITOR_FLAG_11 - MONITOR_BAR_1 + 3, '0');

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Disconnect(MAIN_PANEL);
        LoadAndShowPanels(c.language);
        ShowPage(MONITOR_PAGE_INDEX);
        Connect();
        DeliverFrame(1, running);
        DeliverFrame(2, sensor1);
        DeliverFrame(3, sensor2);
        // These checks make sure that the countdown, the locked buttons and the lamps really are
        // on first; without them the checks after the disconnect could pass with nothing to clear.
        ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_CALIB_TIMER), 1);
        ASSERT_TRUE(UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN));
        ASSERT_EQ(dimmed(MAIN_PANEL, READ_BUTTON), 1);
        ASSERT_NE(lamps(), dark);
        UiTestClearPopups();

        switch (c.way) {
        case SWITCH_OFF:
            UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
            break;
        case CONTROLLER_LOST:
            SimUnplug();
            ReceiveTick();
            // The controller is back before the case goes on, because Connect below needs one to
            // open.
            SimSetPresent(true);
            break;
        case LANGUAGE_SWITCH:
            // Item 0 is Chinese and item 1 English, so this picks the language that is not being
            // shown.
            ASSERT_EQ(UiTestChooseItem(MAIN_PANEL, LANGUAGE_SELECT,
                                       c.language == LANGUAGE_ENGLISH ? 0 : 1), 0);
            break;
        }
        ASSERT_EQ(Com.connected, 0);
        EXPECT_FALSE(UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN));
        EXPECT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_CALIB_TIMER), 0) << "the countdown still runs";
        for (int control : groupOnPage)
            EXPECT_EQ(dimmed(MONITOR_PAGE, control), 0) << "calibration button " << control;
        EXPECT_EQ(dimmed(MAIN_PANEL, READ_BUTTON), 0);
        EXPECT_EQ(dimmed(MAIN_PANEL, WRITE_BUTTON), 0);
        EXPECT_EQ(lamps(), dark) << "bar, flags, calibration lamp, LINK_LED";
        // The old values may stay on the page, but dimmed, so that they do not read as current.
        for (int control = MONITOR_READOUT_1; control <= MONITOR_DOUBLED_4; control++)
            EXPECT_EQ(dimmed(MONITOR_PAGE, control), 1) << "display " << control;
        for (int control : {MONITOR_CALIB_STATUS, MONITOR_CALIB_STATE, MONITOR_CALIB_HINT})
            EXPECT_EQ(dimmed(MONITOR_PAGE, control), 1) << "calibration display " << control;
        for (int control = SENSOR_VALUE_1; control <= SENSOR_GPS_SECOND; control++)
            EXPECT_EQ(dimmed(SENSOR_PAGE, control), 1) << "sensor display " << control;
        EXPECT_EQ(Stats(), c.stats);

        // The first frames after connecting again bring each part back.
        Connect();
        EXPECT_EQ(Stats(), "");
        // Each display waits for its own kind of record: the real-time frame brings back the
        // monitor page, while the sensor page stays dimmed until commands 2 and 3 each restore
        // their part.
        DeliverFrame(1, idle);
        EXPECT_EQ(Led(), 1);
        EXPECT_DOUBLE_EQ(ControlReal(MONITOR_PAGE, MONITOR_READOUT_1), 1.2);
        for (int control = MONITOR_READOUT_1; control <= MONITOR_DOUBLED_4; control++)
            EXPECT_EQ(dimmed(MONITOR_PAGE, control), 0) << "display " << control;
        EXPECT_EQ(dimmed(MONITOR_PAGE, MONITOR_CALIB_STATUS), 0);
        EXPECT_EQ(dimmed(SENSOR_PAGE, SENSOR_VALUE_1), 1) << "no sensor record came yet";
        DeliverFrame(2, sensor1);
        EXPECT_EQ(dimmed(SENSOR_PAGE, SENSOR_VALUE_16), 0);
        EXPECT_EQ(dimmed(SENSOR_PAGE, SENSOR_GPS_COORD_1), 1);
        DeliverFrame(3, sensor2);
        EXPECT_EQ(dimmed(SENSOR_PAGE, SENSOR_GPS_SECOND), 0);
        LanguageSetting = LANGUAGE_ENGLISH;
    }
}

// ---- link statistics -----------------------------------------------------

TEST_F(LinkTest, LinkStatsShowFramesPerSecondAndInvalidReports)
{
    const uint8_t ack[] = {0x07, 0x00};
    const Bytes noise(64, 0x33);
    // One tick at the start of the second, then 48 frames and 2 invalid
    // reports spread over it.
    SimQueueFrame(15, ack, 2);
    // This tick opens the second being measured. The frame it takes is not part of the rate, which
    // is why 48 is expected below and not 49.
    ReceiveTick();
    EXPECT_EQ(Stats(), "") << "nothing to show before a second has passed";
    for (int i = 0; i < 50; i++) {
        fakeNowMs += 20;
        // True for i = 3 and i = 28, which gives the 2 invalid reports and leaves 48 frames. The
        // fifty steps of 20 ms complete the second exactly on the last tick.
        if (i % 25 == 3)
            SimQueueReport(noise.data(), noise.size());
        else
            SimQueueFrame(15, ack, 2);
        ReceiveTick();
        if (i < 49) {
            EXPECT_EQ(Stats(), "");
        }
    }
    EXPECT_EQ(Stats(), "48 frames/s · 2 invalid");

    // The invalid count runs on, the rate is per second; Chinese text.
    LanguageSetting = LANGUAGE_CHINESE;
    // Ten steps of 100 ms make the next second: one invalid report at i = 0 and frames at the five
    // odd steps. The rate starts over at 5, while the invalid count goes from 2 to 3.
    for (int i = 0; i < 10; i++) {
        fakeNowMs += 100;
        if (i == 0)
            SimQueueReport(noise.data(), noise.size());
        else if (i % 2 == 1)
            SimQueueFrame(15, ack, 2);
        ReceiveTick();
    }
    EXPECT_EQ(Stats(), "5 帧/秒 · 3 无效");

    // Disconnected: "未连接"; connected again: empty, counting afresh.
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    EXPECT_EQ(Stats(), "未连接");
    Connect();
    EXPECT_EQ(Stats(), "");
    // Opens a new second after the reconnect; the ten empty ticks then complete it. The invalid
    // count is back at 0 because connecting resets it.
    ReceiveTick();
    for (int i = 0; i < 10; i++) {
        fakeNowMs += 100;
        ReceiveTick();  // an empty buffer is neither a frame nor invalid
    }
    EXPECT_EQ(Stats(), "0 帧/秒 · 0 无效");
}

TEST_F(LinkTest, FramesPerSecondCountOnlyTheTimeThatReallyPassed)
{
    // 50 frames a second, one per tick 20 ms apart; an acknowledgement's
    // message stays open for 5 s while the controller goes on sending, so
    // 63 frames wait when it is closed.  Neither the second with the
    // message nor the one that drains the backlog may show a rate the
    // controller never sent (0, or over 100 frames a second).
    const uint8_t ack[] = {0x07, 0x00};
    // A different message each time, so that none is a repeat left unshown.
    const uint8_t withMessage[3][2] = {{0x05, 0x00}, {0x06, 0x00}, {0x04, 0x00}};
    // The steady controller: one frame and one tick every 20 ms, so the buffer does not fill while
    // this runs.
    auto stream = [&](int frames) {
        for (int i = 0; i < frames; i++) {
            fakeNowMs += 20;
            SimQueueFrame(15, ack, 2);
            ReceiveTick();
        }
    };
    // The first tick opens the second and the other 50 fill it: 50 times 20 ms is 1000 ms.
    stream(51);
    ASSERT_EQ(Stats(), "50 frames/s · 0 invalid");
    std::vector<std::string> shown;
    for (int second = 0; second < 3; second++) {
        stream(20);
        SimQueueFrame(15, withMessage[second], 2);
        bool opened = false;
        UiTestWhilePopupOpen([&] {
            opened = true;
            // 250 steps of 20 ms are the 5 s. The return value is not checked, because once the
            // buffer is full the remaining frames are expected to be refused.
            for (int i = 0; i < 250; i++) {
                fakeNowMs += 20;
                SimQueueFrame(15, ack, 2);
            }
        });
        ReceiveTick();
        UiTestWhilePopupOpen({});
        // Without this the rates below would be right simply because no message had interrupted
        // the stream.
        ASSERT_TRUE(opened) << "round " << second;
        // 60 ticks cover 1200 ms, more than a full second, so the line is sampled through the
        // draining of the backlog and past the next update.
        for (int i = 0; i < 60; i++) {
            stream(1);
            shown.push_back(Stats());
        }
    }
    for (const std::string &text : shown)
        EXPECT_EQ(text, "50 frames/s · 0 invalid");
}


}  // namespace
