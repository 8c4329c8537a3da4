// Calibration buttons, the command-4 frames the send timer writes for them,
// and the stick-range countdown, against the scripted simulated controller.
#include "app/callbacks.h"
#include "app/shell.h"
#include "calib/calibration.h"
#include "calib/state.h"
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

using Bytes = std::vector<uint8_t>;

// An output report as written: the given leading bytes, zeros up to 65.
Bytes Report(Bytes head)
{
    // Tests spell out only the meaningful bytes. Because the padding is compared too, a stray byte
    // after the frame's closing 0x16 fails the comparison.
    head.resize(65, 0);
    return head;
}

// Real-time payloads: idle, and a calibration under way with a status.
Bytes Idle() { return Bytes(29, 0); }
// Bytes 26 and 27 hold a 16-bit flag word, low byte first, so 0x04 in byte 27 is 0x0400, which is
// bit 10.
Bytes Running(uint8_t status)
{
    Bytes p(29, 0);
    p[27] = 0x04;  // statusFlags bit 10
    p[28] = status;
    return p;
}

// Each test begins connected in English. A test that needs the other language disconnects and
// calls Start again itself, and TearDown then disconnects whichever panel set is current.
class CalibTest : public ::testing::Test {
protected:
    // The countdown's clock stands still unless a test moves it: the hand
    // ticks alone step the countdown, one step a tick.
    StillPlotClock clock;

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
    // A fatal assertion here leaves only this helper, not the calling test, so callers still check
    // the written reports themselves.
    static void SendTick() { ASSERT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1); }
    static void SetBoxes(int b1, int b2, int b3, int b4)
    {
        // Boxes keep their state from one case to the next and a click toggles, so only those that
        // differ from the wanted state are clicked. The loop relies on the four MONITOR_REVERSE_
        // ids being consecutive.
        const int wanted[] = {b1, b2, b3, b4};
        for (int k = 0; k < 4; k++) {
            int now = 0;
            GetCtrlVal(MONITOR_PAGE, MONITOR_REVERSE_1 + k, &now);
            if (now != wanted[k])
                UiTestClick(MONITOR_PAGE, MONITOR_REVERSE_1 + k);  // as the operator does
        }
    }

    struct Step {
        int value;
        std::string prompt;
    };
    // One countdown tick: the value and prompt the operator then sees.
    static Step Tick()
    {
        // The tick must come first, since the value and label read below are the ones this step
        // leaves on the page. The starting value of -1 is never a valid count, so a failed read
        // cannot pass for one.
        EXPECT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_CALIB_TIMER), 1);
        double value = -1;
        GetCtrlVal(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, &value);
        char label[128] = "";
        GetCtrlAttribute(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, ATTR_LABEL_TEXT, label,
                         sizeof label);
        EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN),
                  std::to_string(int(value)) + " s");  // seconds
        return {int(value), label};
    }
};

TEST_F(CalibTest, EachButtonLeavesItsCodeAndTheSendTickWritesItsFrame)
{
    // After 0x55 0xAA come the command and the payload length, both low byte first, then the
    // payload, its 16-bit sum and 0x16. The payload is the calibration code in two bytes, and for
    // a reverse one more byte with box 1 as bit 0. Boxes 1 and 3 give 0x05, so the sum is 5 + 0 +
    // 5 = 0x0A. The stick centre case ticks every box to show that they stay out of the other
    // frames.
    const struct {
        const char *what;
        int boxes[4];
        int button;
        Bytes report;
    } cases[] = {
        {"compass", {0, 0, 0, 0}, MONITOR_CALIB_COMPASS,
         Report({0, 0x55, 0xAA, 4, 0, 2, 0, 0x01, 0x00, 0x01, 0x00, 0x16})},
        {"stick range", {0, 0, 0, 0}, MONITOR_CALIB_RANGE,
         Report({0, 0x55, 0xAA, 4, 0, 2, 0, 0x04, 0x00, 0x04, 0x00, 0x16})},
        {"stick centre", {1, 1, 1, 1}, MONITOR_CALIB_CENTER,
         Report({0, 0x55, 0xAA, 4, 0, 2, 0, 0x06, 0x00, 0x06, 0x00, 0x16})},
        {"reverse, boxes 1 and 3", {1, 0, 1, 0}, MONITOR_CALIB_REVERSE,
         Report({0, 0x55, 0xAA, 4, 0, 3, 0, 0x05, 0x00, 0x05, 0x0A, 0x00, 0x16})},
        {"reverse, no box", {0, 0, 0, 0}, MONITOR_CALIB_REVERSE,
         Report({0, 0x55, 0xAA, 4, 0, 3, 0, 0x05, 0x00, 0x00, 0x05, 0x00, 0x16})},
        {"reverse, every box", {1, 1, 1, 1}, MONITOR_CALIB_REVERSE,
         Report({0, 0x55, 0xAA, 4, 0, 3, 0, 0x05, 0x00, 0x0F, 0x14, 0x00, 0x16})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        SetBoxes(c.boxes[0], c.boxes[1], c.boxes[2], c.boxes[3]);
        // Written reports pile up over the cases, so each case counts from where the last one
        // ended.
        const size_t before = SimWrittenReports().size();
        UiTestClick(MONITOR_PAGE, c.button);
        EXPECT_EQ(SimWrittenReports().size(), before);  // the press sends nothing
        SendTick();
        ASSERT_EQ(SimWrittenReports().size(), before + 1);
        EXPECT_EQ(SimWrittenReports().back(), c.report);
        // Sending clears the pending code, which is why the second tick below has nothing to
        // write. A code left standing would start the calibration again at each send tick.
        EXPECT_EQ(CalibFlag, 0);
        SendTick();  // nothing left to send
        EXPECT_EQ(SimWrittenReports().size(), before + 1);
    }
}

TEST_F(CalibTest, OnlyACommitSetsThePendingCode)
{
    const struct {
        CtrlCallbackPtr callback;
        int code;
    } buttons[] = {{CalibCompass, 1}, {CalibRCRange, 4}, {CalibRCCenter, 6}, {CalibRCRev, 5}};
    for (const auto &b : buttons) {
        // Cleared for each button, or the code left by the previous one would hide a callback that
        // sets its code on the wrong event.
        CalibFlag = 0;
        for (int event : {EVENT_VAL_CHANGED, EVENT_LEFT_DOUBLE_CLICK, EVENT_TIMER_TICK})
            EXPECT_EQ(b.callback(MONITOR_PAGE, 0, event, nullptr, 0, 0), 0);
        EXPECT_EQ(CalibFlag, 0);
        // The control id passed is 0, so the code has to come from the callback itself and not
        // from the control that was pressed.
        EXPECT_EQ(b.callback(MONITOR_PAGE, 0, EVENT_COMMIT, nullptr, 0, 0), 0);
        EXPECT_EQ(CalibFlag, b.code);
    }
}

TEST_F(CalibTest, BoxesAreReadWhenTheFrameIsSentNotAtThePress)
{
    SetBoxes(1, 0, 0, 0);
    UiTestClick(MONITOR_PAGE, MONITOR_CALIB_REVERSE);
    // Moving the tick from box 1 to box 4 after the press tells the two readings apart: the mask
    // must be 0x08 with sum 5 + 8 = 0x0D, where a mask taken at the press would be 0x01 with sum
    // 0x06.
    SetBoxes(0, 0, 0, 1);
    SendTick();
    ASSERT_EQ(SimWrittenReports().size(), 1u);
    EXPECT_EQ(SimWrittenReports()[0],
              Report({0, 0x55, 0xAA, 4, 0, 3, 0, 0x05, 0x00, 0x08, 0x0D, 0x00, 0x16}));
}

TEST_F(CalibTest, ALaterPressReplacesThePendingCalibration)
{
    UiTestClick(MONITOR_PAGE, MONITOR_CALIB_COMPASS);
    UiTestClick(MONITOR_PAGE, MONITOR_CALIB_RANGE);
    SendTick();
    // There is one pending code, not a queue. The second tick would bring out a compass frame if
    // the first press had been kept as well.
    SendTick();
    ASSERT_EQ(SimWrittenReports().size(), 1u);
    EXPECT_EQ(SimWrittenReports()[0],
              Report({0, 0x55, 0xAA, 4, 0, 2, 0, 0x04, 0x00, 0x04, 0x00, 0x16}));
}

TEST_F(CalibTest, CountdownRunsStickPromptThenThrottlePromptThenRepeatsFromTen)
{
    const struct {
        uint8_t language;
        const char *stickEven, *stickOdd, *throttleEven, *throttleOdd;
    } languages[] = {
        {LANGUAGE_ENGLISH, "Large Range Moving Stick>>>", "Large Range Moving Stick",
         "-->Push Throttle In Midpoint", "   Push Throttle In Midpoint"},
        {LANGUAGE_CHINESE, "请大范围拨动遥杆>>>", "请大范围拨动遥杆", "-->请把油门置于中点",
         "   请把油门置于中点"},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(int(l.language));
        Disconnect(MAIN_PANEL);
        Start(l.language);
        // The idle frame sets the count to 30, so the first tick of the run shows 29. Without it
        // the count could start from whatever was left there.
        Deliver(1, Idle());
        Deliver(1, Running(131));
        ASSERT_TRUE(UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN));

        // 29 ... 16, 15 ... 0, then 10 ... 0 twice over.
        std::vector<int> expected;
        for (int v = 29; v >= 0; v--)
            expected.push_back(v);
        // A repeat has eleven values, 10 to 0, so with the first thirty the loop checks 52 ticks.
        for (int round = 0; round < 2; round++)
            for (int v = 10; v >= 0; v--)
                expected.push_back(v);
        for (size_t i = 0; i < expected.size(); i++) {
            const int v = expected[i];
            const Step step = Tick();
            // The prompt follows from the value alone: above 15 the stick, from 15 down the
            // throttle, with the arrows on even values. So 16 shows the stick prompt with arrows
            // and 15 the throttle prompt without. Repeats start at 10 and never return to the
            // stick prompt.
            const char *prompt = v > 15 ? (v % 2 == 0 ? l.stickEven : l.stickOdd)
                                        : (v % 2 == 0 ? l.throttleEven : l.throttleOdd);
            EXPECT_EQ(step.value, v) << "tick " << i + 1;
            EXPECT_EQ(step.prompt, prompt) << "tick " << i + 1;
        }
    }
}

TEST_F(CalibTest, CountdownMilestonesShowTheExactPrompts)
{
    Deliver(1, Idle());
    Deliver(1, Running(131));
    std::vector<Step> steps;
    // Tick n is stored at index n - 1. Thirty ticks run down to 0, and the 31st shows the first
    // value of the repeat.
    for (int i = 0; i < 31; i++)
        steps.push_back(Tick());
    const struct {
        int tick;
        int value;
        const char *prompt;
    } milestones[] = {
        {1, 29, "Large Range Moving Stick"},       {2, 28, "Large Range Moving Stick>>>"},
        {14, 16, "Large Range Moving Stick>>>"},   {15, 15, "   Push Throttle In Midpoint"},
        {30, 0, "-->Push Throttle In Midpoint"},   {31, 10, "-->Push Throttle In Midpoint"},
    };
    for (const auto &m : milestones) {
        EXPECT_EQ(steps[m.tick - 1].value, m.value) << "tick " << m.tick;
        EXPECT_EQ(steps[m.tick - 1].prompt, m.prompt) << "tick " << m.tick;
    }
}

// Ticks held back (a message box open, a busy moment) do not hold the
// countdown back: the next tick shows the step the time since the first
// step has reached, with its prompt, and the ticks after it go on from
// there, one step a second.  Ticks closer together than a second step one
// at a time.
TEST_F(CalibTest, ACountdownWhoseTicksWereHeldBackCatchesUpWithTheTime)
{
    // Steps due are 1 plus the whole seconds held, and a tick takes at least one step. Up to the
    // 30th step the value is 30 minus the steps; after that it cycles through 10 to 0. For 44000
    // ms, 45 steps are due: the 31st shows 10, and 14 steps later, one full round of 11 and 3
    // more, it is 7.
    const struct {
        int64_t heldMs;  // from the first step to the next tick
        int value;       // shown then
        const char *prompt;
        int next;        // shown one second later
    } cases[] = {
        {0, 28, "Large Range Moving Stick>>>", 27},     // the clock stands: one step
        {400, 28, "Large Range Moving Stick>>>", 27},
        {2500, 27, "Large Range Moving Stick", 26},     // 1 + 2 steps due
        {13000, 16, "Large Range Moving Stick>>>", 15},
        {29000, 0, "-->Push Throttle In Midpoint", 10}, // the 30th step: 0
        {44000, 7, "   Push Throttle In Midpoint", 6},  // round two: 10, 9, ... 7
        {3600000, 4, "-->Push Throttle In Midpoint", 3},  // an hour: 3601 steps
    };
    for (const auto &c : cases) {
        // Idle and then running starts a new countdown for each case. The clock is not set back
        // between cases, so the time has to be measured from this run's own first step.
        Deliver(1, Idle());
        Deliver(1, Running(131));
        ASSERT_EQ(Tick().value, 29);
        StillPlotClock::now += c.heldMs;
        const Step caught = Tick();
        EXPECT_EQ(caught.value, c.value) << "held " << c.heldMs << " ms";
        EXPECT_EQ(caught.prompt, c.prompt) << "held " << c.heldMs << " ms";
        // One more second makes one more step due, which shows that the catch-up kept its place in
        // time and is not repeated.
        StillPlotClock::now += CALIB_STEP_MS;
        EXPECT_EQ(Tick().value, c.next) << "held " << c.heldMs << " ms";
    }
}

TEST_F(CalibTest, AFirstFrameAlreadyRunningStartsTheCountdownAtTen)
{
    Deliver(1, Running(131));  // CalibCount is still 0 from the start
    // A tick at count 0 rolls over to 10, just as at the end of a round, so the stick prompt is
    // skipped altogether.
    const Step first = Tick();
    EXPECT_EQ(first.value, 10);
    EXPECT_EQ(first.prompt, "-->Push Throttle In Midpoint");
}

TEST_F(CalibTest, AFrameWithoutCalibrationRestartsTheNextCountdownAtTheStickPrompt)
{
    Deliver(1, Idle());
    Deliver(1, Running(131));
    // Twenty ticks bring the count from 30 to 10, well into the throttle prompt. A countdown that
    // merely resumed would show 9 next instead of 29.
    for (int i = 0; i < 20; i++)
        Tick();
    Deliver(1, Idle());
    EXPECT_FALSE(UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN));
    // The count rests one above the first value shown, because a tick steps it down before
    // displaying it.
    EXPECT_EQ(CalibCount, 30);
    Deliver(1, Running(131));
    const Step first = Tick();
    EXPECT_EQ(first.value, 29);
    EXPECT_EQ(first.prompt, "Large Range Moving Stick");
}

TEST_F(CalibTest, OnlyTheCurrentPanelSetStepsTheCountdown)
{
    Deliver(1, Idle());
    Deliver(1, Running(131));
    // Loading a new set changes these globals, so the old handles are kept to tick the old timers
    // and to dispose of the old panels at the end.
    const int oldMain = MAIN_PANEL, oldPage = MONITOR_PAGE;
    Tick();  // 29
    // Panels loaded anew while the old set's timers still run.
    ASSERT_EQ(LoadPanelSet(), 0);
    ASSERT_NE(MONITOR_PAGE, oldPage);
    // A waiting frame gives the old receive timer something it could act on. Both old ticks must
    // run and still leave the count at 29.
    ASSERT_EQ(SimQueueFrame(1, Running(131).data(), 29), 1);
    ASSERT_EQ(UiTestTick(oldMain, RECEIVE_TIMER), 1);
    ASSERT_EQ(UiTestTick(oldPage, MONITOR_CALIB_TIMER), 1);
    EXPECT_EQ(CalibCount, 29);
    EXPECT_EQ(Tick().value, 28);
    // TearDown reaches only the current main panel, so the old set has to be disconnected and
    // discarded here.
    Disconnect(oldMain);
    DiscardPanel(oldMain);
}

TEST_F(CalibTest, StickRangeWorkflowFromPressToAcknowledgement)
{
    // The stick-range frame does not carry the boxes, yet the acknowledgement clears them. Box 2
    // is ticked here so that the clearing can be seen below.
    SetBoxes(0, 1, 0, 0);
    Deliver(1, Idle());
    UiTestClick(MONITOR_PAGE, MONITOR_CALIB_RANGE);
    SendTick();
    ASSERT_EQ(SimWrittenReports().size(), 1u);

    Deliver(1, Running(131));
    int dimmed = 0;
    GetCtrlAttribute(MONITOR_PAGE, MONITOR_CALIB_RANGE, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 1);
    EXPECT_EQ(Tick().value, 29);
    EXPECT_EQ(Tick().value, 28);

    // Command 15 carries the number of the acknowledged command, here 4, low byte first. It hides
    // the countdown at once, without waiting for a real-time frame.
    Deliver(15, Bytes{0x04, 0x00});  // calibration finished
    ExpectOnePopup("Message", "Calibration Finish！");
    EXPECT_FALSE(UiTestControlShown(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN));
    int box2 = -1;
    GetCtrlVal(MONITOR_PAGE, MONITOR_REVERSE_2, &box2);
    EXPECT_EQ(box2, 0);

    // The next frame without the calibration flag enables the button again and puts the count back
    // to 30 for the next run.
    Deliver(1, Idle());
    GetCtrlAttribute(MONITOR_PAGE, MONITOR_CALIB_RANGE, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 0);
    EXPECT_EQ(CalibCount, 30);
}

// After a channel-reverse calibration the boxes clear, and the line beside
// them says what the controller was sent and when, in both languages; a
// frame the device refused changes nothing of it.
TEST_F(CalibTest, TheLineBesideTheBoxesSaysWhatTheLastReverseSent)
{
    int (*const savedClock)(void) = ReverseSentClock;
    // The clock returns minutes since midnight, so 14 * 60 + 5 = 845 must appear as 14:05. The
    // saved function is put back at the end because the pointer outlives this test.
    ReverseSentClock = [] { return 14 * 60 + 5; };
    const struct {
        int boxes[4];
        const char *english, *chinese;
    } cases[] = {
        {{0, 1, 0, 0}, "Last sent 14:05: channel 2 reversed", "上次发送 14:05：通道 2 反向"},
        {{1, 0, 1, 0}, "Last sent 14:05: channels 1 and 3 reversed", "上次发送 14:05：通道 1 和 3 反向"},
        {{1, 1, 0, 1}, "Last sent 14:05: channels 1, 2 and 4 reversed",
         "上次发送 14:05：通道 1、2 和 4 反向"},
        {{0, 0, 0, 0}, "Last sent 14:05: no channel reversed", "上次发送 14:05：无通道反向"},
    };
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        Disconnect(MAIN_PANEL);
        Start(language);
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);
        // A fresh connection starts with the line hidden, even on the second pass, when the first
        // language had already shown one.
        EXPECT_FALSE(UiTestControlShown(MONITOR_PAGE, MONITOR_REVERSE_SENT));
        for (const auto &c : cases) {
            SCOPED_TRACE(c.english);
            SetBoxes(c.boxes[0], c.boxes[1], c.boxes[2], c.boxes[3]);
            ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_REVERSE), 0);
            SendTick();
            Deliver(15, {0x04, 0x00});  // acknowledged: the boxes clear
            EXPECT_EQ(ControlInt(MONITOR_PAGE, MONITOR_REVERSE_2), 0);
            EXPECT_TRUE(UiTestControlShown(MONITOR_PAGE, MONITOR_REVERSE_SENT));
            EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_REVERSE_SENT),
                      language == LANGUAGE_ENGLISH ? c.english : c.chinese);
        }
    }
    // Sent into a pulled cable: nothing reached the controller.
    const std::string before = UiTestShownText(MONITOR_PAGE, MONITOR_REVERSE_SENT);
    // The new time and the four ticked boxes both differ from the last line, so any update made
    // for the failed send would show.
    ReverseSentClock = [] { return 15 * 60; };
    SetBoxes(1, 1, 1, 1);
    ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_REVERSE), 0);
    // Unplugged between the press and the send tick: the press only leaves the code pending, so it
    // is the write itself that fails.
    SimUnplug();
    SendTick();
    EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_REVERSE_SENT), before);
    SimSetPresent(true);
    ReverseSentClock = savedClock;
}

}  // namespace
