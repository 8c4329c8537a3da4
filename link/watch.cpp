// The thread that looks for a lost controller; see watch.h.
#include "link/watch.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <system_error>
#include <thread>

#include "link/device.h"

namespace {

struct WatchRecord {
    std::thread thread;                      // the watch, while running
    std::mutex mutex;                        // guards stop, for the wait
    std::condition_variable stopped;         // stop was set
    bool stop = false;                       // the window's thread asks it to end
    std::atomic<hid_device *> found{nullptr};  // opened, not yet taken
    bool running = false;                    // window's thread only
};

// Never destroyed, as the reader's record (reader.cpp).
WatchRecord &Watch()
{
    static WatchRecord *watch = new WatchRecord;
    return *watch;
}

void LookUntilFound(WatchRecord *w)
{
#ifdef __linux__
    pthread_setname_np(pthread_self(), "rotordesk-watch");  // as ps -L and debuggers show it
#endif
    char lastFailure[DEVICE_REASON_SIZE] = "";
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(w->mutex);
            if (w->stopped.wait_for(lock, std::chrono::milliseconds(WATCH_PERIOD_MS),
                                    [w] { return w->stop; }))
                return;
        }
        char path[DEVICE_REASON_SIZE];
        if (!DeviceListed(path))
            continue;
        char reason[DEVICE_REASON_SIZE];
        hid_device *device = DeviceOpenPath(path, reason);
        if (device == nullptr) {
            // Listed but not to be opened: said once, not every second.
            if (std::strcmp(reason, lastFailure) != 0) {
                PrintDeviceFailure("hid_open_path", reason);
                std::memcpy(lastFailure, reason, sizeof lastFailure);
            }
            continue;
        }
        w->found.store(device, std::memory_order_release);
        return;
    }
}

}  // namespace

int StartControllerWatch(void)
{
    WatchRecord &w = Watch();
    if (w.running)
        return 0;
    w.stop = false;
    w.found.store(nullptr);
    try {
        w.thread = std::thread(LookUntilFound, &w);
    } catch (const std::system_error &) {
        return 0;
    }
    w.running = true;
    return 1;
}

void StopControllerWatch(bool closeFound)
{
    WatchRecord &w = Watch();
    if (!w.running)
        return;
    {
        std::lock_guard<std::mutex> lock(w.mutex);
        w.stop = true;
    }
    w.stopped.notify_all();
    w.thread.join();
    w.running = false;
    hid_device *untaken = w.found.exchange(nullptr);
    if (untaken != nullptr && closeFound)
        DeviceClose(untaken);
}

int ControllerWatchRunning(void)
{
    return Watch().running ? 1 : 0;
}

hid_device *TakeFoundController(void)
{
    WatchRecord &w = Watch();
    if (!w.running)
        return nullptr;
    return w.found.exchange(nullptr, std::memory_order_acq_rel);
}
