// Inside the simulated controller library: the seam between the host side
// (sim.cpp: hidapi's calls, the host's input buffer, the scripted mode) and
// the controller side (controller.cpp: the firmware's behaviour).  Tests
// and the program use sim.h, never this.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>

using SimClock = std::chrono::steady_clock;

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

// Builds an input frame in a SIM_REPORT_SIZE-byte report: 55 AA, command,
// length n, payload, checksum of the payload plus checksumError, 16, zero
// padding.  payload may be nullptr when n is 0.  Returns 1, or 0 (report
// untouched) when n is above 55.
int SimBuildFrame(uint8_t *report, uint16_t command, const uint8_t *payload,
                  uint16_t n, uint16_t checksumError);

// ---- host side, called by the controller side -------------------------

// An input report of n bytes (1 to SIM_REPORT_SIZE) arrives at the host.
// Returns 1 when the host's buffer took it, 0 when it is lost because no
// handle is held or the controller is unplugged, -1 when it is lost because
// the buffer is full.
int SimDeliverReport(const uint8_t *bytes, size_t n);
