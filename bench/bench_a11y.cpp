// How quickly the program answers assistive technology while the live link
// runs: the program's own event loop and timers as shipped, with Qt's
// accessibility bridge on, against the simulated controller connected and
// silent, streaming 50 and 1000 frames a second, and disconnected.
//   bench/bench_a11y.sh build/bench/bench_a11y [REQUESTS]
// (the script gives it a session bus, the accessibility bus and a screen).
// Per row bench_a11y_client.py, a separate process on the accessibility
// bus as a screen reader is, asks REQUESTS times (200 by default) for the
// main window's accessible name and states, one request after the other,
// and reports each request's time; printed as median, 95th percentile and
// maximum in milliseconds.
#include "app/callbacks.h"
#include "app/shell.h"
#include "bench/support.h"
#include "sim/sim.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef BENCH_SOURCE_DIR
#define BENCH_SOURCE_DIR "bench"
#endif

namespace {

// Runs the client while the program's event loop runs; its output lines.
bool RunClient(const char *appName, int requests, std::vector<double> *ms)
{
    int ends[2];
    if (pipe(ends) != 0)
        return false;
    const std::string client = std::string(BENCH_SOURCE_DIR) + "/bench_a11y_client.py";
    const std::string count = std::to_string(requests);
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], 1);
        close(ends[0]);
        close(ends[1]);
        execl("/usr/bin/python3", "python3", client.c_str(), appName, count.c_str(), nullptr);
        _exit(127);
    }
    close(ends[1]);
    int status = 0;
    bool exited = false;
    std::string output;
    UiTestRunUntil(
        [&] {
            char buffer[4096];
            fd_set readable;
            FD_ZERO(&readable);
            FD_SET(ends[0], &readable);
            timeval none{};
            if (select(ends[0] + 1, &readable, nullptr, nullptr, &none) > 0) {
                const ssize_t n = read(ends[0], buffer, sizeof buffer);
                if (n > 0)
                    output.append(buffer, size_t(n));
            }
            exited = waitpid(child, &status, WNOHANG) == child;
            return exited;
        },
        600000);
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, size_t(n));
    close(ends[0]);
    if (!exited)
        waitpid(child, &status, 0);
    size_t start = 0;
    for (size_t end; (end = output.find('\n', start)) != std::string::npos; start = end + 1)
        ms->push_back(std::atof(output.c_str() + start));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char *argv[])
{
    const int requests = argc > 1 ? std::atoi(argv[1]) : 200;
    if (std::getenv("DISPLAY") == nullptr || std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr) {
        std::fprintf(stderr, "bench_a11y needs a display and a session bus: run bench_a11y.sh\n");
        return 2;
    }
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
    SetCallbackTable(CallbackTable, CallbackTableSize);
    if (!BenchShowMainWindow(argv))
        return 1;
    SimUseDemo();

    const char *appName = "bench_a11y";
    std::printf("%d requests (accessible name and states of the main window) per row; ms\n", requests);
    std::printf("%-24s %6s %8s %8s %8s\n", "link", "n", "median", "p95", "max");
    struct Row {
        const char *name;
        int rate;  // -1: disconnected
    };
    for (const Row &row : {Row{"disconnected", -1}, Row{"connected, silent", 0}, Row{"50 frames/s", 50},
                           Row{"1000 frames/s", 1000}}) {
        if (row.rate >= 0) {
            SimSetStreamRate(row.rate);
            BenchSetConnected(true);
        }
        UiTestRunFor(300);
        std::vector<double> ms;
        const bool ok = RunClient(appName, requests, &ms);
        BenchSetConnected(false);
        if (!ok || ms.empty()) {
            std::printf("%-24s the client found no program on the accessibility bus\n", row.name);
            continue;
        }
        std::printf("%-24s %6zu %8.2f %8.2f %8.2f\n", row.name, ms.size(), BenchPercentile(ms, 0.5),
                    BenchPercentile(ms, 0.95), BenchPercentile(ms, 1.0));
    }
    return 0;
}
