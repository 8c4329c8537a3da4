// How quickly the window answers the operator while the live link runs:
// the program's own event loop and timers as shipped, against the simulated
// controller streaming at 0 (silent), 50 and 1000 frames a second.
//   bench_latency [CLICKS [EVENTS]]
// Needs an X display (xvfb-run -a ./bench_latency).  Per stream rate:
//   click -> repaint  a second thread with an X connection of its own
//                     presses mouse button 1 (XTest, real X input through
//                     the server) on the tab of CONFIG_TABS that is not
//                     shown; timed from just before the press is sent to
//                     the first paint of the page it brings up.  CLICKS per
//                     row (40 by default), 60 to 140 ms apart.
//   posted event      the same thread posts a call to the UI thread; timed
//                     from posting to the call running.  EVENTS per row
//                     (300 by default), 3 to 8 ms apart.
// Prints median, 95th percentile and maximum in milliseconds, and the
// frames lost during the row: at the host's input buffer (63 reports) and
// in the reader's buffer.  The device is read as the programs read it, by
// the link's reader (LinkUseReader).
#include "app/callbacks.h"
#include "app/shell.h"
#include "bench/support.h"
#include "link/reader.h"
#include "link/receive.h"
#include "sim/sim.h"
#include "ui/panels.h"
#include "ui/seam_hooks.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <QApplication>
#include <QEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// Shared between the input thread and the UI thread.
std::atomic<QWidget *> awaitedPage{nullptr};  // the page a click brings up
std::atomic<int64_t> paintedNs{0};            // its first paint after the click
std::atomic<int64_t> calledNs{0};             // a posted call ran

// Notes the first paint of the awaited page or of anything on it.
class PaintWatch : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && paintedNs.load() == 0) {
            QWidget *page = awaitedPage.load();
            if (page != nullptr && watched->isWidgetType()) {
                QWidget *w = static_cast<QWidget *>(watched);
                if (w == page || page->isAncestorOf(w))
                    paintedNs.store(NowNs());
            }
        }
        return false;
    }
};

struct Stats {
    double median, p95, max;
    size_t count;
};

Stats Summarise(const std::vector<double> &ms)
{
    return {BenchPercentile(ms, 0.5), BenchPercentile(ms, 0.95), BenchPercentile(ms, 1.0), ms.size()};
}

struct Target {
    int x, y;       // the tab's middle, root-window coordinates
    QWidget *page;  // the page it shows
};

// The input thread: clicks, then posted calls.  Touches no widget.
void DriveInput(Display *display, const Target targets[2], int clicks, int events,
                std::vector<double> *clickMs, std::vector<double> *eventMs)
{
    std::mt19937 random(20261218);
    for (int i = 0; i < clicks; i++) {
        const Target &t = targets[i % 2];
        XTestFakeMotionEvent(display, -1, t.x, t.y, 0);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + random() % 40));
        paintedNs.store(0);
        awaitedPage.store(t.page);
        const int64_t start = NowNs();
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        XFlush(display);
        const int64_t deadline = start + 1'000'000'000;
        while (paintedNs.load() == 0 && NowNs() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        const int64_t painted = paintedNs.load();
        awaitedPage.store(nullptr);
        if (painted != 0)
            clickMs->push_back(double(painted - start) / 1e6);
        std::this_thread::sleep_for(std::chrono::milliseconds(30 + random() % 40));
    }
    for (int i = 0; i < events; i++) {
        calledNs.store(0);
        const int64_t start = NowNs();
        QMetaObject::invokeMethod(qApp, [] { calledNs.store(NowNs()); }, Qt::QueuedConnection);
        const int64_t deadline = start + 1'000'000'000;
        while (calledNs.load() == 0 && NowNs() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        if (calledNs.load() != 0)
            eventMs->push_back(double(calledNs.load() - start) / 1e6);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + random() % 6));
    }
}

}  // namespace

int main(int argc, char *argv[])
{
    const int clicks = argc > 1 ? std::atoi(argv[1]) : 40;
    const int events = argc > 2 ? std::atoi(argv[2]) : 300;
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "bench_latency needs an X display: xvfb-run -a %s\n", argv[0]);
        return 2;
    }
    SetCallbackTable(CallbackTable, CallbackTableSize);
    LinkUseReader(1);
    if (!BenchShowMainWindow(argv))
        return 1;

    QTabWidget *tabs = qobject_cast<QTabWidget *>(UiWidgetOf(MAIN_PANEL, CONFIG_TABS));
    if (tabs == nullptr)
        return 1;
    Target targets[2];
    const int pages[2] = {BASIC_PAGE_INDEX, MONITOR_PAGE_INDEX};
    for (int i = 0; i < 2; i++) {
        const QPoint middle = tabs->tabBar()->mapToGlobal(tabs->tabBar()->tabRect(pages[i]).center());
        targets[i] = {middle.x(), middle.y(), tabs->widget(pages[i])};
    }
    PaintWatch watch;
    qApp->installEventFilter(&watch);

    Display *display = XOpenDisplay(nullptr);
    int eventBase, errorBase, major, minor;
    if (display == nullptr || !XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        std::fprintf(stderr, "no XTest on this display\n");
        return 1;
    }

    SimUseDemo();
    std::printf("%d clicks and %d posted events per row; milliseconds\n", clicks, events);
    std::printf("%-14s %-16s %6s %8s %8s %8s\n", "stream", "measure", "n", "median", "p95", "max");
    for (int rate : {0, 50, 1000}) {
        SimSetStreamRate(rate);
        BenchSetConnected(true);
        UiTestRunFor(500);
        const uint64_t lostBefore = SimStreamCount().framesLost;
        std::vector<double> clickMs, eventMs;
        std::atomic<bool> done{false};
        std::thread input([&] {
            DriveInput(display, targets, clicks, events, &clickMs, &eventMs);
            done.store(true);
        });
        UiTestRunUntil([&] { return done.load(); }, 600000);
        input.join();
        const uint64_t lost = SimStreamCount().framesLost - lostBefore + ReaderDropped();
        BenchSetConnected(false);
        char label[32];
        std::snprintf(label, sizeof label, rate == 0 ? "silent" : "%d frames/s", rate);
        const Stats c = Summarise(clickMs), e = Summarise(eventMs);
        std::printf("%-14s %-16s %6zu %8.2f %8.2f %8.2f\n", label, "click -> repaint", c.count, c.median,
                    c.p95, c.max);
        std::printf("%-14s %-16s %6zu %8.2f %8.2f %8.2f   (frames lost in the row: %llu)\n", label,
                    "posted event", e.count, e.median, e.p95, e.max, (unsigned long long)lost);
    }
    qApp->removeEventFilter(&watch);
    XCloseDisplay(display);
    return 0;
}
