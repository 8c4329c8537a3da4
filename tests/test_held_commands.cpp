// A command is never sent to whatever controller is connected next: a
// command left waiting when the link closes, or pressed while it is off, is
// held until the pilot presses Send; the restart asks first.
#include "tests/params_support.h"

#include "link/state.h"

#include <functional>

namespace {

using Bytes = std::vector<uint8_t>;

const char *const HELD_ENGLISH = "\nHeld: the link closed before it was sent — Send or Cancel";
const char *const HELD_CHINESE = "\n已暂停：连接在发送前断开 — 发送或取消";

// The first bytes of the compass calibration's output report.
const Bytes COMPASS_HEAD = {0x00, 0x55, 0xAA, 0x04, 0x00, 0x02, 0x00, 0x01, 0x00};

class HeldCommandTest : public ParamsTest {
protected:
    static bool Shown(int control) { return UiTestControlShown(MAIN_PANEL, control); }
    static int Dimmed(int control) { return ControlAttribute(MAIN_PANEL, control, ATTR_DIMMED); }
    static std::string Line() { return ControlText(MAIN_PANEL, PENDING_STATUS); }
    static void ShowMonitor()
    {
        ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX), 0);
    }
    static int SendTick() { return UiTestTick(MAIN_PANEL, SEND_TIMER); }
    static bool LastSentStartsWith(const Bytes &head)
    {
        return !SimWrittenReports().empty() &&
               Bytes(SimWrittenReports().back().begin(),
                     SimWrittenReports().back().begin() + long(head.size())) == head;
    }
};

// {switched off, controller lost, language switch}: the waiting compass
// calibration is held, its line says so and Send appears, dimmed; after the
// next connect nothing goes out until Send, which makes it an ordinary
// waiting command sent on the next tick.
TEST_F(HeldCommandTest, ACommandWaitingWhenTheLinkClosesIsHeldUntilSend)
{
    struct Closer {
        const char *name;
        std::function<void()> close;
        uint8_t language;  // afterwards
    };
    const Closer closers[] = {
        {"switched off", [] { ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0); },
         LANGUAGE_ENGLISH},
        {"controller lost",
         [] {
             SimUnplug();
             ASSERT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
             SimSetPresent(true);
         },
         LANGUAGE_ENGLISH},
        {"language switch", [] { SwitchLanguage(LANGUAGE_CHINESE); }, LANGUAGE_CHINESE},
    };
    for (const Closer &closer : closers) {
        SCOPED_TRACE(closer.name);
        TearDown();
        SetUp();
        ShowMonitor();
        ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_COMPASS), 0);
        EXPECT_EQ(Line(), "Waiting to send: compass calibration");
        EXPECT_FALSE(Shown(PENDING_SEND_BUTTON)) << "Send shown for a command not held";

        closer.close();
        ASSERT_EQ(Com.connected, 0);
        const bool english = closer.language == LANGUAGE_ENGLISH;
        const std::string waiting =
            english ? "Waiting to send: compass calibration" : "等待发送：罗盘校准";
        EXPECT_EQ(Line(), waiting + (english ? HELD_ENGLISH : HELD_CHINESE));
        EXPECT_TRUE(Shown(PENDING_SEND_BUTTON));
        EXPECT_TRUE(Shown(PENDING_CANCEL_BUTTON));
        EXPECT_EQ(Dimmed(PENDING_SEND_BUTTON), 1) << "Send can be pressed while the link is off";
        EXPECT_EQ(UiTestShownText(MAIN_PANEL, PENDING_SEND_BUTTON), english ? "Send" : "发送");

        // Another aircraft may be plugged in now: nothing goes out by itself.
        ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
        ShowMonitor();
        const size_t before = SimWrittenReports().size();
        for (int tick = 0; tick < 3; ++tick)
            ASSERT_EQ(SendTick(), 1);
        EXPECT_EQ(SimWrittenReports().size(), before) << "a held command went out by itself";
        EXPECT_EQ(Dimmed(PENDING_SEND_BUTTON), 0);

        ASSERT_EQ(UiTestClick(MAIN_PANEL, PENDING_SEND_BUTTON), 0);
        EXPECT_EQ(Line(), waiting);
        EXPECT_FALSE(Shown(PENDING_SEND_BUTTON));
        ASSERT_EQ(SendTick(), 1);
        ASSERT_EQ(SimWrittenReports().size(), before + 1);
        EXPECT_TRUE(LastSentStartsWith(COMPASS_HEAD));
        EXPECT_FALSE(Shown(PENDING_STATUS));
        EXPECT_FALSE(Shown(PENDING_CANCEL_BUTTON));
    }
}

// Pressed on the monitor page while the link is off, a command is held the
// same way; a Read pressed on another page while off is dropped at once.
// A later press replaces a held command and is not held.
TEST_F(HeldCommandTest, PressedWhileOffIsHeldAndALaterPressReplacesIt)
{
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);  // off
    ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);    // basic page
    EXPECT_EQ(CalibFlag, 0);
    EXPECT_FALSE(Shown(PENDING_STATUS));

    ShowMonitor();
    ASSERT_EQ(UiTestClick(MAIN_PANEL, WRITE_BUTTON), 0);
    EXPECT_EQ(Line(), std::string("Waiting to send: configuration write") + HELD_ENGLISH);
    EXPECT_EQ(Dimmed(PENDING_SEND_BUTTON), 1);

    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);  // on
    const size_t before = SimWrittenReports().size();
    ASSERT_EQ(SendTick(), 1);
    EXPECT_EQ(SimWrittenReports().size(), before);
    ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_COMPASS), 0);  // replaces the write
    EXPECT_EQ(Line(), "Waiting to send: compass calibration");
    EXPECT_FALSE(Shown(PENDING_SEND_BUTTON));
    ASSERT_EQ(SendTick(), 1);
    ASSERT_EQ(SimWrittenReports().size(), before + 1);
    EXPECT_TRUE(LastSentStartsWith(COMPASS_HEAD));

    // Cancel empties a held slot for good.
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);  // off
    ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);
    ASSERT_EQ(UiTestClick(MAIN_PANEL, PENDING_CANCEL_BUTTON), 0);
    EXPECT_FALSE(Shown(PENDING_STATUS));
    EXPECT_FALSE(Shown(PENDING_SEND_BUTTON));
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);  // on
    ASSERT_EQ(SendTick(), 1);
    EXPECT_EQ(SimWrittenReports().size(), before + 1);
}

// A running calibration dims the buttons that would send into it, but not
// Send and Cancel of a held command.
TEST_F(HeldCommandTest, SendAndCancelStayFreeWhileACalibrationRuns)
{
    ShowMonitor();
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);  // off
    ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_CENTER), 0);
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);  // on
    ASSERT_EQ(SendTick(), 1);
    Bytes running(29, 0);
    running[27] = 0x04;  // bit 10: a calibration runs
    running[28] = 129;
    DeliverFrame(1, running);
    EXPECT_TRUE(Shown(PENDING_SEND_BUTTON));
    EXPECT_EQ(Dimmed(READ_BUTTON), 1);
    EXPECT_EQ(Dimmed(PENDING_SEND_BUTTON), 0);
    EXPECT_EQ(Dimmed(PENDING_CANCEL_BUTTON), 0);
}

// The restart asks first, in the panels' language; only Yes sends it, and
// while the link is off nothing is asked or sent.
TEST_F(HeldCommandTest, TheRestartAsksFirst)
{
    const Bytes RESET_HEAD = {0x00, 0x55, 0xAA, 0x06, 0x00, 0x02, 0x00, 0x00, 0x00};
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        SCOPED_TRACE(int(language));
        TearDown();
        SetUp();
        if (language == LANGUAGE_CHINESE) {
            SwitchLanguage(LANGUAGE_CHINESE);
            ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
        }
        const std::string title = language == LANGUAGE_ENGLISH ? "Message" : "系统消息";
        const std::string text =
            language == LANGUAGE_ENGLISH ? "Restart the controller now?" : "立即重启飞控？";
        const size_t before = SimWrittenReports().size();
        UiTestClearPopups();
        ASSERT_EQ(UiTestClick(MAIN_PANEL, RESET_BUTTON), 0);  // unanswered: No
        ExpectOnePopup(title, text);
        EXPECT_EQ(SimWrittenReports().size(), before);

        UiTestClearPopups();
        UiTestAnswerNextConfirm(1);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, RESET_BUTTON), 0);
        ExpectOnePopup(title, text);
        ASSERT_EQ(SimWrittenReports().size(), before + 1);
        EXPECT_TRUE(LastSentStartsWith(RESET_HEAD));

        ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);  // off
        UiTestClearPopups();
        UiTestAnswerNextConfirm(1);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, RESET_BUTTON), 0);
        EXPECT_TRUE(UiTestPopups().empty());
        EXPECT_EQ(SimWrittenReports().size(), before + 1);
        UiTestClearPopups();
    }
}

}  // namespace
