// The program's one door to hidapi: every hidapi call the program makes
// goes through a function here, and each holds the one hidapi lock while
// it runs.  hidapi keeps a global error text and one per device that every
// call rewrites, so two threads (the window's and the reader's, or the
// reconnect watch) must never be inside hidapi at once; the error text of
// a failed call is copied before the lock is let go.
//
// The reader's reads give way: between two of its reads the reader waits
// while any other caller is waiting for the lock, so that a write waits at
// most for the one read under way (READER_READ_TIMEOUT_MS) and never for
// the next.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include <hidapi/hidapi.h>

enum {
    CONTROLLER_VENDOR_ID = 0x0483,   // the flight controller's USB numbers
    CONTROLLER_PRODUCT_ID = 0x5750,
    DEVICE_REASON_SIZE = 160,  // bytes of a copied error text or path, with its 0
};

// How long writes waited for the hidapi lock, since DeviceResetLockWaits.
struct DeviceLockRecord {
    std::atomic<int64_t> longestWriteWaitUs;  // the longest wait of one write
    std::atomic<uint64_t> writes;             // writes made
};

extern DeviceLockRecord DeviceLock;

// Opens the controller (hid_open 0x0483, 0x5750, no serial number).
// Returns the device, or nullptr with hidapi's reason on standard error
// ("rotordesk: hid_open: ...").
hid_device *DeviceOpen(void);

// Opens the device at `path`, as hid_enumerate gave it (hid_open_path).
// Returns the device, or nullptr; the reason is copied into `reason`
// (DEVICE_REASON_SIZE bytes, may be nullptr) and not printed.
hid_device *DeviceOpenPath(const char *path, char *reason);

// True when hidapi lists an attached controller (hid_enumerate, then
// hid_free_enumeration).  `path` (DEVICE_REASON_SIZE bytes, may be
// nullptr) gets the first one's device path, "" when none is listed.
bool DeviceListed(char *path);

// Writes one output report of `length` bytes (hid_write).  Returns 1 when
// the device took all of them; 0 when the write failed or was short, with
// the reason on standard error ("rotordesk: hid_write: No such device",
// "rotordesk: hid_write: 40 of 65 bytes written").
int DeviceWrite(hid_device *device, const uint8_t *report, size_t length);

// Reads one input report into `into` (hid_read_timeout), waiting at most
// `milliseconds`.  Returns as hid_read_timeout does: the bytes read, 0 when
// nothing came in time, -1 on an error, whose text is then copied into
// `reason` (DEVICE_REASON_SIZE bytes, may be nullptr) and not printed.
// `givesWay`: the caller is the reader, which lets a waiting caller have
// the lock first.
int DeviceRead(hid_device *device, uint8_t *into, size_t length, int milliseconds,
               char *reason, bool givesWay);

// Closes the device (hid_close); nothing for nullptr.
void DeviceClose(hid_device *device);

// Releases hidapi (hid_exit); the next open sets it up again.
void DeviceExit(void);

// One line on standard error for a failed call: "rotordesk: FUNCTION:
// REASON", or "rotordesk: REASON" when hidapi's reason already begins with
// the function's name.
void PrintDeviceFailure(const char *function, const char *reason);

// Starts DeviceLock's figures afresh.
void DeviceResetLockWaits(void);
