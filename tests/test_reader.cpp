// The link's threads against the simulated controller, without the window:
// the reader keeps every report in order with its arrival while nobody
// takes them, loses only what its full buffer cannot hold, stops inside a
// read, carries an unplug in its place; the hidapi lock lets writes through
// while it reads; the watch finds a controller that comes back.  The test
// thread calls the simulator and writes while the reader reads, as the
// window does.  These tests need no Qt, so they also run under
// ThreadSanitizer (.ci/run).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "link/device.h"
#include "link/frame.h"
#include "link/reader.h"
#include "link/state.h"
#include "link/watch.h"
#include "sim/sim.h"
#include "tests/proc_counts.h"
#include "tests/wire.h"

namespace {

using Clock = std::chrono::steady_clock;

// A real-time frame whose first readout is `number` (low 16 bits).
int QueueNumbered(int number)
{
    uint8_t payload[29] = {};
    payload[0] = uint8_t(number);
    payload[1] = uint8_t(number >> 8);
    return SimQueueFrame(1, payload, sizeof payload);
}

// The number QueueNumbered put into a report as the reader took it.
int NumberOf(const uint8_t *report)
{
    return report[6] | report[7] << 8;
}

struct Taken {
    std::vector<int> numbers;
    std::vector<int64_t> arrivals;
    int result = 0;  // of the last ReaderTake: 0 empty, -1 failed
    char reason[DEVICE_REASON_SIZE] = "";
};

// Takes everything buffered until the buffer is empty or the read failed.
Taken TakeAll()
{
    Taken taken;
    uint8_t report[READER_REPORT_SIZE];
    int64_t arrival = 0;
    for (;;) {
        taken.result = ReaderTake(report, sizeof report, &arrival, taken.reason);
        if (taken.result <= 0)
            return taken;
        taken.numbers.push_back(NumberOf(report));
        taken.arrivals.push_back(arrival);
    }
}

// Takes reports until the reader's failure comes, for at most timeoutMs.
Taken TakeUntilFailed(int timeoutMs)
{
    Taken all;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
        Taken some = TakeAll();
        all.numbers.insert(all.numbers.end(), some.numbers.begin(), some.numbers.end());
        all.result = some.result;
        std::memcpy(all.reason, some.reason, sizeof all.reason);
        if (all.result < 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return all;
}

bool WaitFor(const std::function<bool()> &done, int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A sanitizer's runtime starts a thread of its own with the first thread
// the program makes; made here before any count, it is not taken for one
// of the link's.
class FirstThread : public ::testing::Environment {
public:
    void SetUp() override { std::thread([] {}).join(); }
};
const ::testing::Environment *const FIRST_THREAD = ::testing::AddGlobalTestEnvironment(new FirstThread);

class ReaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SimUseScripted();
        threadsBefore = CountProcEntries("/proc/self/task");
        device = DeviceOpen();
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(StartReader(device), 1);
    }
    void TearDown() override
    {
        StopReader();
        DeviceClose(device);
        DeviceExit();
        EXPECT_EQ(ThreadsSettledAt(threadsBefore), threadsBefore) << "a thread was left behind";
    }
    hid_device *device = nullptr;
    int threadsBefore = 0;
};

TEST_F(ReaderTest, EveryReportIsKeptInOrderWithItsArrivalWhileNobodyTakesThem)
{
    // 1000 reports a second for 2 s from a thread of the controller's own,
    // none taken meanwhile, while this thread writes as the window does.
    constexpr int FRAMES = 2000;
    std::atomic<int> lostAtTheHost{0};
    std::vector<int64_t> sentMs(FRAMES);
    std::thread controller([&] {
        const Clock::time_point start = Clock::now();
        for (int k = 0; k < FRAMES; k++) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * k));
            sentMs[k] = PlotClock();
            if (QueueNumbered(k) != 1)
                lostAtTheHost++;
        }
    });
    // The configuration request's report, written through the one lock as
    // FrameData writes it (FrameData itself would also tell the program's
    // listeners, which are no part of the link).
    const std::vector<uint8_t> report = OutputReport(0, {5, 0});
    int writes = 0;
    for (; writes < 100; writes++) {
        ASSERT_EQ(DeviceWrite(device, report.data(), report.size()), 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
    controller.join();
    ASSERT_TRUE(WaitFor([] { return SimReadsWaiting() == 1; }, 2000));  // the host's buffer is empty

    const Taken taken = TakeAll();
    EXPECT_EQ(taken.result, 0);
    EXPECT_EQ(lostAtTheHost.load(), 0) << "the reader fell behind the host's buffer";
    EXPECT_EQ(ReaderDropped(), 0u);
    ASSERT_EQ(taken.numbers.size(), size_t(FRAMES));
    for (int k = 0; k < FRAMES; k++) {
        ASSERT_EQ(taken.numbers[k], k) << "out of order";
        // Stamped as it arrived: never before it was sent, and long before
        // it was taken here.
        EXPECT_GE(taken.arrivals[k], sentMs[k]);
        EXPECT_LT(taken.arrivals[k] - sentMs[k], 250) << "frame " << k;
    }
    EXPECT_EQ(SimWrittenReports().size(), size_t(writes));
}

TEST_F(ReaderTest, AFullBufferDropsTheNewestAndCountsThemWithoutWaiting)
{
    // More reports than the buffer holds, as fast as the host's buffer
    // takes them, and none taken: the first READER_CAPACITY stay.
    constexpr int FRAMES = READER_CAPACITY + 3000;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    for (int k = 0; k < FRAMES; k++) {
        while (QueueNumbered(k) != 1) {  // the host's buffer is full: the reader empties it
            ASSERT_LT(Clock::now(), deadline) << "the host's buffer was not read, at " << k;
            std::this_thread::yield();
        }
    }
    ASSERT_TRUE(WaitFor([] { return ReaderDropped() == 3000u && SimReadsWaiting() == 1; }, 20000))
        << ReaderDropped();
    const Taken taken = TakeAll();
    ASSERT_EQ(taken.numbers.size(), size_t(READER_CAPACITY));
    for (int k = 0; k < READER_CAPACITY; k++)
        ASSERT_EQ(taken.numbers[k], k & 0xFFFF);
    EXPECT_EQ(ReaderDropped(), 3000u);
    // Room again: the next report is kept.
    ASSERT_EQ(QueueNumbered(7), 1);
    ASSERT_TRUE(WaitFor([] { return !ReaderBufferEmpty(); }, 2000));
    EXPECT_EQ(TakeAll().numbers, std::vector<int>{7});
}

TEST_F(ReaderTest, AnUnplugDuringAReadComesAfterTheReportsBeforeItWithItsReason)
{
    for (int k = 0; k < 3; k++)
        ASSERT_EQ(QueueNumbered(k), 1);
    // The reader has taken all three and waits in its next read.
    ASSERT_TRUE(WaitFor([] { return SimReadsWaiting() == 1; }, 2000));
    SimUnplug();

    const Taken taken = TakeUntilFailed(2000);
    EXPECT_EQ(taken.numbers, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(taken.result, -1);
    EXPECT_STREQ(taken.reason, "hid_read_timeout: unexpected poll error (device disconnected)");
    EXPECT_EQ(TakeAll().result, -1) << "the failure stays";
}

TEST_F(ReaderTest, StoppingInsideAReadEndsTheThreadAndDropsWhatWaits)
{
    ASSERT_EQ(QueueNumbered(1), 1);
    ASSERT_TRUE(WaitFor([] { return SimReadsWaiting() == 1; }, 2000));
    StopReader();
    EXPECT_EQ(ReaderRunning(), 0);
    EXPECT_EQ(SimReadsWaiting(), 0);
    EXPECT_EQ(ThreadsSettledAt(threadsBefore), threadsBefore);
    uint8_t report[READER_REPORT_SIZE];
    int64_t arrival = 0;
    EXPECT_EQ(ReaderTake(report, sizeof report, &arrival, nullptr), 0);
    // Started again on the same device, with an empty buffer.
    ASSERT_EQ(StartReader(device), 1);
    EXPECT_EQ(StartReader(device), 0) << "one reader at a time";
    ASSERT_EQ(QueueNumbered(2), 1);
    ASSERT_TRUE(WaitFor([] { return !ReaderBufferEmpty(); }, 2000));
    EXPECT_EQ(TakeAll().numbers, std::vector<int>{2});
}

TEST(ReaderCycles, StartingAndStoppingAtFullRateLeavesNoThreadOrDescriptor)
{
    SimUseController();
    SimSetStreamRate(SIM_MAX_STREAM_RATE);
    const int threads = CountProcEntries("/proc/self/task");
    const int descriptors = CountProcEntries("/proc/self/fd");
    for (int cycle = 0; cycle < 200; cycle++) {
        hid_device *device = DeviceOpen();
        ASSERT_NE(device, nullptr);
        ASSERT_EQ(StartReader(device), 1);
        ASSERT_TRUE(WaitFor([] { return !ReaderBufferEmpty(); }, 2000)) << "cycle " << cycle;
        StopReader();
        DeviceClose(device);
        DeviceExit();
    }
    EXPECT_EQ(ThreadsSettledAt(threads), threads);
    EXPECT_EQ(CountProcEntries("/proc/self/fd"), descriptors);
    EXPECT_FALSE(SimIsOpen());
}

TEST(Watch, OpensTheControllerOnceItIsBackAndStopsWhenAsked)
{
    struct Case {
        const char *name;
        bool comesBack;   // the controller is plugged in again
        bool takeIt;      // the window's thread takes what was found
    };
    for (const Case c : {Case{"back and taken", true, true}, Case{"back, never taken", true, false},
                         Case{"never back", false, false}}) {
        SCOPED_TRACE(c.name);
        SimUseController();
        SimSetPresent(false);
        const int threads = CountProcEntries("/proc/self/task");
        ASSERT_EQ(StartControllerWatch(), 1);
        EXPECT_EQ(StartControllerWatch(), 0) << "one watch at a time";
        EXPECT_EQ(TakeFoundController(), nullptr);
        if (c.comesBack) {
            SimSetPresent(true);
            ASSERT_TRUE(WaitFor([] { return SimIsOpen(); }, 5000)) << "not opened";
        }
        hid_device *found = c.takeIt ? TakeFoundController() : nullptr;
        EXPECT_EQ(found != nullptr, c.takeIt);
        StopControllerWatch(true);
        EXPECT_EQ(ControllerWatchRunning(), 0);
        EXPECT_EQ(SimIsOpen(), c.takeIt) << "a device found and not taken is closed";
        EXPECT_EQ(ThreadsSettledAt(threads), threads);
        DeviceClose(found);
        DeviceExit();
    }
}

}  // namespace
