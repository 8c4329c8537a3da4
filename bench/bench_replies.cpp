// Whether the controller's answers get through while it streams: the
// program's own event loop and timers as shipped, against the simulated
// controller streaming real-time frames at 50, 800 and 1000 a second.
//   bench_replies [REQUESTS]
// Per rate and page, REQUESTS configuration reads (READ_BUTTON, answered by
// "Read Successful！") and as many writes (WRITE_BUTTON, answered by the
// acknowledgement's "Write Successful！"), one after the other, each waited
// for up to 1 s.  On BASIC_PAGE they are sent at once; on MONITOR_PAGE they
// wait in the pending slot for the next SEND_TIMER tick (every 100 ms).
// Prints how many were answered and the time from the press to the message
// (median, 95th percentile, maximum, milliseconds), and the real-time
// frames lost meanwhile (at the host's input buffer and in the reader's).
// The device is read as the programs read it, by the link's reader.  Runs
// offscreen when no display is set.
#include "app/callbacks.h"
#include "app/shell.h"
#include "bench/support.h"
#include "link/reader.h"
#include "sim/sim.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Result {
    int answered = 0;
    std::vector<double> ms;
};

// Presses `button` and runs the event loop until the message `text` was
// shown or a second passed.
void Ask(int button, const char *text, Result *result)
{
    UiTestClearPopups();
    const Clock::time_point start = Clock::now();
    UiTestClick(MAIN_PANEL, button);
    const bool answered = UiTestRunUntil(
        [text] {
            for (const UiTestPopup &popup : UiTestPopups())
                if (popup.text == text)
                    return true;
            return false;
        },
        1000);
    if (answered) {
        result->answered++;
        result->ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    UiTestRunFor(20);
}

}  // namespace

int main(int argc, char *argv[])
{
    const int requests = argc > 1 ? std::atoi(argv[1]) : 30;
    if (std::getenv("DISPLAY") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SetCallbackTable(CallbackTable, CallbackTableSize);
    LinkUseReader(1);
    if (!BenchShowMainWindow(argv))  // pop-ups are recorded and return at once
        return 1;
    SimUseDemo();

    std::printf("%d reads and %d writes per row; answer times in ms\n", requests, requests);
    std::printf("%-12s %-8s %-6s %9s %8s %8s %8s %8s\n", "stream", "page", "kind", "answered", "median",
                "p95", "max", "lost");
    for (int rate : {50, 800, 1000}) {
        for (int page : {BASIC_PAGE_INDEX, MONITOR_PAGE_INDEX}) {
            UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, page);
            SimSetStreamRate(rate);
            BenchSetConnected(true);
            UiTestRunFor(300);
            const uint64_t lostBefore = SimStreamCount().framesLost;
            Result reads, writes;
            for (int i = 0; i < requests; i++) {
                Ask(READ_BUTTON, "Read Successful！", &reads);
                Ask(WRITE_BUTTON, "Write Successful！", &writes);
            }
            const uint64_t lost = SimStreamCount().framesLost - lostBefore + ReaderDropped();
            BenchSetConnected(false);
            const char *pageName = page == BASIC_PAGE_INDEX ? "basic" : "monitor";
            for (const auto &[kind, r] : {std::pair{"read", &reads}, std::pair{"write", &writes}})
                std::printf("%4d/s       %-8s %-6s %5d/%-3d %8.1f %8.1f %8.1f %8llu\n", rate, pageName, kind,
                            r->answered, requests, BenchPercentile(r->ms, 0.5),
                            BenchPercentile(r->ms, 0.95), BenchPercentile(r->ms, 1.0),
                            (unsigned long long)lost);
        }
    }
    return 0;
}
