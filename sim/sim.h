// The simulated flight controller: hidapi's calls over an in-process peer.
//
// This library defines hid_init, hid_exit, hid_open, hid_open_path,
// hid_write, hid_read_timeout, hid_read, hid_close, hid_error and
// hid_set_nonblocking with the signatures of <hidapi/hidapi.h>, so the program links either the
// real hidapi or this.  There is one controller and at most one open handle.
//
// The conventions are those of hidapi over a hidraw device:
// - hid_open(0x0483, 0x5750, nullptr) returns the handle while a controller
//   is present and no handle is held, nullptr otherwise (any other vendor or
//   product, or a serial number, never matches: the controller has none).
// - hid_open_path("/dev/hidraw0") opens the same controller by the path
//   hid_enumerate lists; any other path fails ("No such file or
//   directory").
// - hid_write takes the report id (0, the controller has no numbered
//   reports) and up to 64 bytes of report data; it returns the number of
//   bytes passed in, or -1 on a bad argument or once the controller is
//   unplugged (hid_error: "No such device").
// - hid_read_timeout hands out one input report without report id:
//   min(length, size of the report) bytes are copied, 64 for every report
//   the controller sends.  With nothing waiting it waits up to the given
//   milliseconds, returning as soon as a report arrives, and returns 0 when
//   none came.  It returns -1 once the controller is unplugged, even with
//   reports still waiting (hid_error: "hid_read_timeout: unexpected poll
//   error (device disconnected)"), also when the cable is pulled while it
//   waits.  A negative time-out (and hid_read in blocking
//   mode) waits for the next report the controller will send; when nothing
//   can ever arrive it returns -1 instead of hanging the only thread.
// - The host's input buffer is a ring that holds at most SIM_RING_CAPACITY
//   reports; while it is full, newly arriving reports are lost and the
//   waiting ones kept.  It exists only while the handle is held: hid_open
//   starts it empty, hid_close discards it, and reports that arrive while
//   no handle is held are lost.
//
// Two modes.  Scripted (for tests): the controller never speaks by itself;
// tests queue input reports with SimQueueReport or SimQueueFrame and read
// back what the program wrote with SimWrittenReports.  Controller: the
// controller decodes every frame written and answers valid ones
// SIM_REPLY_DELAY_MS later, never inside the write call:
//   reset (6, payload 0 0)              -> acknowledgement 15 with 06 00
//   request (0, payload 05 00)          -> configuration reply 5, 54 bytes
//   request (0, payload 02 00)          -> sensor check 1, command 2, 31 bytes
//   request (0, payload 03 00)          -> sensor check 2, command 3, 22 bytes
//                                          (GPS: near 47.3977 N 8.5456 E, the
//                                          time of week by the system clock)
//   configuration write (5, 38 bytes)   -> stored in SimConfig, then
//                                          acknowledgement 15 with 05 00
//   calibration (4, code 0 [flags])     -> the calibration runs (table below),
//                                          then acknowledgement 15 with 04 00
// and, while a handle is held, it streams real-time frames (command 1, 29
// bytes) at the stream rate, whose values move as a flying aircraft's do.
// Calibrations: code 1 compass (6 s), 4 stick range (35 s), 6 stick centre
// (3 s), each with a 2-byte payload; 5 channel reverse (3 s) with 3 bytes.
// While one runs the frames carry the running flag (statusFlags bit 10) and
// the status of its kind + 128 (129, 131, 132, 133); afterwards the running
// flag is clear and the status is the kind (1, 3, 4, 5).  A later
// calibration command replaces a running one.  The controller is also
// locked (bit 12) for 6 s of every 40 while no calibration runs.
// Frames with a wrong sync, length, end byte or checksum, or a payload of
// the wrong size, are ignored.  The library runs no thread of its own: the
// controller catches up with the clock whenever one of the calls above (or
// SimQueueReport / SimQueueFrame) runs.
//
// Threads: every function here, hidapi's included, may be called from any
// thread, one of them a reader that waits in hid_read_timeout while
// another writes or a test switches faults; one lock inside makes each
// call whole, and a waiting read holds it only while it looks (it waits
// for the next arrival, an unplug or its time-out with the lock released).
// Two things are not guarded: SimConfig, which a test may read and change
// only while no read runs, and the list SimWrittenReports returns, which
// stays valid only as long as no other thread writes.
//
// At program start the library is the demo controller (SimUseDemo): an
// executable linked with it finds a streaming controller with a configured
// aircraft's settings without any set-up.
//
// In both modes every output report written is recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

enum {
    SIM_VENDOR_ID = 0x0483,      // the controller's USB vendor number
    SIM_PRODUCT_ID = 0x5750,     // the controller's USB product number
    SIM_REPORT_SIZE = 64,        // bytes of one report, without report id
    SIM_RING_CAPACITY = 63,      // input reports the host's buffer holds
    SIM_REPLY_DELAY_MS = 5,      // from receiving a frame to its answer
                                 // reaching the host's buffer
    SIM_SHORT_REPLY_LENGTH = 53, // configuration reply payload length under
                                 // SIM_FAULT_SHORT_REPLY (the full one: 54)
    SIM_SHORT_WRITE_LENGTH = 8,  // bytes hid_write takes under
                                 // SIM_FAULT_SHORT_WRITE (the shortest
                                 // frame needs 10 with its report id)
    SIM_WRITTEN_LOG_LIMIT = 100000, // output reports recorded at most; later
                                    // ones are still delivered, not recorded
    SIM_DEFAULT_STREAM_RATE = 50,   // real-time frames a second of the demo
    SIM_MAX_STREAM_RATE = 1000,     // a full-speed interrupt endpoint's limit
    SIM_DEMO_OWN_CHANGE_MS = 20000, // the demo controller's own change after
                                    // a configuration read or write
};

// Faults the controller can be switched into (controller mode).  The absent
// controller and the pulled cable are SimSetPresent(false) and SimUnplug().
enum SimFault {
    SIM_FAULT_NO_ACK,         // commands are carried out, acknowledgements
                              // (code 15) are never sent
    SIM_FAULT_SHORT_REPLY,    // the configuration reply carries only
                              // SIM_SHORT_REPLY_LENGTH payload bytes, with a
                              // matching length field and checksum
    SIM_FAULT_BAD_CHECKSUM,   // every answer's checksum field is one too big
    SIM_FAULT_GARBAGE,        // a 64-byte report of noise (no sync) goes out
                              // just before every answer
    SIM_FAULT_SHORT_WRITE,    // hid_write takes only the first
                              // SIM_SHORT_WRITE_LENGTH bytes of a report
                              // and returns that; the controller sees every
                              // frame cut and ignores it
    SIM_FAULT_UNPLUG_ON_WRITE,  // the cable is pulled as the next report is
                                // written: that hid_write fails and the
                                // controller is gone (SimUnplug); the fault
                                // then switches itself off
    SIM_FAULT_COUNT,
};

// The controller's own configuration, in the order of its configuration
// reply.  Multi-byte values are sent little-endian.
struct SimConfigRecord {
    uint8_t airframeType;      // airframe type, 1 to 8
    uint8_t receiverType;      // receiver type, 1 to 4
    uint16_t lowVoltage;       // low-battery warning, hundredths of a volt
    uint16_t landingVoltage;   // automatic landing, hundredths of a volt
    uint8_t failsafeMode;      // failsafe mode, 1 to 4
    uint8_t byteSetting;       // whole-number setting of the basic page
    int16_t attitudeGain;      // attitude gain, hundredths
    int16_t heightGain;        // height gain, hundredths
    int16_t gpsGain;           // GPS gain, hundredths
    int16_t levelVelocity;     // horizontal velocity, tenths
    int16_t verticalVelocity;  // vertical velocity, tenths
    int16_t gimbalRollGain;    // gimbal roll value, hundredths
    int16_t gimbalPitchGain;   // gimbal pitch value, hundredths
    int16_t gainSettingA;      // signed whole-number setting of the gain page
    int16_t gainSettingB;      // signed whole-number setting of the gain page
    uint32_t infoValue1;       // values the controller reports; a
    uint32_t infoValue2;       //   configuration write leaves them alone
    uint32_t infoValue3;
    uint32_t infoValue4;
    uint8_t opaqueBytes[12];   // block the tool carries without reading it
};

// The configuration the controller answers with and a configuration write
// replaces.  SIM_FACTORY_CONFIG (airframe 1, receiver 3, failsafe 1,
// 10.91 V / 10.80 V, byte setting 15, gains 1.00, velocities 6.0 / 4.0,
// gimbal 1.00 / 1.00, settings 0, info values 1 to 4, opaque block
// 2 3 4 0 0 5 0 0 0 0 0 0) after SimUseScripted and SimUseController;
// SIM_DEMO_CONFIG (airframe 3, receiver 2, failsafe 2, 14.90 V / 14.40 V,
// byte setting 20, gains 1.25 / 0.90 / 1.10, velocities 8.0 / 3.0, gimbal
// 1.50 / 0.80, settings 3 / -2, info values 20251 3 7 42, opaque block
// 7 1 9 0 2 5 0 1 0 0 0 3) at program start and after SimUseDemo.  Tests
// may read and change it directly.
extern SimConfigRecord SimConfig;
extern const SimConfigRecord SIM_FACTORY_CONFIG;
extern const SimConfigRecord SIM_DEMO_CONFIG;

// Real-time frames the controller streamed while a handle was held, since
// the last reset.
struct SimStreamCounters {
    uint64_t framesSent;  // frames sent to the host
    uint64_t framesLost;  // of those, lost because the host's buffer was full
};

// Resets everything and selects scripted mode: controller present, no
// handle held, library not initialised, input buffer empty, nothing
// recorded, open count 0, no fault, SimConfig back to the factory values.
void SimUseScripted();

// Resets everything as SimUseScripted does and selects controller mode
// with the factory configuration and no stream: a controller that only
// answers.
void SimUseController();

// Resets everything and selects controller mode as at program start: the
// demo configuration and the stream at SIM_DEFAULT_STREAM_RATE.
void SimUseDemo();

// Real-time frames a second the controller streams in controller mode,
// clamped to 0 (silent) .. SIM_MAX_STREAM_RATE; the next frame is due one
// period after the change.  Scripted mode never streams, whatever the rate.
void SimSetStreamRate(int framesPerSecond);
int SimStreamRate();

// Every calibration then lasts `milliseconds` from its command to its
// acknowledgement; a negative value restores the durations above.
void SimSetCalibrationDuration(int milliseconds);

SimStreamCounters SimStreamCount();

// The controller changes its own configuration behind the program's back,
// as its pilot does from the transmitter's menu: the gimbal pitch value
// rises by 0.10 (10 hundredths) and the horizontal velocity by 0.5 (5
// tenths).  Nothing is sent; the next configuration reply carries it.
void SimChangeOwnConfig();

// After every configuration request answered and every configuration write
// stored, the controller makes that change once by itself `milliseconds`
// later (a later read or write moves it on); negative: never.  The demo
// controller does it SIM_DEMO_OWN_CHANGE_MS after each, so that the demo
// shows a Verify finding the controller changed; the others never.
void SimSetOwnChangeDelay(int milliseconds);

// Plugs the controller in (true) or takes it away (false).  Taking it away
// while a handle is held is SimUnplug().  Plugging it in again does not
// revive a handle opened before: the program must close it and open anew.
void SimSetPresent(bool present);

// The controller disappears in the middle of a session: every later read
// and write on the held handle returns -1, waiting reports and answers in
// flight are lost, and hid_open returns nullptr until SimSetPresent(true).
// The handle stays held until hid_close.
void SimUnplug();

// Switches a controller fault on or off.  All are off after a reset.
void SimSetFault(SimFault fault, bool on);

// A loose cable: after every hid_open the cable is pulled `afterMs` later
// (SimUnplug, as the controller's own clock reaches it, also while a read
// waits) and the controller is back `backMs` after that
// (SimSetPresent(true)), so that a program watching for it can open it
// again.  afterMs 0 or less: no loose cable (after a reset).
void SimSetLooseCable(int afterMs, int backMs);

// hid_read_timeout calls waiting for a report with the host's buffer empty:
// 1 while a reader has read everything that came and waits for more, 0
// otherwise (also while a report waits that it has not yet taken).
int SimReadsWaiting();

// Puts one input report of arbitrary bytes into the host's buffer, as if
// the controller had just sent it, behind any answer already due.
//   bytes  the report data, without report id
//   n      its size, 1 to SIM_REPORT_SIZE; a read returns at most n bytes
// Returns 1 when queued, 0 when the report is lost (no handle held,
// controller unplugged, buffer full), -1 when bytes is nullptr or n is out
// of range.
int SimQueueReport(const uint8_t *bytes, size_t n);

// Queues a valid input frame: 55 AA, command, length n, payload, checksum,
// 16, zero padding to a 64-byte report.
//   payload  may be nullptr when n is 0
//   n        payload length, at most 55
// Returns as SimQueueReport; -1 also when n is above 55.
int SimQueueFrame(uint16_t command, const uint8_t *payload, uint16_t n);

// Every output report accepted by hid_write since the last reset, oldest
// first, each exactly the bytes passed in (report id first, 65 bytes for
// a full report).
const std::vector<std::vector<uint8_t>> &SimWrittenReports();

// Number of successful hid_open calls since the last reset.
int SimOpenCount();

// True from a successful hid_open until its hid_close (also while
// unplugged: the handle is still held).
bool SimIsOpen();

// True between hid_init (or the first hid_open) and hid_exit.
bool SimIsInitialised();

// ---- replaying a recording (sim/controller.cpp) --------------------------
//
// With a replay set, the controller (in controller mode) streams the
// recorded frames instead of its own, whatever the stream rate: each
// hid_open starts the replay again from its first frame, which goes out at
// the next catch-up, and every later frame follows at its recorded
// distance from the first; after the last frame the stream is silent until
// the next hid_open.  The controller answers commands as ever.  A reset
// (SimUseScripted, SimUseController, SimUseDemo) ends the replay.

// One frame of a recording: its time in ms (never falling from frame to
// frame) and the real-time payload as the controller sent it.
struct SimReplayFrame {
    int64_t timeMs;
    uint8_t payload[29];
};

// Sets the frames to replay (copied); an empty list ends replaying.
void SimSetReplay(const std::vector<SimReplayFrame> &frames);

// Replay frames handed to the host's buffer or lost at it since the last
// hid_open; the size of the replay once it has all gone out.
size_t SimReplayPosition();

// ---- enumeration and access to the device (sim/enumerate.cpp) ------------
//
// hid_enumerate(vendor, product) lists the controller, as hidapi over
// hidraw does, while it is present and vendor and product match (0 matches
// any); it returns nullptr when nothing matches.  The list is one
// hid_device_info with path "/dev/hidraw0", the controller's vendor and
// product, interface 0 and no serial number, freed by hid_free_enumeration.
// Listing works whether or not the program may open the device.

// True while a controller is plugged in (SimSetPresent, SimUnplug).
bool SimControllerPresent();

// The controller is attached but its device node may not be opened by this
// user (true), as without the udev rule: hid_enumerate still lists it while
// present, hid_open returns nullptr and hid_error(nullptr) says "Permission
// denied".  A handle already held is not affected.  Off after a reset.
void SimSetOpenDenied(bool denied);

// True while SimSetOpenDenied(true) is in force and a controller is present.
bool SimOpenIsDenied();
