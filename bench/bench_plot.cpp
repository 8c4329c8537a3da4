// Cost of the strip chart and the recording on top of the live link: the
// simulated controller streams 1000 real-time frames a second into the
// program, whose own event loop and timers run as in the program, with
// MONITOR_PAGE on view, three series plotted and the recording on.
//   bench_plot [SECONDS [PICTURES_DIR]]
// SECONDS (60 by default) is the length of the recorded run.  Prints, for
// the link alone (no series, no recording) and for the chart with the
// recording: the frames offered, dispatched and lost, the CPU time of the
// whole process as a share of one core, the chart's redraws (ticks of
// MONITOR_PLOT_TIMER) per second, the time per redraw (DrawPlot: decimating
// and handing the points to the chart; the longest also in the thread's
// CPU time, which a loaded machine's preemption does not stretch) and per
// paint of the chart, mean and longest of each row's own, the points per
// trace, and the resident memory every 10 s of the recorded run with the
// file's size.  The recordings go to a folder of the run's own in the
// temporary directory, so that runs at once do not meet.
// With PICTURES_DIR it also saves the monitor page with the chart in both
// languages (monitor-en.png, monitor-zh.png) as the README shows it.  Run
// it on a display (xvfb-run -a) or offscreen (the default without DISPLAY).
#include "app/callbacks.h"
#include "bench/measure.h"
#include "app/panelset.h"
#include "link/state.h"
#include "link/connect.h"
#include "link/receive.h"
#include "monitor/plot.h"
#include "monitor/recording.h"
#include "sim/sim.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long ResidentKiB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// PlotTimer as the form calls it, with the wall time of its DrawPlot part
// added up: the timer's tick minus the recording's share is measured by
// timing DrawPlot through the tick itself.
double drawTotalMs, drawLongestMs, drawLongestCpuMs;
uint64_t drawCount;

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

int TimedPlotTimer(int panel, int control, int event, void *data, int d1, int d2)
{
    const auto start = Clock::now();
    const double cpuStart = ThreadCpuMs();
    const int result = PlotTimer(panel, control, event, data, d1, d2);
    const double cpuMs = ThreadCpuMs() - cpuStart;
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    drawTotalMs += ms;
    drawLongestMs = std::max(drawLongestMs, ms);
    drawLongestCpuMs = std::max(drawLongestCpuMs, cpuMs);
    drawCount++;
    return result;
}

struct Row {
    const char *name;
    uint64_t offered, dispatched, lost;
    double cpuPercent, redrawsPerSecond, tickMeanMs, tickLongestMs, tickLongestCpuMs, paintMeanMs,
        paintLongestMs, paintLongestCpuMs;
    size_t points;
};

Row Measure(const char *name, double seconds, std::vector<long> *memory)
{
    SimSetStreamRate(SIM_MAX_STREAM_RATE);
    SetConnected(true);
    UiTestRunFor(1000);  // the stream is steady, the chart drawn
    drawTotalMs = drawLongestMs = drawLongestCpuMs = 0;
    drawCount = 0;
    UiTestChartResetPaintTimes(MONITOR_PAGE, MONITOR_PLOT);  // this row's own longest
    const UiTestChartPaints paints0 = UiTestChartPaintTimes(MONITOR_PAGE, MONITOR_PLOT);
    const SimStreamCounters stream0 = SimStreamCount();
    const uint32_t accepted0 = LinkStats.acceptedTotal;
    const double wall0 = WallSeconds(), cpu0 = ProcessCpuSeconds();
    for (double done = 0; done < seconds; done += 10) {
        UiTestRunFor(int(std::min(10.0, seconds - done) * 1000));
        if (memory != nullptr)
            memory->push_back(ResidentKiB());
    }
    const double wall = WallSeconds() - wall0, cpu = ProcessCpuSeconds() - cpu0;
    const SimStreamCounters stream = SimStreamCount();
    const UiTestChartPaints paints = UiTestChartPaintTimes(MONITOR_PAGE, MONITOR_PLOT);
    Row row{name,
            stream.framesSent - stream0.framesSent,
            LinkStats.acceptedTotal - accepted0,
            stream.framesLost - stream0.framesLost,
            100 * cpu / wall,
            double(drawCount) / wall,
            drawCount ? drawTotalMs / double(drawCount) : 0,
            drawLongestMs,
            drawLongestCpuMs,
            0,
            paints.longestMs,
            paints.longestCpuMs,
            UiTestChartTraceOf(MONITOR_PAGE, MONITOR_PLOT, 0).points.size()};
    const int n = paints.paints - paints0.paints;
    row.paintMeanMs = n > 0 ? (paints.totalMs - paints0.totalMs) / n : 0;
    return row;
}

// Chooses the series boxes as the pilot would: the first `count` checked.
void ChooseSeries(int count)
{
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++) {
        int on = 0;
        GetCtrlVal(MONITOR_PAGE, MONITOR_SERIES[k].box, &on);
        if ((on == 1) != (k < count))
            UiTestClick(MONITOR_PAGE, MONITOR_SERIES[k].box);
    }
}

bool RecordTo(const std::string &path)
{
    UiTestAnswerNextFileDialog(path);
    UiTestClick(MONITOR_PAGE, MONITOR_RECORD_SWITCH);
    return Recording.file >= 0;
}

void StopRecordingSwitch()
{
    int on = 0;
    GetCtrlVal(MONITOR_PAGE, MONITOR_RECORD_SWITCH, &on);
    if (on == 1)
        UiTestClick(MONITOR_PAGE, MONITOR_RECORD_SWITCH);
}

enum { PICTURE_WIDTH = 1210, PICTURE_HEIGHT = 890 };

// A folder of this run's own in the temporary directory, for its
// recordings; empty if none can be made.
std::string ScratchFolder()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rotordesk-bench-plot-XXXXXX").string();
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void TakePictures(const std::string &dir, const std::string &scratch)
{
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        SimUseDemo();
        LanguageSetting = language;
        if (LoadPanelSet() < 0)
            return;
        ShowPlotSettings();
        DisplayPanel(MAIN_PANEL);
        // The whole page without scrolling, whatever the screen.
        UiTestResizeWindow(MAIN_PANEL, PICTURE_WIDTH, PICTURE_HEIGHT);
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);
        SetConnected(true);
        UiTestRunFor(1000);
        RecordTo(scratch);
        UiTestRunFor(11000);
        UiTestFlush();
        const std::string path =
            dir + (language == LANGUAGE_ENGLISH ? "/monitor-en.png" : "/monitor-zh.png");
        std::printf("%s %s\n", UiTestGrab(MAIN_PANEL, path) ? "saved" : "FAILED", path.c_str());
        StopRecordingSwitch();
        SetConnected(false);
        HidePanel(MAIN_PANEL);
    }
}

}  // namespace

int main(int argc, char *argv[])
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    if (std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::vector<CallbackEntry> table(CallbackTable, CallbackTable + CallbackTableSize);
    for (CallbackEntry &entry : table)
        if (std::strcmp(entry.name, "PlotTimer") == 0)
            entry.function = TimedPlotTimer;
    SetCallbackTable(table.data(), int(table.size()));
    if (InitCVIRTE(nullptr, argv, nullptr) == 0)
        return 1;
    UiTestEnable(1);  // pop-ups are recorded, file dialogs answered
    const std::string folder = ScratchFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "cannot make a folder in %s\n",
                     std::filesystem::temp_directory_path().c_str());
        return 1;
    }
    if (argc > 2) {
        TakePictures(argv[2], folder + "/picture.csv");
        std::filesystem::remove_all(folder);
        return 0;
    }
    LanguageSetting = LANGUAGE_ENGLISH;
    if (LoadPanelSet() < 0)
        return 1;
    DisplayPanel(MAIN_PANEL);
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);
    SimUseDemo();

    ChooseSeries(0);
    const Row alone = Measure("link alone", 10, nullptr);
    SetConnected(false);

    ChooseSeries(3);
    const Row chartOnly = Measure("3 series", 10, nullptr);
    SetConnected(false);
    ChooseSeries(0);
    const std::string scratch = folder + "/alone.csv";
    SetConnected(true);
    RecordTo(scratch);
    const Row recordOnly = Measure("recording", 10, nullptr);
    StopRecordingSwitch();
    SetConnected(false);
    std::filesystem::remove(scratch);

    ChooseSeries(3);
    const std::string file = folder + "/charted.csv";
    SetConnected(true);
    if (!RecordTo(file)) {
        std::fprintf(stderr, "cannot record into %s\n", file.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }
    std::vector<long> memory = {ResidentKiB()};
    const Row charted = Measure("3 series + recording", seconds, &memory);
    const uint64_t recordedFrames = Recording.frames;
    StopRecordingSwitch();
    SetConnected(false);
    const auto bytes = std::filesystem::file_size(file);
    std::filesystem::remove_all(folder);

    std::printf("platform %s, 1000 frames/s offered; %.0f s recorded\n",
                std::getenv("DISPLAY") != nullptr ? "X11" : "offscreen", seconds);
    std::printf("%-22s %8s %10s %6s %9s %9s %18s %8s %18s %8s %7s\n", "run", "offered",
                "dispatched", "lost", "CPU %core", "redraw/s", "tick mean/max ms", "max CPU",
                "paint mean/max ms", "max CPU", "points");
    for (const Row &r : {alone, chartOnly, recordOnly, charted})
        std::printf(
            "%-22s %8llu %10llu %6llu %8.2f%% %9.1f %8.3f / %7.3f %8.3f %8.3f / %7.3f %8.3f %7zu\n",
            r.name, (unsigned long long)r.offered, (unsigned long long)r.dispatched,
            (unsigned long long)r.lost, r.cpuPercent, r.redrawsPerSecond, r.tickMeanMs,
            r.tickLongestMs, r.tickLongestCpuMs, r.paintMeanMs, r.paintLongestMs,
            r.paintLongestCpuMs, r.points);
    std::printf("3 series + recording against the link alone: %.2f times its CPU\n",
                alone.cpuPercent > 0 ? charted.cpuPercent / alone.cpuPercent : 0.0);
    std::printf("recording: %llu frames, %llu bytes\nresident memory (KiB), every 10 s:",
                (unsigned long long)recordedFrames, (unsigned long long)bytes);
    for (long kib : memory)
        std::printf(" %ld", kib);
    std::printf("\n");
    return 0;
}
