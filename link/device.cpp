// Every hidapi call under the one hidapi lock, with the reason of a failure;
// see device.h.
#include "link/device.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>


// Serialises hidapi calls with scoped guards that take the lock on construction and release it on
// leaving the block. Reads flagged as giving way use ReaderCall, which first waits until no other
// caller is queued; the other calls use HidapiCall, which counts itself as queued until it has the
// lock. Failure text is converted to UTF-8 into a caller's buffer while the guard still lives, and
// printing comes after it is gone.
DeviceLockRecord DeviceLock;

namespace {

// The hidapi lock and the reader's courtesy: `waiting` counts the callers
// (all but the reader) between asking for the lock and holding it; the
// reader takes the lock only while it is 0.
struct HidLockRecord {
    std::mutex hidapi;                   // held for every hidapi call
    std::mutex gate;                     // guards waiting
    std::condition_variable nobodyWaits; // waiting went down to 0
    int waiting = 0;
};

HidLockRecord HidLock;

// Holds the hidapi lock for one call of any caller but the reader.
class HidapiCall {
public:
    HidapiCall()
    {
        {
            std::lock_guard<std::mutex> gate(HidLock.gate);
            HidLock.waiting++;
        }
        // The gate must be free while blocking here: the holder of hidapi may still need it to
        // lower waiting, and the two would deadlock.
        HidLock.hidapi.lock();
        bool last = false;
        {
            std::lock_guard<std::mutex> gate(HidLock.gate);
            // Lowered once the lock is held, not when it is released. With two callers queued the
            // count goes 2, 1, 0 and only the second notifies; the woken reader then still blocks
            // on hidapi until that call ends.
            last = --HidLock.waiting == 0;
        }
        if (last)
            HidLock.nobodyWaits.notify_all();
    }
    ~HidapiCall() { HidLock.hidapi.unlock(); }
    HidapiCall(const HidapiCall &) = delete;
    HidapiCall &operator=(const HidapiCall &) = delete;
};

// Holds the hidapi lock for one read of the reader, once nobody else waits.
class ReaderCall {
public:
    ReaderCall()
    {
        std::unique_lock<std::mutex> gate(HidLock.gate);
        HidLock.nobodyWaits.wait(gate, [] { return HidLock.waiting == 0; });
        // Released before blocking on hidapi, so other callers can still register or lower the
        // count meanwhile.
        gate.unlock();
        HidLock.hidapi.lock();
    }
    ~ReaderCall() { HidLock.hidapi.unlock(); }
    ReaderCall(const ReaderCall &) = delete;
    ReaderCall &operator=(const ReaderCall &) = delete;
};

int64_t MicrosecondsNow()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// hidapi's wide error text as UTF-8, cut to DEVICE_REASON_SIZE bytes.
void CopyReason(const wchar_t *text, char *reason)
{
    if (reason == nullptr)
        return;
    size_t n = 0;
    const size_t room = DEVICE_REASON_SIZE - 1;
    // Each wchar_t is taken as a whole code point, and null text gives an empty reason. For
    // example 0xE9 becomes the two bytes 0xC3 0xA9.
    for (const wchar_t *c = text != nullptr ? text : L""; *c != 0; ++c) {
        const uint32_t u = static_cast<uint32_t>(*c);
        char bytes[4];
        size_t count = 0;
        if (u < 0x80) {
            bytes[count++] = char(u);
        } else if (u < 0x800) {
            bytes[count++] = char(0xC0 | (u >> 6));
            bytes[count++] = char(0x80 | (u & 0x3F));
        } else if (u < 0x10000) {
            bytes[count++] = char(0xE0 | (u >> 12));
            bytes[count++] = char(0x80 | ((u >> 6) & 0x3F));
            bytes[count++] = char(0x80 | (u & 0x3F));
        } else if (u < 0x110000) {
            bytes[count++] = char(0xF0 | (u >> 18));
            bytes[count++] = char(0x80 | ((u >> 12) & 0x3F));
            bytes[count++] = char(0x80 | ((u >> 6) & 0x3F));
            bytes[count++] = char(0x80 | (u & 0x3F));
        } else {
            bytes[count++] = '?';
        }
        // Stops before a character that does not fit whole, so the text never ends in half a
        // sequence: with 158 of the 159 usable bytes filled, a three-byte character is dropped.
        if (n + count > room)
            break;
        std::memcpy(reason + n, bytes, count);
        n += count;
    }
    reason[n] = 0;
}

}  // namespace

void PrintDeviceFailure(const char *function, const char *reason)
{
    const size_t length = std::strlen(function);
    // The colon test keeps a longer name from matching: for hid_open, a reason starting with
    // hid_open_path has an underscore at index 8 and still gets the prefix.
    if (std::strncmp(reason, function, length) == 0 && reason[length] == ':')
        std::fprintf(stderr, "rotordesk: %s\n", reason);
    else
        std::fprintf(stderr, "rotordesk: %s: %s\n", function, reason);
}

hid_device *DeviceOpen(void)
{
    char reason[DEVICE_REASON_SIZE];
    hid_device *device = nullptr;
    {
        HidapiCall call;
        device = hid_open(CONTROLLER_VENDOR_ID, CONTROLLER_PRODUCT_ID, nullptr);
        if (device == nullptr)
            CopyReason(hid_error(nullptr), reason);
    }
    if (device == nullptr)
        PrintDeviceFailure("hid_open", reason);
    return device;
}

hid_device *DeviceOpenPath(const char *path, char *reason)
{
    HidapiCall call;
    hid_device *device = hid_open_path(path);
    if (device == nullptr)
        CopyReason(hid_error(nullptr), reason);
    return device;
}

bool DeviceListed(char *path)
{
    HidapiCall call;
    hid_device_info *devices = hid_enumerate(CONTROLLER_VENDOR_ID, CONTROLLER_PRODUCT_ID);
    if (path != nullptr) {
        path[0] = 0;
        if (devices != nullptr && devices->path != nullptr) {
            // The path belongs to the enumeration freed below, so it is copied; strncpy leaves no
            // terminator when it fills the room, hence the next line.
            std::strncpy(path, devices->path, DEVICE_REASON_SIZE - 1);
            path[DEVICE_REASON_SIZE - 1] = 0;
        }
    }
    const bool listed = devices != nullptr;
    hid_free_enumeration(devices);
    return listed;
}

int DeviceWrite(hid_device *device, const uint8_t *report, size_t length)
{
    char reason[DEVICE_REASON_SIZE];
    int written = 0;
    {
        const int64_t asked = MicrosecondsNow();
        HidapiCall call;
        const int64_t waited = MicrosecondsNow() - asked;
        int64_t longest = DeviceLock.longestWriteWaitUs.load(std::memory_order_relaxed);
        // DeviceResetLockWaits stores without the hidapi lock, so the maximum can change here. A
        // failed exchange reloads longest: with waited 900 and longest 500 reset to 0, the retry
        // compares against 0 and stores 900.
        while (waited > longest &&
               !DeviceLock.longestWriteWaitUs.compare_exchange_weak(longest, waited))
        {
        }
        DeviceLock.writes.fetch_add(1, std::memory_order_relaxed);
        written = hid_write(device, report, length);
        if (written < 0)
            CopyReason(hid_error(device), reason);
    }
    if (written == static_cast<int>(length))
        return 1;
    // A short write is no hidapi error, so the reason is composed here; for a negative result it
    // was already copied under the lock.
    if (written >= 0)
        std::snprintf(reason, sizeof reason, "%d of %zu bytes written", written, length);
    PrintDeviceFailure("hid_write", reason);
    return 0;
}

int DeviceRead(hid_device *device, uint8_t *into, size_t length, int milliseconds,
               char *reason, bool givesWay)
{
    // Runs inside whichever guard is chosen below, so the lock covers the whole timeout as well as
    // the copying of the error text.
    auto read = [&] {
        const int n = hid_read_timeout(device, into, length, milliseconds);
        if (n < 0)
            CopyReason(hid_error(device), reason);
        return n;
    };
    if (givesWay) {
        ReaderCall call;
        return read();
    }
    HidapiCall call;
    return read();
}

void DeviceClose(hid_device *device)
{
    if (device == nullptr)
        return;
    HidapiCall call;
    hid_close(device);
}

void DeviceExit(void)
{
    HidapiCall call;
    hid_exit();
}

void DeviceResetLockWaits(void)
{
    // Takes no hidapi lock, so a reset does not wait for a read under way.
    DeviceLock.longestWriteWaitUs.store(0);
    DeviceLock.writes.store(0);
}
