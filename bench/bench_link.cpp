// Cost of the live link as shipped: the simulated controller streams
// real-time frames at 50, 250 and 1000 a second into the program, whose own
// event loop and timers (RECEIVE_TIMER, SEND_TIMER, the display refresh) run
// as in the program, with MONITOR_PAGE on view (its live chart drawing
// its first three readouts, as it starts) and hidden.
//   bench_link [--without-reader] [SECONDS [RATE ...]]
//   bench_link [--without-reader] --one-row RATE SHOWN SECONDS
// SECONDS are measured per row, 4 by default; further RATEs (frames a
// second) are measured after the three.  Per rate it prints the frames the
// controller offered, the frames the receive loop dispatched, the frames
// lost to the full input buffer, the ticks of RECEIVE_TIMER per second, the
// CPU time of the whole process per second of stream and, within it, of the
// reader thread alone (from /proc, in 10 ms clock ticks), and the CPU time
// per dispatched frame split into
//   accept+decode  CPU inside RecTimer (read, AcceptFrame, the decoder and
//                  its control writes, the LED), less what the simulated
//                  controller spends producing and handing out a frame
//                  (measured on its own first: a real controller costs the
//                  program nothing there)
//   page update    the rest of the process's CPU above the connected-silent
//                  baseline: repainting the changed displays, the event
//                  loop around the ticks, and the reader thread's reads
// and every row again with BASIC_PAGE on view (the monitor page is written
// but not painted, which shows the event loop's share), the CPU per second
// while connected with the controller silent (page shown and hidden), and
// after the controller was unplugged mid-stream.  "lost" counts the frames
// lost at the host's input buffer and in the reader's buffer.
// Then, on MONITOR_PAGE:
//   a message held open  the restart's acknowledgement brings a message that
//                        stays open 5 s (a nested event loop, as a modal box
//                        runs) while the controller streams at 50 and at
//                        1000 frames/s: frames offered, dispatched and lost,
//                        the time from the message's close until the
//                        backlog was dispatched, the longest tick of
//                        RECEIVE_TIMER meanwhile, and the longest gap between
//                        the arrival stamps of consecutive frames in the
//                        chart's ring (a frame's own time, not its dispatch)
//   writes               200 requests written while the reader reads at 50
//                        and at 1000 frames/s: the longest wait of a write
//                        for the hidapi lock
//   reconnect            the cable pulled and put back 5 times at 1000/s:
//                        the longest tick of RECEIVE_TIMER from the pull to
//                        the reconnect, and the tick that took the found
//                        controller over
// The device is read as the programs read it, by the link's reader
// (LinkUseReader); --without-reader reads it in the receive tick instead,
// as the programs did before.  Run it on a display (xvfb-run -a) or
// offscreen (QT_QPA_PLATFORM=offscreen, the default when no DISPLAY is
// set).
#include "app/callbacks.h"
#include "bench/measure.h"
#include "app/shell.h"
#include "bench/support.h"
#include "link/connect.h"
#include "link/device.h"
#include "link/frame.h"
#include "link/reader.h"
#include "link/receive.h"
#include "link/scheduler.h"
#include "monitor/plot.h"
#include "monitor/realtime.h"
#include "sim/sim.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <hidapi/hidapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// RecTimer as the form calls it, with its ticks and the CPU time it takes
// added up, its longest tick in wall time, and the tick that opened the
// link (a reconnect).
double recTimerCpu;
uint64_t recTimerTicks;
double longestTickMs;
double openingTickMs;
bool skipTick;  // the tick under way is not counted towards longestTickMs

int TimedRecTimer(int panel, int control, int event, void *data, int d1, int d2)
{
    const double start = ThreadCpuSeconds();
    const Clock::time_point wallStart = Clock::now();
    const uint8_t wasConnected = Com.connected;
    const int result = RecTimer(panel, control, event, data, d1, d2);
    const double wallMs = std::chrono::duration<double, std::milli>(Clock::now() - wallStart).count();
    if (!skipTick)
        longestTickMs = std::max(longestTickMs, wallMs);
    skipTick = false;
    if (!wasConnected && Com.connected)
        openingTickMs = std::max(openingTickMs, wallMs);
    recTimerCpu += ThreadCpuSeconds() - start;
    recTimerTicks++;
    return result;
}

// Frames lost since the stream counters and the reader's buffer started.
uint64_t LostNow()
{
    return SimStreamCount().framesLost + ReaderDropped();
}

// A real-time frame of 29 bytes whose values move with k.
void BuildRealTimeReport(uint8_t *report, int k)
{
    uint8_t payload[29];
    for (int i = 0; i < 29; i++)
        payload[i] = static_cast<uint8_t>((k * (i + 3) + i * 17) & 0xFF);
    payload[25] = static_cast<uint8_t>(k % 19);  // bar level
    payload[27] &= 0x03;                         // no calibration, not locked
    std::memset(report, 0, 64);
    report[0] = 0x55;
    report[1] = 0xAA;
    report[2] = 1;
    report[4] = 29;
    std::memcpy(report + 6, payload, 29);
    const uint16_t sum = Verify(payload, 29);
    report[35] = static_cast<uint8_t>(sum & 0xFF);
    report[36] = static_cast<uint8_t>(sum >> 8);
    report[37] = 0x16;
}

// CPU per frame of AcceptFrame, the real-time decoder with its control
// writes and the LED toggle, the event loop running between frames as it
// does between ticks (its cost is not counted here).
double AcceptDecodeMicroseconds(int frames)
{
    double cpu = 0;
    for (int k = 0; k < frames; k++) {
        BuildRealTimeReport(Com.rxReport, k);
        const double start = ThreadCpuSeconds();
        if (AcceptFrame(64) && Com.rxCommand == 1)
            RealTimeFrame();
        Com.linkLedState = Com.linkLedState == 1 ? 0 : 1;
        SetCtrlVal(MAIN_PANEL, LINK_LED, Com.linkLedState);
        cpu += ThreadCpuSeconds() - start;
        UiTestRunFor(1);
    }
    return cpu * 1e6 / frames;
}

// CPU seconds of the link's reader thread so far (the thread that names
// itself "rotordesk-read"), 0 when none runs; in clock ticks of 10 ms.
double ReaderThreadCpuSeconds()
{
    double seconds = 0;
    if (DIR *dir = opendir("/proc/self/task")) {
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            const std::string task = std::string("/proc/self/task/") + entry->d_name;
            std::ifstream comm(task + "/comm");
            std::string name;
            std::getline(comm, name);
            if (name != "rotordesk-read")
                continue;
            std::ifstream statFile(task + "/stat");
            std::string stat;
            std::getline(statFile, stat);
            // Fields after the name in parentheses: state is field 3, utime 14, stime 15.
            std::istringstream fields(stat.substr(stat.rfind(')') + 2));
            std::string field;
            unsigned long long ticks = 0;
            for (int n = 3; fields >> field && n <= 15; n++)
                if (n >= 14)
                    ticks += std::stoull(field);
            seconds += double(ticks) / double(sysconf(_SC_CLK_TCK));
        }
        closedir(dir);
    }
    return seconds;
}

struct Row {
    int rate;
    uint64_t offered, dispatched, lost;
    double ticksPerSecond;     // of RECEIVE_TIMER
    double cpuPercent;         // of one core, whole process
    double readerPercent;      // of one core, the reader thread alone
    double recTimerUs;         // per dispatched frame
    double pageUpdateUs;       // per dispatched frame
};

struct Span {
    double wall, cpu, recCpu, readerCpu;
    uint64_t ticks;
    SimStreamCounters stream;
    uint32_t accepted;
};

Span Now()
{
    SimStreamCounters stream = SimStreamCount();
    stream.framesLost += ReaderDropped();
    return {WallSeconds(), ProcessCpuSeconds(), recTimerCpu, ReaderThreadCpuSeconds(), recTimerTicks,
            stream, LinkStats.acceptedTotal};
}

// Runs the program's event loop for `seconds` and returns what it cost.
Span Measure(double seconds)
{
    const Span start = Now();
    UiTestRunFor(int(seconds * 1000));
    const Span end = Now();
    return {end.wall - start.wall,
            end.cpu - start.cpu,
            end.recCpu - start.recCpu,
            end.readerCpu - start.readerCpu,
            end.ticks - start.ticks,
            {end.stream.framesSent - start.stream.framesSent, end.stream.framesLost - start.stream.framesLost},
            end.accepted - start.accepted};
}

Row MeasureStream(int rate, double seconds, double silentCpuPerSecond)
{
    SimSetStreamRate(rate);
    BenchSetConnected(true);
    UiTestRunFor(500);  // the page settles, the stream is steady
    const Span s = Measure(seconds);
    BenchSetConnected(false);  // (after the span: the reader's drops are counted)
    Row row{rate, s.stream.framesSent, s.accepted, s.stream.framesLost, double(s.ticks) / s.wall,
            100 * s.cpu / s.wall, 100 * s.readerCpu / s.wall, 0, 0};
    if (s.accepted > 0) {
        const double frames = double(s.accepted);
        row.recTimerUs = s.recCpu * 1e6 / frames;
        row.pageUpdateUs = (s.cpu - s.recCpu - silentCpuPerSecond * s.wall) * 1e6 / frames;
    }
    return row;
}

struct HeldRow {
    int rate;
    uint64_t offered, dispatched, lost;
    double drainMs;       // from the message's close until the backlog was dispatched
    double longestTickMs; // of RECEIVE_TIMER, from the message on
    double longestGapMs;  // between consecutive arrival stamps in the chart's ring
};

// A message held open `holdMs` while the controller streams at `rate`.
HeldRow MeasureHeldMessage(int rate, int holdMs)
{
    SimSetStreamRate(rate);
    BenchSetConnected(true);
    UiTestRunFor(500);
    const SimStreamCounters sent = SimStreamCount();
    const uint64_t lost = LostNow();
    const uint32_t accepted = LinkStats.acceptedTotal;
    const uint32_t firstSlot = PlotRing.next;
    longestTickMs = 0;
    bool held = false;
    Clock::time_point closed;
    UiTestWhilePopupOpen([&] {
        if (held)
            return;
        held = true;
        UiTestRunFor(holdMs);  // the window runs, its ticks are dropped
        closed = Clock::now();
        longestTickMs = 0;  // the tick that showed the message is the pilot's time
        skipTick = true;
    });
    UiTestClick(MAIN_PANEL, RESET_BUTTON);  // acknowledged with "Reset System！"
    UiTestRunUntil([&] { return held; }, 2000);
    UiTestRunUntil([] { return ReaderBufferEmpty() != 0; }, 10000);
    const double drainMs = held ? std::chrono::duration<double, std::milli>(Clock::now() - closed).count() : -1;
    UiTestRunFor(300);
    UiTestWhilePopupOpen({});
    HeldRow row{rate, SimStreamCount().framesSent - sent.framesSent, 0, LostNow() - lost, drainMs,
                longestTickMs, 0};
    row.dispatched = LinkStats.acceptedTotal - accepted - 1;  // less the acknowledgement
    BenchSetConnected(false);
    int64_t previous = -1;
    for (uint32_t slot = firstSlot; slot != PlotRing.next; slot = (slot + 1) % PLOT_RING_CAPACITY) {
        if (previous >= 0)
            row.longestGapMs = std::max(row.longestGapMs, double(PlotRing.timeMs[slot] - previous));
        previous = PlotRing.timeMs[slot];
    }
    return row;
}

// The longest wait of a write for the hidapi lock, over `writes` requests
// written while the controller streams at `rate` frames a second.
double LongestWriteWaitMs(int rate, int writes)
{
    SimSetStreamRate(rate);
    BenchSetConnected(true);
    UiTestRunFor(300);
    DeviceResetLockWaits();
    for (int i = 0; i < writes; i++) {
        Req_Sensor1Check();
        UiTestRunFor(3 + i % 6);
    }
    const double longest = double(DeviceLock.longestWriteWaitUs.load()) / 1000;
    BenchSetConnected(false);
    return longest;
}

struct ReconnectRow {
    int cycles, reconnected;
    double longestTickMs, openingTickMs, foundMs;  // foundMs: replug to reconnect, longest
};

// The cable pulled and put back `cycles` times while streaming at 1000/s.
ReconnectRow MeasureReconnect(int cycles)
{
    ReconnectRow row{cycles, 0, 0, 0, 0};
    SimSetStreamRate(SIM_MAX_STREAM_RATE);
    for (int i = 0; i < cycles; i++) {
        BenchSetConnected(false);
        BenchSetConnected(true);  // by hand, so each pull is watched for
        UiTestRunFor(300);
        longestTickMs = 0;
        openingTickMs = 0;
        SimUnplug();
        UiTestRunUntil([] { return Com.connected == 0; }, 2000);
        UiTestRunFor(200);
        SimSetPresent(true);
        const Clock::time_point back = Clock::now();
        if (UiTestRunUntil([] { return Com.connected == 1; }, 5000))
            row.reconnected++;
        row.foundMs = std::max(row.foundMs, std::chrono::duration<double, std::milli>(Clock::now() - back).count());
        UiTestRunFor(100);
        row.longestTickMs = std::max(row.longestTickMs, longestTickMs);
        row.openingTickMs = std::max(row.openingTickMs, openingTickMs);
    }
    BenchSetConnected(false);
    UiTestClearPopups();
    return row;
}

}  // namespace

int main(int argc, char *argv[])
{
    bool reader = true;
    if (argc > 1 && std::strcmp(argv[1], "--without-reader") == 0) {
        reader = false;
        argv[1] = argv[0];
        argv++;
        argc--;
    }
    // --one-row RATE SHOWN SECONDS: only that stream, for timing the whole
    // process from outside (SHOWN 1: MONITOR_PAGE on view, 0: BASIC_PAGE).
    int oneRow[3] = {-1, 1, 4};
    if (argc > 4 && std::strcmp(argv[1], "--one-row") == 0) {
        for (int k = 0; k < 3; k++)
            oneRow[k] = std::atoi(argv[2 + k]);
        argc = 1;
    }
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    std::vector<int> rates = {50, 250, 1000};
    for (int i = 2; i < argc; i++)
        rates.push_back(std::atoi(argv[i]));
    LinkUseReader(reader ? 1 : 0);
    if (std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);

    // The program's callback table with RecTimer timed.
    std::vector<CallbackEntry> table(CallbackTable, CallbackTable + CallbackTableSize);
    for (CallbackEntry &entry : table)
        if (std::strcmp(entry.name, "RecTimer") == 0)
            entry.function = TimedRecTimer;
    SetCallbackTable(table.data(), int(table.size()));
    if (!BenchShowMainWindow(argv))
        return 1;

    if (oneRow[0] >= 0) {
        SimUseDemo();
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, oneRow[1] ? MONITOR_PAGE_INDEX : BASIC_PAGE_INDEX);
        const Row r = MeasureStream(oneRow[0], oneRow[2], 0);
        std::printf("%d/s, page %s, %s: %.2f%% of a core, reader %.2f%%, %llu of %llu dispatched\n",
                    r.rate, oneRow[1] ? "shown" : "hidden", reader ? "with the reader" : "without",
                    r.cpuPercent, r.readerPercent, (unsigned long long)r.dispatched,
                    (unsigned long long)r.offered);
        return 0;
    }
    const double acceptDecodeUs = AcceptDecodeMicroseconds(2000);
    SimUseDemo();

    // Connected with the controller silent, the monitor page shown and
    // hidden (BASIC_PAGE on view).
    SimSetStreamRate(0);
    double silentCpuPerSecond[2] = {};
    double silentReaderPerSecond[2] = {};
    double silentTicksPerSecond[2] = {};
    for (int hidden = 0; hidden < 2; hidden++) {
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, hidden ? BASIC_PAGE_INDEX : MONITOR_PAGE_INDEX);
        BenchSetConnected(true);
        UiTestRunFor(300);
        const Span silent = Measure(seconds);
        silentCpuPerSecond[hidden] = silent.cpu / silent.wall;
        silentReaderPerSecond[hidden] = silent.readerCpu / silent.wall;
        silentTicksPerSecond[hidden] = double(silent.ticks) / silent.wall;
        BenchSetConnected(false);
    }

    std::vector<Row> rows;
    std::vector<int> rowHidden;
    for (int hidden = 0; hidden < 2; hidden++) {
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, hidden ? BASIC_PAGE_INDEX : MONITOR_PAGE_INDEX);
        for (int rate : rates) {
            rows.push_back(MeasureStream(rate, seconds, silentCpuPerSecond[hidden]));
            rowHidden.push_back(hidden);
        }
    }
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);

    SimSetStreamRate(SIM_MAX_STREAM_RATE);
    BenchSetConnected(true);
    UiTestRunFor(500);
    SimUnplug();
    UiTestRunFor(300);  // the next read fails and the link closes
    const bool closed = Com.connected == 0;
    const Span unplugged = Measure(seconds);
    BenchSetConnected(false);
    SimSetPresent(true);
    UiTestClearPopups();

    std::vector<HeldRow> held;
    for (int rate : {50, 1000})
        held.push_back(MeasureHeldMessage(rate, 5000));
    const double writeWaitMs[2] = {LongestWriteWaitMs(50, 200), LongestWriteWaitMs(SIM_MAX_STREAM_RATE, 200)};
    const ReconnectRow reconnect = reader ? MeasureReconnect(5) : ReconnectRow{};

    std::printf("platform %s, %s, %.1f s per row; accept+decode alone: %.2f us per frame\n",
                std::getenv("DISPLAY") != nullptr ? "X11" : "offscreen",
                reader ? "with the reader" : "without the reader", seconds, acceptDecodeUs);
    std::printf("%-22s %8s %10s %6s %8s %10s %8s %15s %13s\n", "stream", "offered", "dispatched", "lost",
                "ticks/s", "CPU %core", "reader", "RecTimer", "page update");
    for (int hidden = 0; hidden < 2; hidden++)
        std::printf("silent, page %-9s %8s %10s %6s %8.0f %9.2f%% %7.2f%%\n", hidden ? "hidden" : "shown",
                    "0", "0", "0", silentTicksPerSecond[hidden], 100 * silentCpuPerSecond[hidden],
                    100 * silentReaderPerSecond[hidden]);
    for (size_t i = 0; i < rows.size(); i++) {
        const Row &r = rows[i];
        std::printf("%4d/s, page %-9s %8llu %10llu %6llu %8.0f %9.2f%% %7.2f%% %12.2f us %10.2f us\n",
                    r.rate, rowHidden[i] ? "hidden" : "shown", (unsigned long long)r.offered,
                    (unsigned long long)r.dispatched, (unsigned long long)r.lost, r.ticksPerSecond,
                    r.cpuPercent, r.readerPercent, r.recTimerUs, r.pageUpdateUs);
    }
    std::printf("%-22s %8s %10s %6s %8s %9.2f%%   (link %s)\n", "after an unplug", "-", "-", "-", "0",
                100 * unplugged.cpu / unplugged.wall, closed ? "closed, message shown" : "STILL OPEN");
    std::printf("\n%-22s %8s %10s %6s %12s %14s %14s\n", "message open 5 s", "offered", "dispatched",
                "lost", "drained (ms)", "longest tick", "longest gap");
    for (const HeldRow &r : held)
        std::printf("%4d/s, page shown      %8llu %10llu %6llu %12.0f %11.1f ms %11.0f ms\n", r.rate,
                    (unsigned long long)r.offered, (unsigned long long)r.dispatched,
                    (unsigned long long)r.lost, r.drainMs, r.longestTickMs, r.longestGapMs);
    std::printf("writes: longest wait for the hidapi lock %.2f ms at 50/s, %.2f ms at 1000/s", writeWaitMs[0],
                writeWaitMs[1]);
    if (reader)
        std::printf(" (read time-out %d ms)", int(READER_READ_TIMEOUT_MS));
    std::printf("\n");
    if (reader)
        std::printf("reconnect, %d of %d: longest tick %.2f ms, the tick taking it over %.2f ms, "
                    "back after at most %.0f ms\n",
                    reconnect.reconnected, reconnect.cycles, reconnect.longestTickMs,
                    reconnect.openingTickMs, reconnect.foundMs);
    return 0;
}
