// Cost of the live link as shipped: the simulated controller streams
// real-time frames at 50, 250 and 1000 a second into the program, whose own
// event loop and timers (RECEIVE_TIMER, SEND_TIMER, the display refresh) run
// as in the program, with MONITOR_PAGE on view (its live chart drawing
// its first three readouts, as it starts) and hidden.
//   bench_link [SECONDS [RATE ...]]
// SECONDS are measured per row, 4 by default; further RATEs (frames a
// second) are measured after the three.  Per rate it prints the frames the
// controller offered, the frames the receive loop dispatched, the frames
// lost to the full input buffer, the ticks of RECEIVE_TIMER per second, the
// CPU time of the whole process per second of stream, and the CPU time per
// dispatched frame split into
//   accept+decode  CPU inside RecTimer (read, AcceptFrame, the decoder and
//                  its control writes, the LED), less what the simulated
//                  controller spends producing and handing out a frame
//                  (measured on its own first: a real controller costs the
//                  program nothing there)
//   page update    the rest of the process's CPU above the connected-silent
//                  baseline: repainting the changed displays and the event
//                  loop around the ticks
// and every row again with BASIC_PAGE on view (the monitor page is written
// but not painted, which shows the event loop's share), the CPU per second
// while connected with the controller silent (page shown and hidden), and
// after the controller was unplugged mid-stream.  Run it on a display
// (xvfb-run -a) or offscreen (QT_QPA_PLATFORM=offscreen, the default when no
// DISPLAY is set).
#include "app/callbacks.h"
#include "bench/measure.h"
#include "app/shell.h"
#include "bench/support.h"
#include "link/connect.h"
#include "link/frame.h"
#include "link/receive.h"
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
// added up.
double recTimerCpu;
uint64_t recTimerTicks;

int TimedRecTimer(int panel, int control, int event, void *data, int d1, int d2)
{
    const double start = ThreadCpuSeconds();
    const int result = RecTimer(panel, control, event, data, d1, d2);
    recTimerCpu += ThreadCpuSeconds() - start;
    recTimerTicks++;
    return result;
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

struct Row {
    int rate;
    uint64_t offered, dispatched, lost;
    double ticksPerSecond;     // of RECEIVE_TIMER
    double cpuPercent;         // of one core, whole process
    double recTimerUs;         // per dispatched frame
    double pageUpdateUs;       // per dispatched frame
};

struct Span {
    double wall, cpu, recCpu;
    uint64_t ticks;
    SimStreamCounters stream;
    uint32_t accepted;
};

Span Now()
{
    return {WallSeconds(), ProcessCpuSeconds(), recTimerCpu, recTimerTicks, SimStreamCount(),
            LinkStats.acceptedTotal};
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
    BenchSetConnected(false);
    Row row{rate, s.stream.framesSent, s.accepted, s.stream.framesLost, double(s.ticks) / s.wall,
            100 * s.cpu / s.wall, 0, 0};
    if (s.accepted > 0) {
        const double frames = double(s.accepted);
        row.recTimerUs = s.recCpu * 1e6 / frames;
        row.pageUpdateUs = (s.cpu - s.recCpu - silentCpuPerSecond * s.wall) * 1e6 / frames;
    }
    return row;
}

}  // namespace

int main(int argc, char *argv[])
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 4.0;
    std::vector<int> rates = {50, 250, 1000};
    for (int i = 2; i < argc; i++)
        rates.push_back(std::atoi(argv[i]));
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

    const double acceptDecodeUs = AcceptDecodeMicroseconds(2000);
    SimUseDemo();

    // Connected with the controller silent, the monitor page shown and
    // hidden (BASIC_PAGE on view).
    SimSetStreamRate(0);
    double silentCpuPerSecond[2] = {};
    double silentTicksPerSecond[2] = {};
    for (int hidden = 0; hidden < 2; hidden++) {
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, hidden ? BASIC_PAGE_INDEX : MONITOR_PAGE_INDEX);
        BenchSetConnected(true);
        UiTestRunFor(300);
        const Span silent = Measure(seconds);
        silentCpuPerSecond[hidden] = silent.cpu / silent.wall;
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

    std::printf("platform %s, %.1f s per row; accept+decode alone: %.2f us per frame\n",
                std::getenv("DISPLAY") != nullptr ? "X11" : "offscreen", seconds, acceptDecodeUs);
    std::printf("%-22s %8s %10s %6s %8s %10s %15s %13s\n", "stream", "offered", "dispatched", "lost",
                "ticks/s", "CPU %core", "RecTimer", "page update");
    for (int hidden = 0; hidden < 2; hidden++)
        std::printf("silent, page %-9s %8s %10s %6s %8.0f %9.2f%%\n", hidden ? "hidden" : "shown", "0",
                    "0", "0", silentTicksPerSecond[hidden], 100 * silentCpuPerSecond[hidden]);
    for (size_t i = 0; i < rows.size(); i++) {
        const Row &r = rows[i];
        std::printf("%4d/s, page %-9s %8llu %10llu %6llu %8.0f %9.2f%% %12.2f us %10.2f us\n",
                    r.rate, rowHidden[i] ? "hidden" : "shown", (unsigned long long)r.offered,
                    (unsigned long long)r.dispatched, (unsigned long long)r.lost, r.ticksPerSecond,
                    r.cpuPercent, r.recTimerUs, r.pageUpdateUs);
    }
    std::printf("%-22s %8s %10s %6s %8s %9.2f%%   (link %s)\n", "after an unplug", "-", "-", "-", "0",
                100 * unplugged.cpu / unplugged.wall, closed ? "closed, message shown" : "STILL OPEN");
    return 0;
}
