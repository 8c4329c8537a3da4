// The host side of the simulated controller: hidapi's calls, the host's
// input buffer as the kernel keeps it for a hidraw device, the scripted
// mode, the loose cable and the record of what the program wrote.  One
// lock (SimLock) makes every call whole; a read waits with it released.
#include "sim/sim.h"

#include <cstring>

#include <hidapi/hidapi.h>

#include "sim/controller.h"

std::mutex SimLock;
std::condition_variable SimArrival;

enum SimMode {
    SIM_MODE_SCRIPTED,    // tests supply the input reports
    SIM_MODE_CONTROLLER,  // the simulated controller answers
};

// One input report waiting in the host's buffer.
struct SimInputReport {
    uint8_t bytes[SIM_REPORT_SIZE];  // report data, without report id
    size_t length;                   // bytes the controller sent, 1 to 64
};

// The handle hid_open hands out; there is only one.
struct hid_device_ {
    bool held;               // between hid_open and hid_close
    bool unplugged;          // the controller vanished while held
    bool nonblocking;        // hid_read returns at once when nothing waits
    const wchar_t *lastError;  // text for hid_error(handle), nullptr if none
};

// A cable that comes loose after each open and is plugged in again
// (SimSetLooseCable).
struct SimCableRecord {
    int pullAfterMs;                 // after each hid_open; 0: never
    int backAfterMs;                 // from the pull to the controller's return
    bool pullDue;                    // pullAt is set
    SimClock::time_point pullAt;
    bool backDue;                    // backAt is set
    SimClock::time_point backAt;
};

// Everything on the host's side of the cable.
struct SimHostRecord {
    SimMode mode;            // scripted or controller
    bool present;            // a controller is plugged in
    bool initialised;        // hid_init (or hid_open) ran, hid_exit did not
    int openCount;           // successful hid_open calls since the reset
    int readsWaiting;        // hid_read_timeout calls inside, waiting
    const wchar_t *globalError;  // text for hid_error(nullptr)
    SimCableRecord cable;    // the loose cable, if any
    // The input buffer: a ring of SIM_RING_CAPACITY + 1 slots that counts as
    // full when one slot is left, as the kernel's does.
    SimInputReport ring[SIM_RING_CAPACITY + 1];
    int ringHead;            // slot the next arriving report goes to
    int ringTail;            // slot of the oldest waiting report
    std::vector<std::vector<uint8_t>> written;  // output reports, oldest first
};

static hid_device_ Device;
static SimHostRecord Host = {SIM_MODE_CONTROLLER, true, false, 0, 0, nullptr, {},
                             {}, 0, 0, {}};

// The texts hidapi over hidraw gives for a controller that is gone.
static const wchar_t *const SIM_READ_GONE = L"hid_read_timeout: unexpected poll error (device disconnected)";
static const wchar_t *const SIM_WRITE_GONE = L"No such device";

// ---- host's input buffer -------------------------------------------------

static void SimClearRing()
{
    Host.ringHead = 0;
    Host.ringTail = 0;
}

static int SimNextSlot(int slot)
{
    return (slot + 1) % (SIM_RING_CAPACITY + 1);
}

int SimDeliverReport(const uint8_t *bytes, size_t n)
{
    if (!Device.held || Device.unplugged)
        return 0;
    const int next = SimNextSlot(Host.ringHead);
    if (next == Host.ringTail)
        return -1;  // full: the new report is lost, the waiting ones stay
    SimInputReport &slot = Host.ring[Host.ringHead];
    std::memcpy(slot.bytes, bytes, n);
    slot.length = n;
    Host.ringHead = next;
    return 1;
}

static bool SimTakeReport(SimInputReport *report)
{
    if (Host.ringTail == Host.ringHead)
        return false;
    *report = Host.ring[Host.ringTail];
    Host.ringTail = SimNextSlot(Host.ringTail);
    return true;
}

// ---- the cable -----------------------------------------------------------

static void SimUnplugLocked()
{
    Host.present = false;
    Host.cable.pullDue = false;
    SimControllerDisconnect();
    if (Device.held) {
        Device.unplugged = true;
        SimClearRing();
    }
}

// The loose cable's pull and return, when their time has come.
static void SimCableCatchUp(SimClock::time_point now)
{
    SimCableRecord &cable = Host.cable;
    if (cable.pullDue && now >= cable.pullAt) {
        SimUnplugLocked();
        cable.backDue = true;
        cable.backAt = now + std::chrono::milliseconds(cable.backAfterMs);
    }
    if (cable.backDue && now >= cable.backAt) {
        cable.backDue = false;
        Host.present = true;
    }
}

// ---- the controller's clock ----------------------------------------------

// Lets the controller and the cable catch up with the clock before the host
// looks at the buffer or writes, so answers and queued reports arrive in
// time order.
void SimCatchUp(SimClock::time_point now)
{
    SimCableCatchUp(now);
    if (Host.mode == SIM_MODE_CONTROLLER && Host.present)
        SimControllerAdvance(now);
}

// When a waiting read must look again: the controller's next answer or the
// loose cable's pull.  False when nothing is due.
static bool SimNextArrival(SimClock::time_point *when)
{
    bool due = Host.mode == SIM_MODE_CONTROLLER && Host.present && SimControllerNextEvent(when);
    if (Host.cable.pullDue && (!due || Host.cable.pullAt < *when)) {
        *when = Host.cable.pullAt;
        due = true;
    }
    return due;
}

// ---- set-up for tests ----------------------------------------------------

static void SimReset(SimMode mode, bool demo)
{
    SimGuard guard;
    Device = hid_device_{};
    Host.mode = mode;
    Host.present = true;
    Host.initialised = false;
    Host.openCount = 0;
    Host.globalError = nullptr;
    Host.cable = SimCableRecord{};
    SimClearRing();
    Host.written.clear();
    SimControllerReset(demo);
    SimClearOpenDenied();
}

void SimUseScripted()
{
    SimReset(SIM_MODE_SCRIPTED, false);
}

void SimUseController()
{
    SimReset(SIM_MODE_CONTROLLER, false);
}

void SimUseDemo()
{
    SimReset(SIM_MODE_CONTROLLER, true);
}

void SimUnplug()
{
    SimGuard guard;
    SimUnplugLocked();
}

void SimSetPresent(bool present)
{
    SimGuard guard;
    if (present)
        Host.present = true;
    else
        SimUnplugLocked();
}

void SimSetLooseCable(int afterMs, int backMs)
{
    SimGuard guard;
    Host.cable = SimCableRecord{};
    Host.cable.pullAfterMs = afterMs > 0 ? afterMs : 0;
    Host.cable.backAfterMs = backMs > 0 ? backMs : 0;
}

int SimReadsWaiting()
{
    SimGuard guard;
    return Host.ringHead == Host.ringTail ? Host.readsWaiting : 0;
}

static int SimQueueReportLocked(const uint8_t *bytes, size_t n)
{
    if (bytes == nullptr || n == 0 || n > SIM_REPORT_SIZE)
        return -1;
    SimCatchUp(SimClock::now());
    return SimDeliverReport(bytes, n) > 0 ? 1 : 0;
}

int SimQueueReport(const uint8_t *bytes, size_t n)
{
    SimGuard guard;
    return SimQueueReportLocked(bytes, n);
}

int SimQueueFrame(uint16_t command, const uint8_t *payload, uint16_t n)
{
    uint8_t report[SIM_REPORT_SIZE];
    if ((payload == nullptr && n > 0) || !SimBuildFrame(report, command, payload, n, 0))
        return -1;
    SimGuard guard;
    return SimQueueReportLocked(report, sizeof report);
}

const std::vector<std::vector<uint8_t>> &SimWrittenReports()
{
    return Host.written;
}

int SimOpenCount()
{
    SimGuard guard;
    return Host.openCount;
}

bool SimIsOpen()
{
    SimGuard guard;
    return Device.held;
}

bool SimIsInitialised()
{
    SimGuard guard;
    return Host.initialised;
}

// ---- hidapi --------------------------------------------------------------

// Records why a call on the handle failed and returns -1.
static int SimFail(hid_device *dev, const wchar_t *why)
{
    if (dev == &Device)
        Device.lastError = why;
    else
        Host.globalError = why;
    return -1;
}

static bool SimIsHeld(hid_device *dev)
{
    return dev == &Device && Device.held;
}

void SimInitLocked()
{
    Host.initialised = true;
}

int HID_API_EXPORT HID_API_CALL hid_init(void)
{
    SimGuard guard;
    SimInitLocked();
    return 0;
}

int HID_API_EXPORT HID_API_CALL hid_exit(void)
{
    SimGuard guard;
    Host.initialised = false;
    Host.globalError = nullptr;
    return 0;
}

// Opens the one controller, once it is known to be the one asked for.
static hid_device *SimOpenLocked()
{
    if (!Host.present) {
        Host.globalError = L"No HID devices with requested VID/PID found in the system.";
        return nullptr;
    }
    if (SimOpenIsDeniedLocked()) {
        Host.globalError = L"Failed to open a device with path '/dev/hidraw0': Permission denied";
        return nullptr;
    }
    if (Device.held) {
        Host.globalError = L"The controller is already open.";
        return nullptr;
    }
    Device = hid_device_{};
    Device.held = true;
    SimClearRing();
    SimControllerOpened();
    Host.openCount++;
    Host.globalError = nullptr;
    if (Host.cable.pullAfterMs > 0) {
        Host.cable.pullDue = true;
        Host.cable.pullAt = SimClock::now() + std::chrono::milliseconds(Host.cable.pullAfterMs);
    }
    return &Device;
}

HID_API_EXPORT hid_device *HID_API_CALL hid_open(unsigned short vendor_id,
                                                 unsigned short product_id,
                                                 const wchar_t *serial_number)
{
    SimGuard guard;
    SimInitLocked();
    SimCatchUp(SimClock::now());
    if (vendor_id != SIM_VENDOR_ID || product_id != SIM_PRODUCT_ID || serial_number != nullptr) {
        Host.globalError = L"No HID devices with requested VID/PID found in the system.";
        return nullptr;
    }
    return SimOpenLocked();
}

HID_API_EXPORT hid_device *HID_API_CALL hid_open_path(const char *path)
{
    SimGuard guard;
    SimInitLocked();
    SimCatchUp(SimClock::now());
    if (path == nullptr || std::strcmp(path, "/dev/hidraw0") != 0 || !Host.present) {
        Host.globalError = L"Failed to open a device with path: No such file or directory";
        return nullptr;
    }
    return SimOpenLocked();
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device *dev,
                                          const unsigned char *data,
                                          size_t length)
{
    SimGuard guard;
    if (!SimIsHeld(dev) || data == nullptr || length == 0 ||
        length > SIM_REPORT_SIZE + 1)
        return SimFail(dev, L"Invalid argument");
    if (data[0] != 0)
        return SimFail(dev, L"Invalid argument: the controller has no numbered reports");
    const SimClock::time_point now = SimClock::now();
    SimCatchUp(now);
    if (SimFaultOn(SIM_FAULT_UNPLUG_ON_WRITE)) {
        SimSetFaultLocked(SIM_FAULT_UNPLUG_ON_WRITE, false);
        SimUnplugLocked();
    }
    if (Device.unplugged)
        return SimFail(dev, SIM_WRITE_GONE);

    // A short write hands the controller only the start of the report.
    const size_t taken = SimFaultOn(SIM_FAULT_SHORT_WRITE) && length > SIM_SHORT_WRITE_LENGTH
                             ? size_t(SIM_SHORT_WRITE_LENGTH)
                             : length;
    if (Host.written.size() < SIM_WRITTEN_LOG_LIMIT)
        Host.written.emplace_back(data, data + length);
    if (Host.mode == SIM_MODE_CONTROLLER && taken > 0) {
        // A report cut short reaches the controller padded with zeros.
        uint8_t report[SIM_REPORT_SIZE] = {};
        std::memcpy(report, data + 1, taken - 1);
        SimControllerReceive(report, now);
    }
    Device.lastError = nullptr;
    return static_cast<int>(taken);
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device *dev,
                                                 unsigned char *data,
                                                 size_t length,
                                                 int milliseconds)
{
    SimGuard guard;
    if (!SimIsHeld(dev) || data == nullptr)
        return SimFail(dev, L"Invalid argument");

    const SimClock::time_point start = SimClock::now();
    const SimClock::time_point deadline =
        start + std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0);
    for (SimClock::time_point now = start;; now = SimClock::now()) {
        if (!SimIsHeld(dev))
            return SimFail(dev, L"Bad file descriptor");  // closed while waiting
        SimCatchUp(now);
        if (Device.unplugged)
            return SimFail(dev, SIM_READ_GONE);

        SimInputReport report;
        if (SimTakeReport(&report)) {
            const size_t n = length < report.length ? length : report.length;
            std::memcpy(data, report.bytes, n);
            Device.lastError = nullptr;
            return static_cast<int>(n);
        }

        // Nothing waits: wait, with the lock released, until the next
        // arrival is due, something changes or the time-out ends.
        SimClock::time_point wake;
        const bool arrival = SimNextArrival(&wake);
        if (milliseconds >= 0) {
            if (now >= deadline)
                return 0;
            if (!arrival || wake > deadline)
                wake = deadline;
        } else if (!arrival) {
            return SimFail(dev, L"Blocking read with nothing that could arrive");
        }
        Host.readsWaiting++;
        SimArrival.wait_until(guard.Lock(), wake);
        Host.readsWaiting--;
    }
}

int HID_API_EXPORT HID_API_CALL hid_read(hid_device *dev, unsigned char *data,
                                         size_t length)
{
    bool nonblocking = false;
    {
        SimGuard guard;
        if (!SimIsHeld(dev))
            return SimFail(dev, L"Invalid argument");
        nonblocking = Device.nonblocking;
    }
    return hid_read_timeout(dev, data, length, nonblocking ? 0 : -1);
}

int HID_API_EXPORT HID_API_CALL hid_set_nonblocking(hid_device *dev,
                                                    int nonblock)
{
    SimGuard guard;
    if (!SimIsHeld(dev))
        return SimFail(dev, L"Invalid argument");
    Device.nonblocking = nonblock != 0;
    return 0;
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device *dev)
{
    SimGuard guard;
    if (!SimIsHeld(dev))
        return;
    SimCatchUp(SimClock::now());
    Device = hid_device_{};
    Host.cable.pullDue = false;
    SimClearRing();
}

HID_API_EXPORT const wchar_t *HID_API_CALL hid_error(hid_device *dev)
{
    SimGuard guard;
    const wchar_t *error = dev == &Device ? Device.lastError : Host.globalError;
    return error != nullptr ? error : L"Success";
}

// ---- enumeration (sim/enumerate.cpp) -----------------------------------

bool SimControllerPresentLocked()
{
    return Host.present;
}

bool SimControllerPresent()
{
    SimGuard guard;
    return Host.present;
}
