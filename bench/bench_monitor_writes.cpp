// Cost of filling the monitor page: 45 controls written per real-time
// frame (9 readouts, 4 sticks, 4 further values, 18 bar lamps, 10 flags).
//   bench_monitor_writes [FRAMES]
// Prints the setters' cost per frame with changing and with unchanged
// values, and the whole cost per frame when the event loop runs between
// frames (as timer ticks do), screen updates included.
#include "app/callbacks.h"
#include "app/shell.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <chrono>
#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>

namespace {

void WriteFrame(int page, int k)
{
    for (int i = 0; i < 9; ++i)
        SetCtrlVal(page, MONITOR_READOUT_1 + i, (k % 500 + i) / 10.0);
    for (int i = 0; i < 4; ++i) {
        SetCtrlVal(page, MONITOR_STICK_1 + i, (k + i) % 200 - 100);
        SetCtrlVal(page, MONITOR_DOUBLED_1 + i, 2 * ((k + i) % 256 - 128));
    }
    for (int i = 0; i < 18; ++i)
        SetCtrlVal(page, MONITOR_BAR_1 + i, (k / 7) % 19 > i ? 1 : 0);
    const int flags[] = {MONITOR_FLAG_0, MONITOR_FLAG_1, MONITOR_FLAG_2, MONITOR_FLAG_3,
                         MONITOR_FLAG_4, MONITOR_FLAG_5, MONITOR_FLAG_6, MONITOR_FLAG_8,
                         MONITOR_FLAG_9, MONITOR_FLAG_11};
    for (int i = 0; i < 10; ++i)
        SetCtrlVal(page, flags[i], (k >> (i % 4)) & 1);
}

double MicrosecondsPerFrame(int frames, bool changing)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    for (int k = 0; k < frames; ++k)
        WriteFrame(MONITOR_PAGE, changing ? k : 0);
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / frames;
}

double CpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A frame about every millisecond for `seconds`, the event loop running between
// frames as it does between timer ticks; returns CPU microseconds a frame.
double PacedMicrosecondsPerFrame(double seconds)
{
    using Clock = std::chrono::steady_clock;
    const double cpuStart = CpuSeconds();
    const auto start = Clock::now();
    int frames = 0;
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
        WriteFrame(MONITOR_PAGE, frames++);
        UiTestRunFor(1);
    }
    return (CpuSeconds() - cpuStart) * 1e6 / frames;
}

}  // namespace

int main(int argc, char *argv[])
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 20000;
    if (std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SetCallbackTable(CallbackTable, CallbackTableSize);
    if (InitCVIRTE(nullptr, argv, nullptr) == 0)
        return 1;
    LanguageSetting = LANGUAGE_ENGLISH;
    if (LoadPanelSet() < 0)
        return 1;
    DisplayPanel(MAIN_PANEL);
    UiTestRunUntil([] { return false; }, 200);
    std::printf("setters, changing values:   %.2f us per frame\n", MicrosecondsPerFrame(frames, true));
    UiTestFlush();
    WriteFrame(MONITOR_PAGE, 0);
    UiTestFlush();
    std::printf("setters, unchanged values:  %.2f us per frame\n", MicrosecondsPerFrame(frames, false));
    std::printf("1000 frames a second, screen updates included: %.1f us CPU per frame\n",
                PacedMicrosecondsPerFrame(2.0));
    return 0;
}
