// The reader thread and its ring of stamped reports; see reader.h.
#include "link/reader.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <pthread.h>
#include <system_error>
#include <thread>

#include "link/device.h"
#include "link/state.h"  // PlotClock
#include "link/watch.h"

namespace {

// One report as the reader took it.
struct ReaderSlot {
    int64_t arrivalMs;                   // PlotClock() just after the read
    uint8_t length;                      // bytes of the report, 1 to 65
    uint8_t bytes[READER_REPORT_SIZE];   // the report as read
};

// The reader of the open controller.  The ring runs from tail (the oldest
// report not yet taken) to head (the next slot to fill); both only grow,
// and a slot is slots[count % READER_CAPACITY].  The reader writes head,
// the window's thread tail; each reads the other's with acquire.
struct ReaderRecord {
    std::thread thread;                   // the reader, while running
    hid_device *device = nullptr;         // what it reads
    std::unique_ptr<ReaderSlot[]> slots;  // READER_CAPACITY slots
    std::atomic<uint64_t> head{0};        // reports put
    std::atomic<uint64_t> tail{0};        // reports taken
    std::atomic<uint64_t> dropped{0};     // reports lost to a full ring
    std::atomic<bool> stop{false};        // the window's thread asks it to end
    std::atomic<bool> failed{false};      // its read failed; it has ended
    char failure[DEVICE_REASON_SIZE] = {};  // hidapi's text, set before failed
    int64_t failedMs = 0;                 // when, set before failed
    bool running = false;                 // window's thread only
    bool wanted = false;                  // LinkUseReader, window's thread only
};

// Never destroyed: a program that ends without stopping the reader must not
// destroy a running thread's object on its way out.
ReaderRecord &Reader()
{
    static ReaderRecord *reader = new ReaderRecord;
    return *reader;
}

void ReadUntilStopped(ReaderRecord *r)
{
#ifdef __linux__
    pthread_setname_np(pthread_self(), "rotordesk-read");  // as ps -L and debuggers show it
#endif
    uint8_t report[READER_REPORT_SIZE];
    char reason[DEVICE_REASON_SIZE];
    while (!r->stop.load(std::memory_order_acquire)) {
        const int n = DeviceRead(r->device, report, sizeof report, READER_READ_TIMEOUT_MS, reason, true);
        const int64_t now = PlotClock();
        if (n < 0) {
            // The device is gone: nothing more can be read.  The failure
            // comes after every report put before it.
            std::memcpy(r->failure, reason, sizeof r->failure);
            r->failedMs = now;
            r->failed.store(true, std::memory_order_release);
            return;
        }
        if (n == 0)
            continue;
        const uint64_t head = r->head.load(std::memory_order_relaxed);
        if (head - r->tail.load(std::memory_order_acquire) >= READER_CAPACITY) {
            r->dropped.fetch_add(1, std::memory_order_relaxed);  // full: never wait
            continue;
        }
        ReaderSlot &slot = r->slots[head % READER_CAPACITY];
        slot.arrivalMs = now;
        slot.length = static_cast<uint8_t>(std::min<int>(n, READER_REPORT_SIZE));
        std::memcpy(slot.bytes, report, slot.length);
        r->head.store(head + 1, std::memory_order_release);
    }
}

}  // namespace

void LinkUseReader(int on)
{
    Reader().wanted = on != 0;
}

int LinkReaderWanted(void)
{
    return Reader().wanted ? 1 : 0;
}

int StartReader(hid_device *device)
{
    ReaderRecord &r = Reader();
    if (r.running || device == nullptr)
        return 0;
    // Taken whole now and never grown: the pages are touched only as the
    // ring fills.
    r.slots.reset(new (std::nothrow) ReaderSlot[READER_CAPACITY]);
    if (!r.slots)
        return 0;
    r.device = device;
    r.head.store(0);
    r.tail.store(0);
    r.dropped.store(0);
    r.stop.store(false);
    r.failed.store(false);
    try {
        r.thread = std::thread(ReadUntilStopped, &r);
    } catch (const std::system_error &) {
        r.slots.reset();
        r.device = nullptr;
        return 0;
    }
    r.running = true;
    return 1;
}

void StopReader(void)
{
    ReaderRecord &r = Reader();
    if (!r.running)
        return;
    r.stop.store(true, std::memory_order_release);
    r.thread.join();
    r.slots.reset();
    r.device = nullptr;
    r.running = false;
}

int ReaderRunning(void)
{
    return Reader().running ? 1 : 0;
}

int ReaderTake(uint8_t *into, size_t length, int64_t *arrivalMs, char *reason)
{
    ReaderRecord &r = Reader();
    if (!r.running || into == nullptr || arrivalMs == nullptr)
        return 0;
    // The failure is read before head: once it is seen, every report put
    // before it is seen too.
    const bool failed = r.failed.load(std::memory_order_acquire);
    const uint64_t tail = r.tail.load(std::memory_order_relaxed);
    if (tail == r.head.load(std::memory_order_acquire)) {
        if (!failed)
            return 0;
        if (reason != nullptr)
            std::memcpy(reason, r.failure, sizeof r.failure);
        *arrivalMs = r.failedMs;
        return -1;
    }
    const ReaderSlot &slot = r.slots[tail % READER_CAPACITY];
    const size_t n = std::min<size_t>(slot.length, length);
    std::memcpy(into, slot.bytes, n);
    *arrivalMs = slot.arrivalMs;
    r.tail.store(tail + 1, std::memory_order_release);
    return static_cast<int>(n);
}

int ReaderBufferEmpty(void)
{
    ReaderRecord &r = Reader();
    if (!r.running)
        return 1;
    return r.tail.load(std::memory_order_relaxed) == r.head.load(std::memory_order_acquire) ? 1 : 0;
}

uint64_t ReaderDropped(void)
{
    return Reader().dropped.load(std::memory_order_relaxed);
}

void LinkEndThreads(void)
{
    StopControllerWatch(false);
    StopReader();
}
