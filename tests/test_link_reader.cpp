// The link as the two programs run it, with the device read by its own
// reader: nothing lost while the window is held or a message stands open,
// every frame recorded in order with its arrival time, a lost controller
// told once and watched for until it is back, nothing sent on the
// reconnect, and connections that leave no thread behind.  Also the
// reasons hidapi gives for a failed open, read or write, on standard error.
#include "app/messages.h"
#include "app/panelset.h"
#include "app/shell.h"
#include "link/connect.h"
#include "link/device.h"
#include "link/reader.h"
#include "link/state.h"
#include "link/watch.h"
#include "monitor/plot.h"
#include "monitor/recording.h"
#include "monitor/replay.h"
#include "params/controller.h"
#include "sim/sim.h"
#include "tests/proc_counts.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> PopupTexts()
{
    std::vector<std::string> texts;
    for (const UiTestPopup &popup : UiTestPopups())
        texts.push_back(popup.text);
    return texts;
}

bool PopupShown(const std::string &text)
{
    for (const UiTestPopup &popup : UiTestPopups())
        if (popup.text == text)
            return true;
    return false;
}

// A real-time payload whose first readout is `number`.
std::vector<uint8_t> Numbered(int number)
{
    std::vector<uint8_t> payload(29, 0);
    payload[0] = uint8_t(number);
    payload[1] = uint8_t(number >> 8);
    return payload;
}

// The one clock, moved by the test; safe to read from the reader's thread.
std::atomic<int64_t> fakeNowMs{0};
int64_t FakeClock()
{
    return fakeNowMs.load();
}

class ReaderLinkTest : public ::testing::Test {
protected:
    void SetUp() override { Start(LANGUAGE_ENGLISH); }
    void TearDown() override
    {
        Disconnect(MAIN_PANEL);
        LinkUseReader(0);
        PlotClock = savedClock;
        UiTestWhilePopupOpen({});
    }
    // The program afresh with its reader, in `language`, on MONITOR_PAGE.
    void Start(uint8_t language)
    {
        Disconnect(MAIN_PANEL);
        StartAfresh();
        LinkUseReader(1);
        LoadAndShowPanels(language);
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);
    }
    static void SwitchOn()
    {
        UiTestFlush();
        if (ControlInt(MAIN_PANEL, CONNECT_SWITCH) == 0)
            UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        ASSERT_EQ(Com.connected, 1);
        ASSERT_EQ(ReaderRunning(), 1);
    }
    static void SwitchOff()
    {
        UiTestFlush();
        if (ControlInt(MAIN_PANEL, CONNECT_SWITCH) == 1)
            UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    }
    static std::string Stats() { return ControlText(MAIN_PANEL, LINK_STATS); }
    // The link line's text is shown whole, not cut.
    static void ExpectLinkLineFits()
    {
        UiTestFlush();
        for (const std::string &fault : UiTestLayoutFaults(MAIN_PANEL))
            EXPECT_EQ(fault.find("LINK_STATS"), std::string::npos) << fault << " for " << Stats();
    }

    int64_t (*savedClock)(void) = PlotClock;
};

// ---- nothing lost --------------------------------------------------------

TEST_F(ReaderLinkTest, EveryFrameIsDispatchedInOrderWithItsArrivalAfterTheWindowWasHeld)
{
    struct Case {
        const char *name;
        int rate;       // frames a second
        bool message;   // held by an open message, else by a busy window
        int holdMs;
    };
    const Case cases[] = {
        {"window held 2 s at 1000/s", 1000, false, 2000},
        {"message open 5 s at 50/s", 50, true, 5000},
        {"message open 5 s at 1000/s", 1000, true, 5000},
    };
    const std::string dir = ScratchDir("reader-hold");
    const uint8_t reset[] = {0x06, 0x00}, written[] = {0x05, 0x00};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Start(LANGUAGE_ENGLISH);
        SwitchOn();
        const std::string path = dir + "/hold.csv";
        UiTestAnswerNextFileDialog(path);
        ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_RECORD_SWITCH), 0);
        ASSERT_GE(Recording.file, 0);
        const int64_t recordingStart = Recording.startMs;

        // The controller: numbered frames at the rate; for a message, the
        // restart's acknowledgement first; halfway through the hold the
        // write's acknowledgement, which must not be lost.
        const int startMs = 100, feedMs = startMs + c.holdMs + 600;
        const int frames = c.rate * feedMs / 1000;
        std::vector<int64_t> sentMs(frames);
        std::atomic<int> lostAtTheHost{0};
        std::atomic<bool> fed{false};
        std::thread controller([&] {
            const Clock::time_point start = Clock::now();
            bool resetSent = !c.message, writtenSent = false;
            for (int k = 0; k < frames; k++) {
                const int atMs = k * 1000 / c.rate;
                std::this_thread::sleep_until(start + std::chrono::milliseconds(atMs));
                if (!resetSent && atMs >= startMs) {
                    resetSent = true;
                    lostAtTheHost += SimQueueFrame(15, reset, 2) != 1;
                }
                if (!writtenSent && atMs >= startMs + c.holdMs / 2) {
                    writtenSent = true;
                    lostAtTheHost += SimQueueFrame(15, written, 2) != 1;
                }
                sentMs[k] = PlotClock();
                const std::vector<uint8_t> payload = Numbered(k);
                lostAtTheHost += SimQueueFrame(1, payload.data(), 29) != 1;
            }
            fed = true;
        });
        bool held = false;
        if (c.message) {
            UiTestWhilePopupOpen([&] {
                if (!held) {
                    held = true;
                    UiTestRunFor(c.holdMs);  // a modal box: the window runs, its ticks are dropped
                }
            });
        } else {
            UiTestRunFor(startMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(c.holdMs));
        }
        const uint32_t acknowledgements = c.message ? 2 : 1;
        EXPECT_TRUE(UiTestRunUntil(
            [&] { return fed && LinkStats.acceptedTotal == frames + acknowledgements; }, 60000))
            << LinkStats.acceptedTotal << " of " << frames + acknowledgements;
        controller.join();
        UiTestWhilePopupOpen({});
        UiTestFlush();
        ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_RECORD_SWITCH), 0);

        EXPECT_EQ(lostAtTheHost.load(), 0) << "the reader fell behind the host's buffer";
        EXPECT_EQ(ReaderDropped(), 0u);
        EXPECT_EQ(held, c.message);
        EXPECT_EQ(PopupTexts(), c.message ? (std::vector<std::string>{"Reset System！", "Write Successful！"})
                                          : std::vector<std::string>{"Write Successful！"});
        EXPECT_DOUBLE_EQ(ControlReal(MONITOR_PAGE, MONITOR_READOUT_1), (frames - 1) / 10.0)
            << "the page shows the newest frame";
        std::vector<RecordedFrame> recorded;
        std::string error, note;
        ASSERT_EQ(ReadRecording(path.c_str(), &recorded, &error, &note), 1) << error;
        EXPECT_EQ(note, "") << "the recording ends on a whole line";
        ASSERT_EQ(recorded.size(), size_t(frames));
        for (int k = 0; k < frames; k++) {
            const uint8_t *p = recorded[k].payload;
            ASSERT_EQ(p[0] | p[1] << 8, k) << "recorded out of order";
            // The time column is the arrival: not before the frame was sent,
            // and close after it, also for the frames of the hold.
            const int64_t arrival = recordingStart + recorded[k].timeMs;
            ASSERT_GE(arrival, sentMs[k]) << "frame " << k;
            ASSERT_LT(arrival - sentMs[k], 250) << "frame " << k;
        }
        UiTestClearPopups();
        SwitchOff();
    }
}

TEST_F(ReaderLinkTest, ReportsLostToAFullBufferAreCountedOnTheLinkLine)
{
    SwitchOn();
    // More acknowledgements than the reader's buffer holds arrive while the
    // window is held, as fast as the host's buffer passes them on.
    const uint8_t plain[] = {0x07, 0x00};
    constexpr int SENT = READER_CAPACITY + 1000;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    for (int k = 0; k < SENT; k++)
        while (SimQueueFrame(15, plain, 2) != 1) {
            ASSERT_LT(Clock::now(), deadline) << "the host's buffer was not read, at " << k;
            std::this_thread::yield();
        }
    ASSERT_TRUE(UiTestRunUntil([] { return ReaderDropped() == 1000u; }, 20000)) << ReaderDropped();
    ASSERT_TRUE(UiTestRunUntil([] { return LinkStats.acceptedTotal == READER_CAPACITY; }, 20000))
        << LinkStats.acceptedTotal;
    EXPECT_TRUE(UiTestRunUntil(
        [] { return std::regex_match(Stats(), std::regex(R"(\d+ frames/s · 0 invalid · 1000 lost)")); },
        5000))
        << Stats();
    ExpectLinkLineFits();
    LanguageSetting = LANGUAGE_CHINESE;
    EXPECT_TRUE(UiTestRunUntil(
        [] { return std::regex_match(Stats(), std::regex(R"(\d+ 帧/秒 · 0 无效 · 1000 丢失)")); }, 5000))
        << Stats();
    ExpectLinkLineFits();
}

// ---- the lost controller and the reconnect -------------------------------

TEST_F(ReaderLinkTest, ALostControllerIsToldOnceAndReconnectedWithNothingSent)
{
    struct Case {
        uint8_t language;
        const char *lost, *waiting, *reconnected, *gaveUp;
    };
    for (const Case &c :
         {Case{LANGUAGE_ENGLISH, "Controller disconnected！", "waiting for the controller",
               R"(reconnected \d\d:\d\d:\d\d)", "lost again within 10 s: not reconnecting"},
          Case{LANGUAGE_CHINESE, "飞控已断开连接！", "等待飞控接入", R"(已重新连接 \d\d:\d\d:\d\d)",
               "10 秒内再次断开：不再自动重连"}}) {
        SCOPED_TRACE(c.waiting);
        Start(c.language);
        SimUseController();
        SimSetStreamRate(SIM_MAX_STREAM_RATE);
        SwitchOn();
        ASSERT_TRUE(UiTestRunUntil([] { return LinkStats.acceptedTotal > 100; }, 5000));
        ASSERT_EQ(UiTestClick(MAIN_PANEL, READ_BUTTON), 0);  // the controller's settings, known
        ASSERT_TRUE(UiTestRunUntil([] { return ControllerState.known == 1; }, 5000));
        UiTestClearPopups();

        testing::internal::CaptureStderr();
        SimUnplug();  // the reader is inside a read
        ASSERT_TRUE(UiTestRunUntil([&] { return PopupShown(c.lost); }, 5000));
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "rotordesk: hid_read_timeout: unexpected poll error (device disconnected)\n");
        EXPECT_EQ(PopupTexts(), std::vector<std::string>{c.lost});
        EXPECT_EQ(Com.connected, 0);
        EXPECT_EQ(ControlInt(MAIN_PANEL, CONNECT_SWITCH), 1) << "the link is still wanted";
        EXPECT_EQ(Stats(), c.waiting);
        ExpectLinkLineFits();
        EXPECT_EQ(Reconnect.watching, 1);
        EXPECT_EQ(ControllerState.known, 0) << "the settings of the controller gone are forgotten";

        // A calibration pressed while it is away is held; it must not go to
        // whatever controller is plugged in next.
        ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_CENTER), 0);
        ASSERT_EQ(CalibFlag, 6);
        ASSERT_EQ(CalibHeld, 1);
        const size_t written = SimWrittenReports().size();
        SimSetPresent(true);
        ASSERT_TRUE(UiTestRunUntil([] { return Com.connected == 1; }, 5000)) << "not reconnected";
        EXPECT_TRUE(std::regex_match(Stats(), std::regex(c.reconnected))) << Stats();
        ExpectLinkLineFits();
        EXPECT_EQ(ControlInt(MAIN_PANEL, CONNECT_SWITCH), 1);
        EXPECT_EQ(ReaderRunning(), 1);
        for (int tick = 0; tick < 3; tick++)
            EXPECT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);
        EXPECT_EQ(SimWrittenReports().size(), written) << "something was sent on reconnecting";
        EXPECT_EQ(CalibFlag, 6) << "the held calibration waits for Send";
        EXPECT_EQ(CalibHeld, 1);
        EXPECT_TRUE(UiTestControlShown(MAIN_PANEL, PENDING_STATUS));
        EXPECT_TRUE(UiTestControlShown(MAIN_PANEL, PENDING_SEND_BUTTON));
        EXPECT_EQ(ControlAttribute(MAIN_PANEL, PENDING_SEND_BUTTON, ATTR_DIMMED), 0);
        const uint32_t before = LinkStats.acceptedTotal;
        EXPECT_TRUE(UiTestRunUntil([&] { return LinkStats.acceptedTotal > before + 100; }, 5000));
        EXPECT_EQ(PopupTexts(), std::vector<std::string>{c.lost});

        // Lost again at once: told once more, and not watched for again.
        UiTestClearPopups();
        testing::internal::CaptureStderr();
        SimUnplug();
        ASSERT_TRUE(UiTestRunUntil([&] { return PopupShown(c.lost); }, 5000));
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(PopupTexts(), std::vector<std::string>{c.lost});
        EXPECT_EQ(ControlInt(MAIN_PANEL, CONNECT_SWITCH), 0);
        EXPECT_EQ(Stats(), c.gaveUp);
        ExpectLinkLineFits();
        EXPECT_EQ(Reconnect.watching, 0);
        EXPECT_EQ(ControllerWatchRunning(), 0);
        EXPECT_EQ(ControlAttribute(MAIN_PANEL, RECEIVE_TIMER, ATTR_ENABLED), 0);

        // The switch connects by hand as ever.
        SimSetPresent(true);
        SwitchOn();
        SwitchOff();
    }
}

TEST_F(ReaderLinkTest, AControllerLostTenSecondsAfterItsReconnectIsWatchedForAgain)
{
    struct Case {
        int64_t afterMs;  // from the reconnect to the next loss
        bool watched;
    };
    PlotClock = FakeClock;  // before the reader starts: it reads the clock
    for (const Case c : {Case{RECONNECT_STEADY_MS - 1, false}, Case{RECONNECT_STEADY_MS, true}}) {
        SCOPED_TRACE(c.afterMs);
        fakeNowMs = 5000000;
        SwitchOn();
        SimUnplug();
        ASSERT_TRUE(UiTestRunUntil([] { return Reconnect.watching == 1; }, 5000));
        SimSetPresent(true);
        ASSERT_TRUE(UiTestRunUntil([] { return Com.connected == 1; }, 5000));
        fakeNowMs += c.afterMs;
        SimUnplug();
        ASSERT_TRUE(UiTestRunUntil([] { return Com.connected == 0; }, 5000));
        EXPECT_EQ(Reconnect.watching, c.watched ? 1 : 0);
        EXPECT_EQ(ControllerWatchRunning(), c.watched ? 1 : 0);
        EXPECT_EQ(ControlInt(MAIN_PANEL, CONNECT_SWITCH), c.watched ? 1 : 0);
        SimSetPresent(true);
        SwitchOff();
        UiTestClearPopups();
    }
}

TEST_F(ReaderLinkTest, SwitchingOffOrTheLanguageStopsTheWatch)
{
    struct Case {
        const char *name;
        bool languageSwitch;
        const char *stats;
    };
    UseScratchPreference("reader-watch");
    for (const Case &c : {Case{"switched off", false, "not connected"},
                          Case{"language switch", true, "未连接"}}) {
        SCOPED_TRACE(c.name);
        Start(LANGUAGE_ENGLISH);
        SwitchOn();
        SimUnplug();
        ASSERT_TRUE(UiTestRunUntil([] { return Reconnect.watching == 1; }, 5000));
        if (c.languageSwitch)
            ASSERT_EQ(UiTestChooseItem(MAIN_PANEL, LANGUAGE_SELECT, 0), 0);
        else
            SwitchOff();
        EXPECT_EQ(Reconnect.watching, 0);
        EXPECT_EQ(ControllerWatchRunning(), 0);
        EXPECT_EQ(ControlInt(MAIN_PANEL, CONNECT_SWITCH), 0);
        EXPECT_EQ(Stats(), c.stats);
        EXPECT_EQ(ControlAttribute(MAIN_PANEL, RECEIVE_TIMER, ATTR_ENABLED), 0);
        SimSetPresent(true);
        EXPECT_FALSE(SimIsOpen());
    }
}

// ---- threads and the end of the program ----------------------------------

TEST_F(ReaderLinkTest, TwoHundredConnectionsAtFullRateLeaveNoThreadOrDescriptor)
{
    SimUseController();
    SimSetStreamRate(SIM_MAX_STREAM_RATE);
    // One connection first, so that whatever the toolkit opens the first
    // time its event loop runs is open before the count.
    SwitchOn();
    ASSERT_TRUE(UiTestRunUntil([] { return LinkStats.acceptedTotal > 0; }, 2000));
    SwitchOff();
    const int descriptors = CountProcEntries("/proc/self/fd");
    for (int cycle = 0; cycle < 200; cycle++) {
        SwitchOn();
        const uint32_t before = LinkStats.acceptedTotal;
        ASSERT_TRUE(TickReceiveUntil([&] { return LinkStats.acceptedTotal > before; })) << cycle;
        // Switched off while the reader waits inside a read.
        ASSERT_TRUE(UiTestRunUntil([] { return SimReadsWaiting() == 1; }, 2000)) << cycle;
        SwitchOff();
        ASSERT_EQ(ReaderRunning(), 0);
        ASSERT_FALSE(SimIsOpen());
    }
    EXPECT_EQ(LinkThreadsSettledAt(0), 0) << "a reader was left behind";
    // What the toolkit's own threads open and close now and then may still
    // be open for a moment on a loaded machine; the link's are closed.
    const bool closed =
        UiTestRunUntil([&] { return CountProcEntries("/proc/self/fd") <= descriptors; }, 5000);
    EXPECT_TRUE(closed) << CountProcEntries("/proc/self/fd") << " descriptors open, " << descriptors
                        << " before";
}

TEST_F(ReaderLinkTest, ExitStopsTheReaderAndClosesNothing)
{
    UseScratchPreference("reader-exit");
    SimUseController();
    SimSetStreamRate(SIM_MAX_STREAM_RATE);
    bool streamed = false;
    UiTestRunInsideEventLoop([&] {
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        streamed = UiTestRunUntil([] { return LinkStats.acceptedTotal > 50; }, 5000);
        UiTestClick(MAIN_PANEL, EXIT_BUTTON);
    });
    static char name[] = "rotordesk";
    static char *argv[] = {name, nullptr};
    EXPECT_EQ(ProgramMain(1, argv), 0);
    EXPECT_TRUE(streamed);
    EXPECT_EQ(ReaderRunning(), 0);
    EXPECT_EQ(LinkThreadsSettledAt(0), 0);
    EXPECT_TRUE(SimIsOpen()) << "the device is released when the program ends, not closed";
    DeviceClose(handle);
    handle = nullptr;
    Com.connected = 0;
    Start(LANGUAGE_ENGLISH);  // ProgramMain discarded its main window
}

// ---- the reasons of failures ---------------------------------------------

TEST(DeviceFailures, GoToStandardErrorWithHidapisReasonAndThePilotsMessageStays)
{
    struct Case {
        const char *name;
        bool reader;
        void (*fail)();
        const char *stderrText;
        std::vector<std::string> popups;
        uint8_t pendingAfter;  // CalibFlag: a command whose write failed stays
    };
    const Case cases[] = {
        {"open without a controller", false,
         [] {
             SimSetPresent(false);
             UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
         },
         "rotordesk: hid_open: No HID devices with requested VID/PID found in the system.\n",
         {"Unable to open device！"}, 0},
        {"read after an unplug", false,
         [] {
             UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
             SimUnplug();
             UiTestTick(MAIN_PANEL, RECEIVE_TIMER);
         },
         "rotordesk: hid_read_timeout: unexpected poll error (device disconnected)\n",
         {"Controller disconnected！"}, 0},
        {"read after an unplug, by the reader", true,
         [] {
             UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
             SimUnplug();
             UiTestRunUntil([] { return !UiTestPopups().empty(); }, 5000);
         },
         "rotordesk: hid_read_timeout: unexpected poll error (device disconnected)\n",
         {"Controller disconnected！"}, 0},
        {"unplugged while writing", true,
         [] {
             UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
             UiTestClick(MAIN_PANEL, READ_BUTTON);
             SimSetFault(SIM_FAULT_UNPLUG_ON_WRITE, true);
             UiTestTick(MAIN_PANEL, SEND_TIMER);
             UiTestRunUntil([] { return !UiTestPopups().empty(); }, 5000);
         },
         "rotordesk: hid_write: No such device\n"
         "rotordesk: hid_read_timeout: unexpected poll error (device disconnected)\n",
         {"Controller disconnected！"}, 7},
        {"a short write", false,
         [] {
             UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
             UiTestClick(MAIN_PANEL, READ_BUTTON);
             SimSetFault(SIM_FAULT_SHORT_WRITE, true);
             UiTestTick(MAIN_PANEL, SEND_TIMER);
         },
         "rotordesk: hid_write: 8 of 65 bytes written\n", {}, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        LinkUseReader(c.reader ? 1 : 0);
        LoadAndShowPanels(LANGUAGE_ENGLISH);
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);
        testing::internal::CaptureStderr();
        c.fail();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.stderrText);
        EXPECT_EQ(PopupTexts(), c.popups);
        EXPECT_EQ(CalibFlag, c.pendingAfter);
        Disconnect(MAIN_PANEL);
        LinkUseReader(0);
    }
}

}  // namespace
