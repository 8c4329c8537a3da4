// What the window says of the controller's answers: a Verify answered late
// is still only compared, an acknowledgement confirms a write only when no
// reply came since, a write or a Read left unanswered for a second is said
// on the difference line, and every second is counted from the arrival of
// the answer, not from its dispatch.  The difference line says what its
// count rests on, with the time of day.
#include "tests/params_support.h"

#include "files/history.h"
#include "link/reader.h"
#include "link/state.h"
#include "params/controller.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

std::string Line()
{
    return ControlText(MAIN_PANEL, CONFIG_DIFF_STATUS);
}

// The configuration writes the history holds, newest first, as the list
// names their kind.
std::vector<std::string> WritesInHistory()
{
    std::vector<std::string> kinds;
    for (const HistoryEntrySummary &entry : ListHistoryEntries({.kind = HISTORY_WRITE}))
        kinds.push_back(entry.kindText);
    return kinds;
}

// The pop-ups' texts, for a failure's message.
std::string PopupTexts()
{
    std::string texts;
    for (const UiTestPopup &popup : UiTestPopups())
        texts += popup.text + "\n";
    return texts;
}

void Acknowledge()
{
    DeliverFrame(15, {0x05, 0x00});
}

// The parameter fixture with both clocks standing still, moved by the test.
class AnswersTest : public ParamsTest {
protected:
    // The fixture afresh on the panels of `language`, connected, on the
    // basic page, the wall clock at 14:03:12.
    void FreshIn(uint8_t language)
    {
        TearDown();
        SetUp();
        StillWallClock::now = StillWallClock::At(14, 3, 12);
        if (language == LANGUAGE_CHINESE) {
            SwitchLanguage(LANGUAGE_CHINESE);
            ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
            ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX), 0);
        }
        UiTestClearPopups();
    }

    // Both clocks move on by `ms`.
    static void Pass(int64_t ms)
    {
        StillPlotClock::now += ms;
        StillWallClock::now += ms;
    }

    StillPlotClock plotClock;
};

// A Verify's reply compares, however late it comes, and never fills the
// pages: an unwritten edit stays.  Its time-out says that a late answer
// is still compared.  Until the next Read, write, factory reset or
// disconnect; after these a reply is a Read's again.
TEST_F(AnswersTest, AVerifyAnsweredLateIsComparedAndNeverFillsThePages)
{
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        SCOPED_TRACE(language == LANGUAGE_ENGLISH ? "English" : "Chinese");
        const bool english = language == LANGUAGE_ENGLISH;
        FreshIn(language);
        ASSERT_EQ(Deliver(ControllerReply()), 1);
        Enter(GAIN_GPS, "2.35");  // an edit no write has sent
        UiTestClearPopups();
        const std::vector<double> pages = PageState();

        ASSERT_EQ(UiTestClick(MAIN_PANEL, VERIFY_BUTTON), 0);
        Pass(ANSWER_TIMEOUT_MS - 1);
        ASSERT_EQ(UiTestTick(MAIN_PANEL, VERIFY_TIMER), 1);
        EXPECT_TRUE(UiTestPopups().empty()) << "a tick before the second is over says nothing";
        Pass(1);
        ASSERT_EQ(UiTestTick(MAIN_PANEL, VERIFY_TIMER), 1);
        ExpectOnePopup(english ? "Message" : "系统消息",
                       english ? "The controller did not answer the verification within a second; "
                                 "an answer that comes later will still be compared with the pages！"
                               : "飞控未在一秒内回应参数校验；之后收到的回应仍会与页面比较！");
        EXPECT_EQ(ControlAttribute(MAIN_PANEL, VERIFY_TIMER, ATTR_ENABLED), 0);

        Pass(4000);
        UiTestClearPopups();
        ASSERT_EQ(Deliver(ControllerReply().U16(20, 110)), 1);  // gimbal pitch 1.10
        ExpectOnePopup(english ? "Message" : "系统消息",
                       english ? "These settings differ from the controller！\n"
                                 "GPS gain: pages 2.35, controller 4.35\n"
                                 "Gimbal pitch: pages -0.01, controller 1.10"
                               : "以下参数与飞控不同！\nGPS感度：页面 2.35，飞控 4.35\n"
                                 "云台俯仰：页面 -0.01，飞控 1.10");
        EXPECT_EQ(PageState(), pages);
        EXPECT_EQ(Held(GAIN_GPS), 2.35f);
        EXPECT_EQ(Line(), english ? "2 settings differ from the controller's settings as read at "
                                    "14:03:17"
                                  : "2 项参数与 14:03:17 读取的飞控参数不同");
    }

    // What ends a Verify's wait: after it, the reply fills the pages.
    const struct {
        const char *name;
        std::function<void()> end;
    } enders[] = {
        {"a Read", [] { ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0); }},
        {"a write", [] { Write(); }},
        {"a factory reset",
         [] {
             UiTestAnswerNextConfirm(1);
             ASSERT_EQ(UiTestClick(MAIN_PANEL, FACTORY_BUTTON), 0);
         }},
        {"a disconnect",
         [] {
             ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
             ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
         }},
    };
    for (const auto &ender : enders) {
        SCOPED_TRACE(ender.name);
        FreshIn(LANGUAGE_ENGLISH);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, VERIFY_BUTTON), 0);
        Pass(ANSWER_TIMEOUT_MS);
        ASSERT_EQ(UiTestTick(MAIN_PANEL, VERIFY_TIMER), 1);
        ender.end();
        UiTestClearPopups();
        ASSERT_EQ(Deliver(ControllerReply()), 1);
        ExpectOnePopup("Message", "Read Successful！");
        EXPECT_EQ(Held(BASIC_LOW_VOLTAGE), 14.9f);
    }

    // A reply too short to decode gives the firmware message and ends it.
    FreshIn(LANGUAGE_ENGLISH);
    ASSERT_EQ(UiTestClick(MAIN_PANEL, VERIFY_BUTTON), 0);
    ASSERT_EQ(Deliver(std::vector<uint8_t>(53, 0)), 0);
    ExpectOnePopup("固件版本低", "检测到固件版本过低，请更新固件！");
    EXPECT_EQ(ControlAttribute(MAIN_PANEL, VERIFY_TIMER, ATTR_ENABLED), 0);
}

// An acknowledgement after a reply that arrived since the write confirms
// nothing: the marks stay on the reply's values and the history keeps the
// write as not confirmed.  Without a reply between, it confirms.
TEST_F(AnswersTest, AnAcknowledgementConfirmsAWriteOnlyWhenNoReplyCameSince)
{
    struct Case {
        const char *name;
        int between;  // 0: no reply, else the button whose reply comes between
        bool marked;  // GPS gain, against the controller's 4.35
        const char *line;
        const char *kept;  // the write in the history
    };
    const Case cases[] = {
        {"no reply between", 0, false,
         "The pages match the controller's settings as written at 14:03:20", "Write"},
        {"a Verify's reply between", VERIFY_BUTTON, true,
         "1 setting differs from the controller's settings as read at 14:03:20",
         "Write (not confirmed)"},
        {"a Read's reply between", READ_BUTTON, false,
         "The pages match the controller's settings as read at 14:03:20", "Write (not confirmed)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FreshIn(LANGUAGE_ENGLISH);
        ASSERT_EQ(Deliver(ControllerReply()), 1);  // GPS gain 4.35
        Enter(GAIN_GPS, "2.35");
        Pass(8000);
        Write();  // at 14:03:20; the controller does not take it
        const size_t writes = WritesInHistory().size();
        if (c.between != 0) {
            Pass(100);
            ASSERT_EQ(UiTestClick(MAIN_PANEL, c.between), 0);
            ASSERT_EQ(Deliver(ControllerReply()), 1);  // still 4.35
        }
        Pass(100);
        Acknowledge();  // late, or the controller's word on the write
        EXPECT_EQ(UiTestMarked(GAIN_PAGE, GAIN_GPS), c.marked);
        if (c.marked) {
            EXPECT_EQ(UiTestToolTip(GAIN_PAGE, GAIN_GPS), "Controller: 4.35");
        }
        EXPECT_EQ(Line(), c.line);
        ASSERT_EQ(WritesInHistory().size(), writes + 1);
        EXPECT_EQ(WritesInHistory().front(), c.kept);
        // Nothing waits any more: the second passes without a word.
        Pass(ANSWER_TIMEOUT_MS);
        UiTestTick(MAIN_PANEL, CONFIRM_TIMER);
        EXPECT_EQ(Line(), c.line);
        EXPECT_EQ(WritesInHistory().size(), writes + 1);
    }
}

// A write no acknowledgement confirms within its second leaves the marks
// as they are, is said on the line and kept in the history as not
// confirmed, once; a late acknowledgement still confirms it.
TEST_F(AnswersTest, AWriteUnconfirmedWithinASecondIsSaidOnTheLineAndKeptSo)
{
    struct Case {
        uint8_t language;
        bool lateAcknowledgement;
        const char *unconfirmed, *confirmed;  // the line then
    };
    const Case cases[] = {
        {LANGUAGE_ENGLISH, true,
         "1 setting differs from the controller's settings as read at 14:03:12\n"
         "Write sent 14:03:20, not confirmed by the controller",
         "The pages match the controller's settings as written at 14:03:20"},
        {LANGUAGE_CHINESE, true, "1 项参数与 14:03:12 读取的飞控参数不同\n已于 14:03:20 写入，飞控未确认",
         "页面参数与 14:03:20 写入的飞控参数一致"},
        {LANGUAGE_ENGLISH, false,
         "1 setting differs from the controller's settings as read at 14:03:12\n"
         "Write sent 14:03:20, not confirmed by the controller",
         nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unconfirmed);
        FreshIn(c.language);
        ASSERT_EQ(Deliver(ControllerReply()), 1);
        Enter(GAIN_GPS, "2.35");
        Pass(8000);
        Write();
        const size_t writes = WritesInHistory().size();
        const std::string before = Line();

        Pass(ANSWER_TIMEOUT_MS - 1);
        ASSERT_EQ(UiTestTick(MAIN_PANEL, CONFIRM_TIMER), 1);
        EXPECT_EQ(Line(), before) << "a tick before the second is over says nothing";
        Pass(1);
        ASSERT_EQ(UiTestTick(MAIN_PANEL, CONFIRM_TIMER), 1);
        EXPECT_EQ(Line(), c.unconfirmed);
        EXPECT_TRUE(UiTestMarked(GAIN_PAGE, GAIN_GPS));
        EXPECT_EQ(ControlAttribute(MAIN_PANEL, CONFIRM_TIMER, ATTR_ENABLED), 0);
        ASSERT_EQ(WritesInHistory().size(), writes + 1);
        EXPECT_EQ(ListHistoryEntries({.kind = HISTORY_WRITE}).front().kindText,
                  HistoryKindText(HISTORY_WRITE, false));

        if (c.lateAcknowledgement) {
            Pass(3000);
            Acknowledge();
            EXPECT_EQ(Line(), c.confirmed);
            EXPECT_FALSE(UiTestMarked(GAIN_PAGE, GAIN_GPS));
            ASSERT_EQ(WritesInHistory().size(), writes + 2);
            EXPECT_EQ(ListHistoryEntries({.kind = HISTORY_WRITE}).front().kindText,
                      HistoryKindText(HISTORY_WRITE, true));
        }
        // The link's closing keeps it no second time.
        ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
        EXPECT_EQ(WritesInHistory().size(), writes + (c.lateAcknowledgement ? 2 : 1));
    }
}

// A Read or a write whose frame the device did not take whole waits for
// no answer: its second passes without a note, and the history keeps no
// write that never reached the controller.
TEST_F(AnswersTest, ACommandTheDeviceDidNotTakeWaitsForNoAnswer)
{
    for (int button : {WRITE_BUTTON, READ_BUTTON}) {
        SCOPED_TRACE(button == WRITE_BUTTON ? "Write" : "Read");
        FreshIn(LANGUAGE_ENGLISH);
        ASSERT_EQ(Deliver(ControllerReply()), 1);
        const size_t writes = WritesInHistory().size();
        SimSetFault(SIM_FAULT_SHORT_WRITE, true);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, button), 0);
        SimSetFault(SIM_FAULT_SHORT_WRITE, false);
        Pass(ANSWER_TIMEOUT_MS);
        UiTestTick(MAIN_PANEL, CONFIRM_TIMER);
        EXPECT_EQ(Line(), "The pages match the controller's settings as read at 14:03:12");
        EXPECT_EQ(WritesInHistory().size(), writes);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);  // closing keeps none either
        EXPECT_EQ(WritesInHistory().size(), writes);
    }
}

// A Read that gets no reply within its second is said on the line, from
// the pages or through the waiting slot of the monitor page; a reply that
// comes later fills the pages and takes the line's note away.
TEST_F(AnswersTest, AReadUnansweredWithinASecondIsSaidOnTheLine)
{
    struct Case {
        uint8_t language;
        bool fromMonitorPage;
        const char *unanswered, *answered;
    };
    const Case cases[] = {
        {LANGUAGE_ENGLISH, false, "Controller settings not read yet\nRead sent 14:03:30, no answer",
         "The pages match the controller's settings as read at 14:03:36"},
        {LANGUAGE_ENGLISH, true, "Controller settings not read yet\nRead sent 14:03:30, no answer",
         "The pages match the controller's settings as read at 14:03:36"},
        {LANGUAGE_CHINESE, false, "尚未读取飞控参数\n已于 14:03:30 读取，飞控未回应",
         "页面参数与 14:03:36 读取的飞控参数一致"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unanswered + std::string(c.fromMonitorPage ? ", monitor page" : ""));
        FreshIn(c.language);
        Pass(18000);
        if (c.fromMonitorPage) {
            ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX), 0);
            ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);
            ASSERT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);  // the request goes out now
        } else {
            ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);
        }
        ASSERT_EQ(SimWrittenReports().back()[7], 0x05);
        Pass(ANSWER_TIMEOUT_MS - 1);
        ASSERT_EQ(UiTestTick(MAIN_PANEL, CONFIRM_TIMER), 1);
        EXPECT_EQ(Line().find('\n'), std::string::npos) << Line();
        Pass(1);
        ASSERT_EQ(UiTestTick(MAIN_PANEL, CONFIRM_TIMER), 1);
        EXPECT_EQ(Line(), c.unanswered);

        Pass(5000);
        ASSERT_EQ(Deliver(ControllerReply()), 1);
        EXPECT_EQ(Held(BASIC_LOW_VOLTAGE), 14.9f);
        EXPECT_EQ(Line(), c.answered);
    }
}

// The line carries every note at once, a write unconfirmed, a Read
// unanswered and a contradiction, and shows it whole; once a reply has
// answered, it is its short self again.
TEST_F(AnswersTest, TheLineShowsEveryNoteWhole)
{
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        SCOPED_TRACE(language == LANGUAGE_ENGLISH ? "English" : "Chinese");
        FreshIn(language);
        ASSERT_EQ(Deliver(ControllerReply()), 1);
        Enter(BASIC_LOW_VOLTAGE, "14.1");  // below the landing voltage, 14.40 V
        Write();
        Pass(ANSWER_TIMEOUT_MS);
        ASSERT_EQ(UiTestTick(MAIN_PANEL, CONFIRM_TIMER), 1);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);
        Pass(ANSWER_TIMEOUT_MS);
        ASSERT_EQ(UiTestTick(MAIN_PANEL, CONFIRM_TIMER), 1);
        EXPECT_EQ(Line(), language == LANGUAGE_ENGLISH
                              ? "1 setting differs from the controller's settings as read at "
                                "14:03:12\n"
                                "Write sent 14:03:12, not confirmed by the controller\n"
                                "Read sent 14:03:13, no answer\n"
                                "Low-battery warning below auto-landing voltage"
                              : "1 项参数与 14:03:12 读取的飞控参数不同\n已于 14:03:12 写入，飞控未确认\n"
                                "已于 14:03:13 读取，飞控未回应\n低电压报警低于自动降落电压");
        UiTestSendPostedEvents();  // the window laid out as the event loop would
        EXPECT_EQ(UiTestLayoutFaults(MAIN_PANEL), std::vector<std::string>{});

        ASSERT_EQ(Deliver(ControllerReply()), 1);  // 14.90 V over the edit
        EXPECT_EQ(Line().find('\n'), std::string::npos) << Line();
        UiTestSendPostedEvents();
        EXPECT_EQ(UiTestLayoutFaults(MAIN_PANEL), std::vector<std::string>{});
    }
}

// ---- with the reader: the arrival counts ------------------------------------

// The one clock, moved by the test; safe to read from the reader's thread.
std::atomic<int64_t> fakeNowMs{0};
int64_t FakeClock()
{
    return fakeNowMs.load();
}

// The program as it runs, with the device read by its reader, the clocks
// moved by the test, the timers ticked by hand (no event loop runs).
class ReaderAnswersTest : public ParamsTest {
protected:
    void SetUp() override
    {
        StartAfresh();
        LinkUseReader(1);
        fakeNowMs = 5000000;
        savedClock = PlotClock;
        PlotClock = FakeClock;  // before the reader starts: it reads the clock
        LoadAndShowPanels(LANGUAGE_ENGLISH);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
        ASSERT_EQ(ReaderRunning(), 1);
        ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX), 0);
        StillWallClock::now = StillWallClock::At(14, 3, 12);
        UiTestClearPopups();
    }
    void TearDown() override
    {
        ParamsTest::TearDown();
        LinkUseReader(0);
        PlotClock = savedClock;
    }

    // The controller sends a frame and the reader takes it: it waits in the
    // reader's buffer, stamped with its arrival, until a receive tick.
    static void Arrives(uint16_t command, const std::vector<uint8_t> &payload)
    {
        ASSERT_EQ(SimQueueFrame(command, payload.data(), uint16_t(payload.size())), 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ReaderBufferEmpty() == 1 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(ReaderBufferEmpty(), 0) << "the reader never took the frame";
    }

    // Both clocks move on by `ms`.
    static void Pass(int64_t ms)
    {
        fakeNowMs += ms;
        StillWallClock::now += ms;
    }

    int64_t (*savedClock)(void) = nullptr;
};

// The answer arrived within the second and waited in the buffer while a
// message stood open for five; the time-out's tick comes before the receive
// tick that dispatches it.  Nothing is called missing, and the answer is
// taken when it arrived.
TEST_F(ReaderAnswersTest, AnAnswerThatArrivedInTimeCountsWhenItArrivedNotWhenItWasDispatched)
{
    struct Case {
        const char *name;
        int button;
        int timer;
        uint16_t command;
        std::vector<uint8_t> answer;
        const char *message;  // what the dispatch shows
        const char *line;     // the difference line after it
    };
    const Case cases[] = {
        {"a write and its acknowledgement", WRITE_BUTTON, CONFIRM_TIMER, 15, {0x05, 0x00},
         "Write Successful！", "The pages match the controller's settings as written at 14:03:12"},
        {"a Read and its reply", READ_BUTTON, CONFIRM_TIMER, CONFIG_COMMAND, ControllerReply().bytes,
         "Read Successful！", "The pages match the controller's settings as read at 14:03:12"},
        {"a Verify and its reply", VERIFY_BUTTON, VERIFY_TIMER, CONFIG_COMMAND,
         ControllerReply().bytes, "The controller holds exactly what the pages show！",
         "The pages match the controller's settings as read at 14:03:12"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.button == VERIFY_BUTTON) {  // the pages as the controller holds them
            ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);
            Arrives(CONFIG_COMMAND, ControllerReply().bytes);
            ASSERT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
            ExpectOnePopup("Message", "Read Successful！");
            UiTestClearPopups();
        }
        const size_t writes = WritesInHistory().size();
        ASSERT_EQ(UiTestClick(MAIN_PANEL, c.button), 0);
        Pass(300);
        Arrives(c.command, c.answer);  // at 14:03:12.300
        Pass(5000);  // a message stands open; the answer waits
        ASSERT_EQ(UiTestTick(MAIN_PANEL, c.timer), 1);
        EXPECT_TRUE(UiTestPopups().empty()) << PopupTexts();
        EXPECT_EQ(Line().find('\n'), std::string::npos) << Line();
        ASSERT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
        ExpectOnePopup("Message", c.message);
        EXPECT_EQ(Line(), c.line);
        // Judged by its arrival, the answer leaves nothing to time out.
        Pass(ANSWER_TIMEOUT_MS);
        UiTestTick(MAIN_PANEL, c.timer);
        EXPECT_EQ(Line(), c.line);
        EXPECT_EQ(UiTestPopups().size(), 1u) << PopupTexts();
        EXPECT_EQ(WritesInHistory().size(), writes + (c.button == WRITE_BUTTON ? 1 : 0));
        if (c.button == WRITE_BUTTON) {
            EXPECT_EQ(WritesInHistory().front(), "Write");
        }
    }

    // A controller that streams but does not answer: once the reports of
    // the second have been dispatched, its time-out holds, although the
    // buffer is never empty.
    TearDown();
    SetUp();
    Write();
    Pass(ANSWER_TIMEOUT_MS + 1);
    const std::vector<uint8_t> realTime(29, 0);
    Arrives(1, realTime);
    ASSERT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
    Arrives(1, realTime);
    ASSERT_EQ(UiTestTick(MAIN_PANEL, CONFIRM_TIMER), 1);
    EXPECT_EQ(Line(), "Controller settings not read yet\n"
                      "Write sent 14:03:12, not confirmed by the controller");

    // An acknowledgement that arrived before a newer write went out, and
    // is dispatched after it, answers the older write: the newer one is
    // still unconfirmed, and a second after it the line says so.
    TearDown();
    SetUp();
    Write();
    Pass(100);
    Arrives(15, {0x05, 0x00});
    Pass(100);
    Write();  // at 14:03:12.200, behind the acknowledgement in the buffer
    ASSERT_EQ(UiTestTick(MAIN_PANEL, RECEIVE_TIMER), 1);
    EXPECT_EQ(Line(), "Controller settings not read yet");
    Pass(ANSWER_TIMEOUT_MS);
    ASSERT_EQ(UiTestTick(MAIN_PANEL, CONFIRM_TIMER), 1);
    EXPECT_EQ(Line(), "Controller settings not read yet\n"
                      "Write sent 14:03:12, not confirmed by the controller");
}

}  // namespace
