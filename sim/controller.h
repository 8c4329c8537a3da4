// Inside the simulated controller library: the seam between the host side
// (sim.cpp: hidapi's calls, the host's input buffer, the scripted mode) and
// the controller side (controller.cpp: the firmware's behaviour).  Tests
// and the program use sim.h, never this.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "sim/sim.h"

using SimClock = std::chrono::steady_clock;

// The one lock over the whole simulated controller, host and controller
// side.  Every function of sim.h and every hidapi call takes it for its
// whole run, except that a read waiting for a report waits on SimArrival
// with it released.  Every function of this header expects it held.
extern std::mutex SimLock;

// Notified whenever something a waiting read looks at may have changed:
// a report arrived, the controller was unplugged, the stream or a fault
// changed, a frame was written.  SimGuard notifies as it releases the lock.
extern std::condition_variable SimArrival;

// Holds SimLock for a public function's run and wakes any waiting read
// once it is released.
class SimGuard {
public:
    SimGuard() : lock_(SimLock) {}
    ~SimGuard()
    {
        lock_.unlock();
        SimArrival.notify_all();
    }
    SimGuard(const SimGuard &) = delete;
    SimGuard &operator=(const SimGuard &) = delete;
    std::unique_lock<std::mutex> &Lock() { return lock_; }

private:
    std::unique_lock<std::mutex> lock_;
};

enum {
    SIM_CONTROLLER_INBOX = 64,  // output reports the controller holds before
                                // acting on them
};

// ---- controller side, called by the host side -------------------------

// Power-on state: nothing received and not yet acted on, every fault off,
// no calibration run yet, stream counters 0, the live values starting again.
// demo: SimConfig becomes SIM_DEMO_CONFIG and the stream runs at
// SIM_DEFAULT_STREAM_RATE, as at program start; otherwise SIM_FACTORY_CONFIG
// and no stream.
void SimControllerReset(bool demo);

// The USB cable is pulled: frames received and not yet acted on are lost and
// a running calibration is abandoned.  The configuration and the stream
// rate are kept; the stream starts again once the controller is back.
void SimControllerDisconnect();

// The host opened the controller: a replay starts again from its first frame.
void SimControllerOpened();

// One output report reached the controller at `now`.
//   report  SIM_REPORT_SIZE bytes of report data, without report id
// The controller acts on it SIM_REPLY_DELAY_MS later, in
// SimControllerAdvance, never here.  When SIM_CONTROLLER_INBOX reports are
// already waiting, the new one is lost.
void SimControllerReceive(const uint8_t *report, SimClock::time_point now);

// Carries out everything that is due at or before `now`, oldest first:
// answers to received frames, the end of a calibration with its
// acknowledgement, and the real-time frames of the stream.  Everything
// goes to the host's buffer through SimDeliverReport.
void SimControllerAdvance(SimClock::time_point now);

// Sets *when to the earliest time at which the controller will next send
// something and returns true, or returns false when it has nothing to do.
bool SimControllerNextEvent(SimClock::time_point *when);

// True while the fault is switched on; SimSetFault with the lock held.
bool SimFaultOn(SimFault fault);
void SimSetFaultLocked(SimFault fault, bool on);

// SimChangeOwnConfig's change, with the lock already held.
void SimChangeOwnConfigLocked();

// Builds an input frame in a SIM_REPORT_SIZE-byte report: 55 AA, command,
// length n, payload, checksum of the payload plus checksumError, 16, zero
// padding.  payload may be nullptr when n is 0.  Returns 1, or 0 (report
// untouched) when n is above 55.
int SimBuildFrame(uint8_t *report, uint16_t command, const uint8_t *payload,
                  uint16_t n, uint16_t checksumError);

// ---- host side, called by the controller side and by enumerate.cpp ---

// SimControllerPresent and SimOpenIsDenied with the lock already held.
bool SimControllerPresentLocked();
bool SimOpenIsDeniedLocked();

// Lets the controller and the cable catch up with the clock (sim.cpp).
void SimCatchUp(SimClock::time_point now);

// hid_init with the lock already held.
void SimInitLocked();

// The open-denied switch back off (enumerate.cpp), for a reset.
void SimClearOpenDenied();

// An input report of n bytes (1 to SIM_REPORT_SIZE) arrives at the host.
// Returns 1 when the host's buffer took it, 0 when it is lost because no
// handle is held or the controller is unplugged, -1 when it is lost because
// the buffer is full.
int SimDeliverReport(const uint8_t *bytes, size_t n);
