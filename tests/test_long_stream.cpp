// A long session at the fastest stream a full-speed controller can send:
// the program's own event loop and timers run with the panels shown and
// the monitor page in front, the simulated controller streams 1000
// real-time frames a second for two minutes, and the memory the process
// holds (its resident set, from /proc/self/status) must not grow.
//
// ROTORDESK_LONG_STREAM_SECONDS changes the length of the measured part
// (120 s unless set), for a quick run by hand.
#include "app/shell.h"
#include "link/connect.h"
#include "link/frame.h"
#include "link/receive.h"
#include "link/scheduler.h"
#include "sim/sim.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

enum {
    WARM_UP_SECONDS = 15,      // caches and the input buffer settle first
    DEFAULT_SECONDS = 120,     // the measured part of the stream
    SAMPLE_SECONDS = 10,       // resident set sampled this often
    GROWTH_LIMIT_KB = 2048,    // what the measured part may add at most
    STREAM_RATE = 1000,
};

// The resident set of this process in kB (VmRSS), -1 when unreadable.
long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

int MeasuredSeconds()
{
    const char *text = std::getenv("ROTORDESK_LONG_STREAM_SECONDS");
    const int seconds = text != nullptr ? std::atoi(text) : 0;
    return seconds > 0 ? seconds : DEFAULT_SECONDS;
}

TEST(LongStream, ThousandFramesASecondForMinutesWithoutGrowingMemory)
{
    StartRuntime();
    SimUseController();
    Com = LinkRecord{};
    handle = nullptr;
    CalibFlag = 0;
    sensorCheckEnable = 0;
    LoadAndShowPanels(LANGUAGE_ENGLISH);
    ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX), 0);
    SimSetStreamRate(STREAM_RATE);
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
    ASSERT_EQ(Com.connected, 1);

    UiTestRunFor(WARM_UP_SECONDS * 1000);
    ASSERT_EQ(Com.connected, 1) << "the link dropped during the warm-up";
    const long startKb = ResidentKb();
    ASSERT_GT(startKb, 0) << "no VmRSS in /proc/self/status";
    const uint32_t dispatchedAtStart = LinkStats.acceptedTotal;
    const SimStreamCounters streamedAtStart = SimStreamCount();
    const auto started = std::chrono::steady_clock::now();

    const int seconds = MeasuredSeconds();
    long peakKb = startKb;
    std::string samples = std::to_string(startKb);
    for (int elapsed = 0; elapsed < seconds; elapsed += SAMPLE_SECONDS) {
        UiTestRunFor(std::min<int>(SAMPLE_SECONDS, seconds - elapsed) * 1000);
        const long kb = ResidentKb();
        peakKb = std::max(peakKb, kb);
        samples += " " + std::to_string(kb);
    }
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long endKb = ResidentKb();
    const uint32_t dispatched = LinkStats.acceptedTotal - dispatchedAtStart;
    const SimStreamCounters streamed = SimStreamCount();
    const uint64_t sent = streamed.framesSent - streamedAtStart.framesSent;
    const uint64_t lost = streamed.framesLost - streamedAtStart.framesLost;

    std::printf("long stream: %.1f s at %d frames/s: %llu frames sent, %u dispatched, %llu lost "
                "to the full input buffer, %u invalid\n",
                wallSeconds, STREAM_RATE, static_cast<unsigned long long>(sent), dispatched,
                static_cast<unsigned long long>(lost), LinkStats.invalid);
    std::printf("long stream: VmRSS after %d s warm-up %ld kB, at the end %ld kB (growth %ld kB), "
                "peak %ld kB; samples every %d s: %s\n",
                int(WARM_UP_SECONDS), startKb, endKb, endKb - startKb, peakKb,
                int(SAMPLE_SECONDS), samples.c_str());
    RecordProperty("frames_sent", std::to_string(sent));
    RecordProperty("frames_dispatched", std::to_string(dispatched));
    RecordProperty("frames_lost", std::to_string(lost));
    RecordProperty("rss_start_kb", std::to_string(startKb));
    RecordProperty("rss_end_kb", std::to_string(endKb));

    // The operator's view at the end: still connected, statistics shown.
    EXPECT_EQ(Com.connected, 1);
    int on = 0;
    GetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, &on);
    EXPECT_EQ(on, 1);
    char stats[128] = "";
    GetCtrlVal(MAIN_PANEL, LINK_STATS, stats, sizeof stats);
    EXPECT_NE(std::strstr(stats, "frames/s"), nullptr) << stats;
    EXPECT_TRUE(UiTestPopups().empty());
    EXPECT_EQ(LinkStats.invalid, 0u);
    // The stream really ran through the receive loop: at least a tenth of
    // the rate even on a loaded machine, every frame sent counted.
    EXPECT_GE(sent, uint64_t(seconds) * STREAM_RATE * 9 / 10);
    EXPECT_GE(dispatched, uint64_t(seconds) * STREAM_RATE / 10);
    EXPECT_LE(endKb - startKb, long(GROWTH_LIMIT_KB))
        << "resident set grew from " << startKb << " kB to " << endKb << " kB";
    EXPECT_LE(peakKb - startKb, long(GROWTH_LIMIT_KB));

    Disconnect(MAIN_PANEL);
}

}  // namespace
