// Cost of the live link as shipped: the simulated controller streams
// real-time frames at 50, 250 and 1000 a second into the program, whose own
// event loop and timers (RECEIVE_TIMER, SEND_TIMER, the display refresh) run
// as in the program, with MONITOR_PAGE on view.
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
// and the CPU per second while connected with the controller silent, and
// after the controller was unplugged mid-stream.  Run it on a display
// (xvfb-run -a) or offscreen (QT_QPA_PLATFORM=offscreen, the default when no
// DISPLAY is set).  The resource files are looked for in the build folder
// above the bench unless ROTORDESK_UI_DIR says otherwise.
#include "app/callbacks.h"
#include "app/shell.h"
#include "link/connect.h"
#include "link/frame.h"
#include "link/receive.h"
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
#include <filesystem>
#include <sys/resource.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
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

void SetConnected(bool on)
{
    int now = 0;
    GetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, &now);
    if ((now == 1) != on)
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
}

// What the simulated controller costs per frame when a reader takes every
// frame as it comes: its share of every RecTimer tick.
double SimMicrosecondsPerFrame(double seconds)
{
    SimSetStreamRate(SIM_MAX_STREAM_RATE);
    hid_device *dev = hid_open(SIM_VENDOR_ID, SIM_PRODUCT_ID, nullptr);
    if (dev == nullptr)
        return 0;
    uint8_t buffer[65];
    hid_read_timeout(dev, buffer, sizeof buffer, 100);
    const double cpuStart = ThreadCpuSeconds();
    const double end = WallSeconds() + seconds;
    long frames = 0;
    while (WallSeconds() < end)
        if (hid_read_timeout(dev, buffer, sizeof buffer, 100) > 0)
            frames++;
    const double cpu = ThreadCpuSeconds() - cpuStart;
    hid_close(dev);
    hid_exit();
    return frames > 0 ? cpu * 1e6 / double(frames) : 0;
}

struct Row {
    int rate;
    uint64_t offered, dispatched, lost;
    double ticksPerSecond;     // of RECEIVE_TIMER
    double cpuPercent;         // of one core, whole process
    double acceptDecodeUs;     // per dispatched frame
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

Row MeasureStream(int rate, double seconds, double silentCpuPerSecond, double simUs)
{
    SimSetStreamRate(rate);
    SetConnected(true);
    UiTestRunFor(500);  // the page settles, the stream is steady
    const Span s = Measure(seconds);
    SetConnected(false);
    Row row{rate, s.stream.framesSent, s.accepted, s.stream.framesLost, double(s.ticks) / s.wall,
            100 * s.cpu / s.wall, 0, 0};
    if (s.accepted > 0) {
        const double frames = double(s.accepted);
        row.acceptDecodeUs = s.recCpu * 1e6 / frames - simUs;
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
    if (std::getenv("ROTORDESK_UI_DIR") == nullptr) {
        const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
        setenv("ROTORDESK_UI_DIR", self.parent_path().parent_path().c_str(), 1);
    }

    // The program's callback table with RecTimer timed.
    std::vector<CallbackEntry> table(CallbackTable, CallbackTable + CallbackTableSize);
    for (CallbackEntry &entry : table)
        if (std::strcmp(entry.name, "RecTimer") == 0)
            entry.function = TimedRecTimer;
    SetCallbackTable(table.data(), int(table.size()));
    if (InitCVIRTE(nullptr, argv, nullptr) == 0)
        return 1;
    UiTestEnable(1);  // pop-ups are recorded, nobody has to dismiss them
    LanguageSetting = LANGUAGE_ENGLISH;
    if (LoadPanelSet() < 0)
        return 1;
    DisplayPanel(MAIN_PANEL);
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);
    UiTestRunFor(300);

    SimUseDemo();
    const double simUs = SimMicrosecondsPerFrame(2.0);

    SimSetStreamRate(0);
    SetConnected(true);
    UiTestRunFor(300);
    const Span silent = Measure(seconds);
    const double silentCpuPerSecond = silent.cpu / silent.wall;
    SetConnected(false);

    std::vector<Row> rows;
    for (int rate : rates)
        rows.push_back(MeasureStream(rate, seconds, silentCpuPerSecond, simUs));

    SimSetStreamRate(SIM_MAX_STREAM_RATE);
    SetConnected(true);
    UiTestRunFor(500);
    SimUnplug();
    UiTestRunFor(300);  // the next read fails and the link closes
    const bool closed = Com.connected == 0;
    const Span unplugged = Measure(seconds);

    std::printf("platform %s, %.1f s per row; simulated controller %.2f us per frame (not counted below)\n",
                std::getenv("DISPLAY") != nullptr ? "X11" : "offscreen", seconds, simUs);
    std::printf("%-22s %8s %10s %6s %8s %10s %15s %13s\n", "stream", "offered", "dispatched", "lost",
                "ticks/s", "CPU %core", "accept+decode", "page update");
    for (const Row &r : rows)
        std::printf("%4d frames/s          %8llu %10llu %6llu %8.0f %9.2f%% %12.2f us %10.2f us\n",
                    r.rate, (unsigned long long)r.offered, (unsigned long long)r.dispatched,
                    (unsigned long long)r.lost, r.ticksPerSecond, r.cpuPercent, r.acceptDecodeUs,
                    r.pageUpdateUs);
    std::printf("%-22s %8s %10s %6s %8.0f %9.2f%%\n", "connected, silent", "0", "0", "0",
                double(silent.ticks) / silent.wall, 100 * silentCpuPerSecond);
    std::printf("%-22s %8s %10s %6s %8s %9.2f%%   (link %s)\n", "after an unplug", "-", "-", "-", "0",
                100 * unplugged.cpu / unplugged.wall, closed ? "closed, message shown" : "STILL OPEN");
    return 0;
}
