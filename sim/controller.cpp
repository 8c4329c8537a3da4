// The simulated controller's firmware: it decodes the frames the host
// writes, keeps its configuration and answers through the host's input
// buffer.  To add a command: a case in SimControllerActOnFrame and a
// SimAnswer... or SimStore... function beside the others.
#include <cmath>
#include <cstring>
#include <vector>

#include "sim/controller.h"
#include "sim/sim.h"

enum {
    SIM_COMMAND_REQUEST = 0,         // request: sub-code, 0
    SIM_COMMAND_REALTIME = 1,        // real-time data, streamed
    SIM_COMMAND_SENSOR_1 = 2,        // sensor check 1 record
    SIM_COMMAND_SENSOR_2 = 3,        // sensor check 2 record (GPS)
    SIM_COMMAND_CALIBRATE = 4,       // calibration: code, 0 [, reverse flags]
    SIM_COMMAND_CONFIG = 5,          // configuration write in, reply out
    SIM_COMMAND_RESET = 6,           // restart: 0, 0
    SIM_COMMAND_ACK = 15,            // acknowledgement: acknowledged code, u16
    SIM_REQUEST_SENSOR_1 = 2,        // request sub-codes
    SIM_REQUEST_SENSOR_2 = 3,
    SIM_REQUEST_CONFIG = 5,
    SIM_REQUEST_LENGTH = 2,          // payload length of a request
    SIM_RESET_LENGTH = 2,            // payload length of a reset
    SIM_CONFIG_WRITE_LENGTH = 38,    // payload length of a configuration write
    SIM_CONFIG_REPLY_LENGTH = 54,    // payload length of a configuration reply
    SIM_REALTIME_LENGTH = 29,        // payload length of a real-time frame
    SIM_SENSOR_1_LENGTH = 31,        // payload length of sensor check 1
    SIM_SENSOR_2_LENGTH = 22,        // payload length of sensor check 2
    SIM_CALIBRATION_ACK = 4,         // acknowledged code of a calibration
    SIM_FLAG_CALIBRATING = 0x0400,   // statusFlags: a calibration runs
    SIM_FLAG_LOCKED = 0x1000,        // statusFlags: the controller is locked
    SIM_STATUS_RUNNING = 0x80,       // calibStatus: kind + 128 while running
    SIM_MAX_PAYLOAD = 55,            // the most a 64-byte report can carry
    SIM_FRAME_OVERHEAD = 9,          // sync, command, length, checksum, end
};

// One output report received and not yet acted on.
struct SimReceivedReport {
    uint8_t bytes[SIM_REPORT_SIZE];  // report data, without report id
    SimClock::time_point due;        // when the controller acts on it
};

// One calibration the controller can run: the code it is started with, the
// status value of its kind, the payload length of its command and how long
// it runs.  To add one: a row here.
struct SimCalibrationKind {
    uint8_t code;            // calibration code in payload byte 0
    uint8_t status;          // calibStatus of its kind; + 128 while running
    uint16_t length;         // payload length of its command
    int durationMs;          // from the command to the acknowledgement
};

static const SimCalibrationKind SIM_CALIBRATIONS[] = {
    {1, 1, 2, 6000},    // compass: the pilot turns the aircraft about
    {4, 3, 2, 35000},   // stick range: long enough for the 30-step countdown
    {6, 4, 2, 3000},    // stick centre
    {5, 5, 3, 3000},    // channel reverse, with the reverse flags
};

// The controller's state apart from its configuration.
struct SimControllerRecord {
    SimReceivedReport inbox[SIM_CONTROLLER_INBOX];  // received reports, a
                                                    // ring, oldest at first
    int first;                       // index of the oldest received report
    int count;                       // received reports waiting, 0 to
                                     // SIM_CONTROLLER_INBOX
    bool faults[SIM_FAULT_COUNT];    // faults switched on, by SimFault

    bool running;                    // poweredOn is set (first catch-up)
    SimClock::time_point poweredOn;  // the live values move with the time
                                     // since then

    int streamRate;                  // real-time frames a second, 0 silent
    bool streamScheduled;            // nextFrame is set; false: the next
                                     // catch-up starts the stream from then
    SimClock::time_point nextFrame;  // when the next real-time frame is due
    SimStreamCounters counters;      // real-time frames sent and lost

    uint8_t calibStatus;             // kind of the last calibration (status
                                     // value without 128), 0 before any
    bool calibrating;                // a calibration runs until calibEnds
    SimClock::time_point calibEnds;  // when it is acknowledged
    int calibDurationMs;             // every calibration's duration, or
                                     // negative for those of the table
    uint8_t reverseFlags;            // last channel-reverse selection

    int ownChangeDelayMs;            // after each configuration read or
                                     // write, the controller changes its own
                                     // configuration this much later; <0 never
    bool ownChangeScheduled;         // ownChangeAt is set
    SimClock::time_point ownChangeAt;
};

// The recording the controller replays instead of its own stream.
struct SimReplayRecord {
    std::vector<SimReplayFrame> frames;  // empty: no replay
    size_t next;                         // frame due next
    bool scheduled;                      // start is set; false: the next
                                         // catch-up starts the replay
    SimClock::time_point start;          // when the first frame went out
};

static SimReplayRecord Replay;

static SimControllerRecord Controller = {
    {}, 0, 0, {}, false, {}, SIM_DEFAULT_STREAM_RATE, false, {}, {}, 0, false, {}, -1, 0,
    SIM_DEMO_OWN_CHANGE_MS, false, {},
};

void SimChangeOwnConfig()
{
    SimGuard guard;
    SimChangeOwnConfigLocked();
}

void SimChangeOwnConfigLocked()
{
    SimConfig.gimbalPitchGain = static_cast<int16_t>(SimConfig.gimbalPitchGain + 10);
    SimConfig.levelVelocity = static_cast<int16_t>(SimConfig.levelVelocity + 5);
}

void SimSetOwnChangeDelay(int milliseconds)
{
    SimGuard guard;
    Controller.ownChangeDelayMs = milliseconds;
    Controller.ownChangeScheduled = false;
}

// A configuration read or write: the controller's own change follows later.
static void SimScheduleOwnChange(SimClock::time_point now)
{
    if (Controller.ownChangeDelayMs < 0)
        return;
    Controller.ownChangeScheduled = true;
    Controller.ownChangeAt = now + std::chrono::milliseconds(Controller.ownChangeDelayMs);
}

extern const SimConfigRecord SIM_FACTORY_CONFIG = {
    1, 3, 1091, 1080, 1, 15,
    100, 100, 100, 60, 40, 100, 100, 0, 0,
    1, 2, 3, 4,
    {2, 3, 4, 0, 0, 5, 0, 0, 0, 0, 0, 0},
};

// A controller that has flown: airframe 3, receiver 2, failsafe 2, battery
// limits 14.90 V / 14.40 V, its own gains, firmware information and block.
extern const SimConfigRecord SIM_DEMO_CONFIG = {
    3, 2, 1490, 1440, 2, 20,
    125, 90, 110, 80, 30, 150, 80, 3, -2,
    20251, 3, 7, 42,
    {7, 1, 9, 0, 2, 5, 0, 1, 0, 0, 0, 3},
};

SimConfigRecord SimConfig = SIM_DEMO_CONFIG;

// ---- byte order --------------------------------------------------------

static uint16_t SimGetU16(const uint8_t *bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

static void SimPutU16(uint8_t *bytes, uint16_t value)
{
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

static void SimPutU32(uint8_t *bytes, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

static uint16_t SimChecksum(const uint8_t *payload, uint16_t n)
{
    uint16_t sum = 0;
    for (uint16_t i = 0; i < n; i++)
        sum = static_cast<uint16_t>(sum + payload[i]);
    return sum;
}

// ---- frames ------------------------------------------------------------

int SimBuildFrame(uint8_t *report, uint16_t command, const uint8_t *payload,
                  uint16_t n, uint16_t checksumError)
{
    if (n > SIM_MAX_PAYLOAD)
        return 0;
    std::memset(report, 0, SIM_REPORT_SIZE);
    report[0] = 0x55;
    report[1] = 0xAA;
    SimPutU16(report + 2, command);
    SimPutU16(report + 4, n);
    if (n > 0)
        std::memcpy(report + 6, payload, n);
    SimPutU16(report + 6 + n,
              static_cast<uint16_t>(SimChecksum(report + 6, n) + checksumError));
    report[8 + n] = 0x16;
    return 1;
}

// Takes a received report apart.  Returns 1 with the command, the payload
// (inside report) and its length when the report holds a valid frame, 0
// when the sync, length, end byte or checksum is wrong.
static int SimDecodeFrame(const uint8_t *report, uint16_t *command,
                          const uint8_t **payload, uint16_t *n)
{
    if (report[0] != 0x55 || report[1] != 0xAA)
        return 0;
    const uint16_t length = SimGetU16(report + 4);
    if (length + SIM_FRAME_OVERHEAD > SIM_REPORT_SIZE)
        return 0;
    if (report[8 + length] != 0x16)
        return 0;
    if (SimChecksum(report + 6, length) != SimGetU16(report + 6 + length))
        return 0;
    *command = SimGetU16(report + 2);
    *payload = report + 6;
    *n = length;
    return 1;
}

// Every answer leaves through here, so the faults that spoil answers act in
// one place.
static void SimSendFrame(uint16_t command, const uint8_t *payload, uint16_t n)
{
    if (Controller.faults[SIM_FAULT_GARBAGE]) {
        uint8_t noise[SIM_REPORT_SIZE];
        for (int i = 0; i < SIM_REPORT_SIZE; i++)
            noise[i] = static_cast<uint8_t>(i * 73 + 11);
        SimDeliverReport(noise, sizeof noise);
    }
    uint8_t report[SIM_REPORT_SIZE];
    const uint16_t checksumError = Controller.faults[SIM_FAULT_BAD_CHECKSUM] ? 1 : 0;
    if (SimBuildFrame(report, command, payload, n, checksumError))
        SimDeliverReport(report, sizeof report);
}

static void SimSendAck(uint16_t acknowledgedCode)
{
    if (Controller.faults[SIM_FAULT_NO_ACK])
        return;
    uint8_t payload[2];
    SimPutU16(payload, acknowledgedCode);
    SimSendFrame(SIM_COMMAND_ACK, payload, sizeof payload);
}

// ---- configuration -------------------------------------------------------

// Offsets 0 to 25, the part the reply and the write share.
static void SimPackConfigSettings(uint8_t *out)
{
    const SimConfigRecord &c = SimConfig;
    out[0] = c.airframeType;
    out[1] = c.receiverType;
    SimPutU16(out + 2, c.lowVoltage);
    SimPutU16(out + 4, c.landingVoltage);
    out[6] = c.failsafeMode;
    out[7] = c.byteSetting;
    const int16_t gains[9] = {c.attitudeGain, c.heightGain, c.gpsGain,
                              c.levelVelocity, c.verticalVelocity,
                              c.gimbalRollGain, c.gimbalPitchGain,
                              c.gainSettingA, c.gainSettingB};
    for (int i = 0; i < 9; i++)
        SimPutU16(out + 8 + 2 * i, static_cast<uint16_t>(gains[i]));
}

// The 54-byte configuration reply: settings at 0, the four info values at
// 26, the opaque block at 42.
static void SimPackConfigReply(uint8_t *out)
{
    SimPackConfigSettings(out);
    SimPutU32(out + 26, SimConfig.infoValue1);
    SimPutU32(out + 30, SimConfig.infoValue2);
    SimPutU32(out + 34, SimConfig.infoValue3);
    SimPutU32(out + 38, SimConfig.infoValue4);
    std::memcpy(out + 42, SimConfig.opaqueBytes, sizeof SimConfig.opaqueBytes);
}

// The 38-byte configuration write: settings at 0, the opaque block at 26;
// the info values are not part of it.
static void SimUnpackConfigWrite(const uint8_t *in)
{
    SimConfigRecord &c = SimConfig;
    c.airframeType = in[0];
    c.receiverType = in[1];
    c.lowVoltage = SimGetU16(in + 2);
    c.landingVoltage = SimGetU16(in + 4);
    c.failsafeMode = in[6];
    c.byteSetting = in[7];
    int16_t *gains[9] = {&c.attitudeGain, &c.heightGain, &c.gpsGain,
                         &c.levelVelocity, &c.verticalVelocity,
                         &c.gimbalRollGain, &c.gimbalPitchGain,
                         &c.gainSettingA, &c.gainSettingB};
    for (int i = 0; i < 9; i++)
        *gains[i] = static_cast<int16_t>(SimGetU16(in + 8 + 2 * i));
    std::memcpy(c.opaqueBytes, in + 26, sizeof c.opaqueBytes);
}

// ---- live values ---------------------------------------------------------

// Seconds since the controller was powered on, at `when`.
static double SimSecondsAt(SimClock::time_point when)
{
    return std::chrono::duration<double>(when - Controller.poweredOn).count();
}

static int16_t SimWave(double t, double amplitude, double radiansPerSecond, double phase)
{
    return static_cast<int16_t>(std::lround(amplitude * std::sin(radiansPerSecond * t + phase)));
}

static void SimPutS16(uint8_t *bytes, int16_t value)
{
    SimPutU16(bytes, static_cast<uint16_t>(value));
}

// The 29-byte real-time payload at `t` seconds: attitude, heading, height
// and speed readouts that drift, sticks sweeping, a bar rising and falling,
// flags coming and going, the calibration state, and the controller locked
// for a few seconds now and then while no calibration runs.
static void SimPackRealTime(uint8_t *out, double t)
{
    SimPutS16(out + 0, SimWave(t, 120, 0.9, 0));                        // roll, /10
    SimPutS16(out + 2, SimWave(t, 90, 0.7, 1));                         // pitch
    SimPutS16(out + 4, static_cast<int16_t>(std::lround(std::fmod(t * 150, 3600))));  // heading
    SimPutS16(out + 6, static_cast<int16_t>(1234 + SimWave(t, 50, 0.1, 0)));          // height
    SimPutS16(out + 8, SimWave(t, 30, 0.5, 0));
    SimPutS16(out + 10, SimWave(t, 25, 0.4, 2));
    SimPutS16(out + 12, static_cast<int16_t>(52 + SimWave(t, 10, 0.3, 0)));
    out[14] = static_cast<uint8_t>(168 - static_cast<int>(std::fmod(t / 20, 15)));  // battery
    SimPutS16(out + 15, SimWave(t, 150, 0.35, 0));                      // climb, /100
    out[17] = static_cast<uint8_t>(SimWave(t, 100, 0.8, 0));            // sticks
    out[18] = static_cast<uint8_t>(SimWave(t, 100, 0.6, 0.5));
    out[19] = static_cast<uint8_t>(50 + SimWave(t, 50, 0.25, 0));       // throttle 0..100
    out[20] = static_cast<uint8_t>(SimWave(t, 100, 0.45, 2));
    for (int k = 0; k < 4; k++)
        out[21 + k] = static_cast<uint8_t>(SimWave(t, 60, 1.1, k));
    const double barPhase = std::fmod(t, 6) / 3;  // 0 to 2 over six seconds
    out[25] = static_cast<uint8_t>(std::lround(18 * (barPhase < 1 ? barPhase : 2 - barPhase)));

    uint16_t flags = 0;
    const bool lit[] = {t > 3,
                        std::sin(0.5 * t) > 0,
                        std::fmod(t, 4) < 1,
                        std::sin(0.9 * t + 1) > 0.3,
                        std::fmod(t, 10) > 7,
                        std::sin(0.2 * t) > 0,
                        std::fmod(t, 3) < 1.5};
    for (int bit = 0; bit < 7; bit++)
        flags = static_cast<uint16_t>(flags | (lit[bit] ? 1 << bit : 0));
    if (std::sin(1.3 * t) > 0.5)
        flags |= 0x0100;
    if (std::fmod(t, 7) < 2)
        flags |= 0x0200;
    if (std::fmod(t, 15) > 12)
        flags |= 0x0800;
    uint8_t status = Controller.calibStatus;
    if (Controller.calibrating) {
        flags |= SIM_FLAG_CALIBRATING;
        status = static_cast<uint8_t>(status | SIM_STATUS_RUNNING);
    } else if (std::fmod(t, 40) >= 20 && std::fmod(t, 40) < 26) {
        flags |= SIM_FLAG_LOCKED;
    }
    SimPutU16(out + 26, flags);
    out[28] = status;
}

// Sensor check 1, 31 bytes: accelerations and rates (/100), field and
// angles (/10), voltage (/10), pressure (/10, at the odd offset 25) and two
// temperatures (/100), each with a little noise.
static void SimPackSensor1(uint8_t *out, double t)
{
    const int16_t values[12] = {
        SimWave(t, 12, 3.1, 0), SimWave(t, 9, 2.7, 1), static_cast<int16_t>(981 + SimWave(t, 4, 4.3, 0)),
        SimWave(t, 40, 1.9, 0), SimWave(t, 35, 1.7, 2), SimWave(t, 20, 1.3, 1),
        static_cast<int16_t>(2135 + SimWave(t, 30, 0.4, 0)), static_cast<int16_t>(-452 + SimWave(t, 25, 0.5, 1)),
        static_cast<int16_t>(4021 + SimWave(t, 20, 0.6, 2)),
        SimWave(t, 120, 0.9, 0), SimWave(t, 90, 0.7, 1),
        static_cast<int16_t>(std::lround(std::fmod(t * 150, 3600)))};
    for (int i = 0; i < 12; i++)
        SimPutS16(out + 2 * i, values[i]);
    out[24] = static_cast<uint8_t>(166 - static_cast<int>(std::fmod(t / 20, 15)));
    SimPutU16(out + 25, static_cast<uint16_t>(10132 + SimWave(t, 3, 0.2, 0)));
    SimPutS16(out + 27, static_cast<int16_t>(3625 + SimWave(t, 40, 0.05, 0)));
    SimPutS16(out + 29, static_cast<int16_t>(2810 + SimWave(t, 25, 0.03, 1)));
}

// Milliseconds into the current GPS week by the system clock: the GPS
// epoch is 6 January 1980, and GPS time runs 18 leap seconds ahead of UTC.
static uint32_t SimGpsTimeOfWeek()
{
    using namespace std::chrono;
    const int64_t unixMs =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const int64_t gpsMs = unixMs - 315964800000LL + 18000;
    return static_cast<uint32_t>(gpsMs % 604800000LL);
}

// Sensor check 2, 22 bytes: a position near 47.3977 N 8.5456 E that wanders
// by centimetres, dilutions (/100), the time of week, 14 satellites,
// velocities (/100) and the altitude (/10).
static void SimPackSensor2(uint8_t *out, double t)
{
    SimPutU32(out + 0, static_cast<uint32_t>(473977000 + SimWave(t, 30, 0.13, 0)));
    SimPutU32(out + 4, static_cast<uint32_t>(85456000 + SimWave(t, 30, 0.11, 1)));
    SimPutS16(out + 8, static_cast<int16_t>(87 + SimWave(t, 5, 0.2, 0)));
    SimPutS16(out + 10, static_cast<int16_t>(124 + SimWave(t, 6, 0.2, 1)));
    SimPutU32(out + 12, SimGpsTimeOfWeek());
    out[16] = 14;
    out[17] = static_cast<uint8_t>(SimWave(t, 30, 0.5, 0));
    out[18] = static_cast<uint8_t>(SimWave(t, 30, 0.4, 1));
    out[19] = static_cast<uint8_t>(SimWave(t, 10, 0.3, 2));
    SimPutS16(out + 20, static_cast<int16_t>(4081 + SimWave(t, 20, 0.1, 0)));
}

// ---- commands ------------------------------------------------------------

static void SimAnswerConfigRequest()
{
    uint8_t reply[SIM_CONFIG_REPLY_LENGTH];
    SimPackConfigReply(reply);
    uint16_t n = SIM_CONFIG_REPLY_LENGTH;
    if (Controller.faults[SIM_FAULT_SHORT_REPLY])
        n = SIM_SHORT_REPLY_LENGTH;
    SimSendFrame(SIM_COMMAND_CONFIG, reply, n);
}

static void SimAnswerRequest(const uint8_t *payload, uint16_t n, double t)
{
    if (n != SIM_REQUEST_LENGTH)
        return;
    uint8_t record[SIM_SENSOR_1_LENGTH];
    switch (payload[0]) {
    case SIM_REQUEST_CONFIG:
        SimAnswerConfigRequest();
        break;
    case SIM_REQUEST_SENSOR_1:
        SimPackSensor1(record, t);
        SimSendFrame(SIM_COMMAND_SENSOR_1, record, SIM_SENSOR_1_LENGTH);
        break;
    case SIM_REQUEST_SENSOR_2:
        SimPackSensor2(record, t);
        SimSendFrame(SIM_COMMAND_SENSOR_2, record, SIM_SENSOR_2_LENGTH);
        break;
    default:
        break;  // other sub-codes mean nothing
    }
}

// Starts the calibration of the command; one already running is replaced.
// The controller's frames carry the running flag and the kind + 128 until
// it is acknowledged (SimFinishCalibration).
static void SimStartCalibration(const uint8_t *payload, uint16_t n, SimClock::time_point now)
{
    for (const SimCalibrationKind &kind : SIM_CALIBRATIONS) {
        if (kind.code != payload[0] || kind.length != n || n < 2)
            continue;
        if (n == 3)
            Controller.reverseFlags = payload[2];
        const int ms = Controller.calibDurationMs >= 0 ? Controller.calibDurationMs : kind.durationMs;
        Controller.calibStatus = kind.status;
        Controller.calibrating = true;
        Controller.calibEnds = now + std::chrono::milliseconds(ms);
        return;
    }
}

static void SimFinishCalibration()
{
    Controller.calibrating = false;
    SimSendAck(SIM_CALIBRATION_ACK);
}

static void SimStoreConfigWrite(const uint8_t *payload, uint16_t n)
{
    if (n != SIM_CONFIG_WRITE_LENGTH)
        return;
    SimUnpackConfigWrite(payload);
    SimSendAck(SIM_COMMAND_CONFIG);
}

// The controller confirms before it restarts.  The restart itself keeps the
// configuration and the USB link, so nothing else changes.
static void SimAnswerReset(uint16_t n)
{
    if (n != SIM_RESET_LENGTH)
        return;
    SimSendAck(SIM_COMMAND_RESET);
}

static void SimControllerActOnFrame(uint16_t command, const uint8_t *payload,
                                    uint16_t n, SimClock::time_point now)
{
    switch (command) {
    case SIM_COMMAND_REQUEST:
        SimAnswerRequest(payload, n, SimSecondsAt(now));
        if (n == SIM_REQUEST_LENGTH && payload[0] == SIM_REQUEST_CONFIG)
            SimScheduleOwnChange(now);
        break;
    case SIM_COMMAND_CALIBRATE:
        SimStartCalibration(payload, n, now);
        break;
    case SIM_COMMAND_CONFIG:
        SimStoreConfigWrite(payload, n);
        if (n == SIM_CONFIG_WRITE_LENGTH)
            SimScheduleOwnChange(now);
        break;
    case SIM_COMMAND_RESET:
        SimAnswerReset(n);
        break;
    default:
        // Unknown codes are ignored as the firmware ignores them.
        break;
    }
}

static void SimControllerActOnReport(const uint8_t *report, SimClock::time_point now)
{
    uint16_t command = 0;
    const uint8_t *payload = nullptr;
    uint16_t n = 0;
    if (SimDecodeFrame(report, &command, &payload, &n))
        SimControllerActOnFrame(command, payload, n, now);
}

// ---- scheduling ----------------------------------------------------------

void SimControllerReset(bool demo)
{
    Controller = SimControllerRecord{};
    Controller.calibDurationMs = -1;
    Controller.streamRate = demo ? SIM_DEFAULT_STREAM_RATE : 0;
    Controller.ownChangeDelayMs = demo ? SIM_DEMO_OWN_CHANGE_MS : -1;
    SimConfig = demo ? SIM_DEMO_CONFIG : SIM_FACTORY_CONFIG;
    Replay = SimReplayRecord{};
}

void SimSetReplay(const std::vector<SimReplayFrame> &frames)
{
    SimGuard guard;
    Replay = SimReplayRecord{};
    Replay.frames = frames;
}

size_t SimReplayPosition()
{
    SimGuard guard;
    return Replay.next;
}

void SimControllerOpened()
{
    Replay.next = 0;
    Replay.scheduled = false;
}

static bool SimReplaying()
{
    return !Replay.frames.empty();
}

// When replay frame `index` is due.
static SimClock::time_point SimReplayDue(size_t index)
{
    return Replay.start + std::chrono::duration_cast<SimClock::duration>(std::chrono::milliseconds(
                              Replay.frames[index].timeMs - Replay.frames[0].timeMs));
}

void SimControllerDisconnect()
{
    Controller.first = 0;
    Controller.count = 0;
    // Without power the calibration is abandoned; the stream starts again
    // when the controller is back.
    Controller.calibrating = false;
    Controller.streamScheduled = false;
}

void SimSetFaultLocked(SimFault fault, bool on)
{
    const int index = static_cast<int>(fault);
    if (index >= 0 && index < SIM_FAULT_COUNT)
        Controller.faults[index] = on;
}

void SimSetFault(SimFault fault, bool on)
{
    SimGuard guard;
    SimSetFaultLocked(fault, on);
}

bool SimFaultOn(SimFault fault)
{
    const int index = static_cast<int>(fault);
    return index >= 0 && index < SIM_FAULT_COUNT && Controller.faults[index];
}

void SimSetStreamRate(int framesPerSecond)
{
    SimGuard guard;
    if (framesPerSecond < 0)
        framesPerSecond = 0;
    if (framesPerSecond > SIM_MAX_STREAM_RATE)
        framesPerSecond = SIM_MAX_STREAM_RATE;
    Controller.streamRate = framesPerSecond;
    Controller.streamScheduled = false;
}

int SimStreamRate()
{
    SimGuard guard;
    return Controller.streamRate;
}

void SimSetCalibrationDuration(int milliseconds)
{
    SimGuard guard;
    Controller.calibDurationMs = milliseconds;
}

SimStreamCounters SimStreamCount()
{
    SimGuard guard;
    return Controller.counters;
}

void SimControllerReceive(const uint8_t *report, SimClock::time_point now)
{
    if (Controller.count == SIM_CONTROLLER_INBOX)
        return;
    SimReceivedReport &slot =
        Controller.inbox[(Controller.first + Controller.count) % SIM_CONTROLLER_INBOX];
    std::memcpy(slot.bytes, report, SIM_REPORT_SIZE);
    slot.due = now + std::chrono::milliseconds(SIM_REPLY_DELAY_MS);
    Controller.count++;
}

static SimClock::duration SimStreamPeriod()
{
    return std::chrono::duration_cast<SimClock::duration>(std::chrono::nanoseconds(1000000000LL)) /
           Controller.streamRate;
}

// What the controller does next.
enum SimEventKind {
    SIM_EVENT_NONE,
    SIM_EVENT_ANSWER,        // act on the oldest received report
    SIM_EVENT_CALIBRATED,    // the running calibration ends
    SIM_EVENT_FRAME,         // the next real-time frame is due
    SIM_EVENT_OWN_CHANGE,    // the controller changes its own configuration
};

// The earliest of the controller's events, ties in the order of the enum.
// quiet: also the events that send nothing (the own change).
static SimEventKind SimNextEventKind(SimClock::time_point *when, bool quiet = true)
{
    SimEventKind kind = SIM_EVENT_NONE;
    auto consider = [&](SimEventKind k, SimClock::time_point at) {
        if (kind == SIM_EVENT_NONE || at < *when) {
            kind = k;
            *when = at;
        }
    };
    if (Controller.count > 0)
        consider(SIM_EVENT_ANSWER, Controller.inbox[Controller.first].due);
    if (Controller.calibrating)
        consider(SIM_EVENT_CALIBRATED, Controller.calibEnds);
    if (SimReplaying()) {
        if (Replay.scheduled && Replay.next < Replay.frames.size())
            consider(SIM_EVENT_FRAME, SimReplayDue(Replay.next));
    } else if (Controller.streamRate > 0 && Controller.streamScheduled) {
        consider(SIM_EVENT_FRAME, Controller.nextFrame);
    }
    if (quiet && Controller.ownChangeScheduled)
        consider(SIM_EVENT_OWN_CHANGE, Controller.ownChangeAt);
    return kind;
}

// Sends the real-time frame due now.  When the host cannot take it (no
// handle, or the buffer full), nothing can change until the host next
// calls in, so every frame due up to `until` meets the same fate and is
// accounted at once instead of being built one by one.
static void SimStreamFrame(SimClock::time_point until)
{
    const SimClock::duration period = SimStreamPeriod();
    uint8_t payload[SIM_REALTIME_LENGTH];
    SimPackRealTime(payload, SimSecondsAt(Controller.nextFrame));
    uint8_t report[SIM_REPORT_SIZE];
    SimBuildFrame(report, SIM_COMMAND_REALTIME, payload, SIM_REALTIME_LENGTH, 0);
    const int taken = SimDeliverReport(report, sizeof report);
    uint64_t frames = 1;
    if (taken <= 0 && until > Controller.nextFrame)
        frames += static_cast<uint64_t>((until - Controller.nextFrame) / period);
    if (taken != 0)
        Controller.counters.framesSent += frames;  // sent to a listening host
    if (taken < 0)
        Controller.counters.framesLost += frames;
    Controller.nextFrame += period * static_cast<int64_t>(frames);
}

// Sends the replay frame due now, as recorded.
static void SimReplayFrameOut()
{
    const SimReplayFrame &frame = Replay.frames[Replay.next++];
    uint8_t report[SIM_REPORT_SIZE];
    SimBuildFrame(report, SIM_COMMAND_REALTIME, frame.payload, SIM_REALTIME_LENGTH, 0);
    const int taken = SimDeliverReport(report, sizeof report);
    if (taken != 0)
        Controller.counters.framesSent++;
    if (taken < 0)
        Controller.counters.framesLost++;
}

void SimControllerAdvance(SimClock::time_point now)
{
    if (SimReplaying() && !Replay.scheduled) {
        Replay.scheduled = true;
        Replay.start = now;
    }
    if (!Controller.running) {
        Controller.running = true;
        Controller.poweredOn = now;
    }
    if (Controller.streamRate > 0 && !Controller.streamScheduled) {
        Controller.streamScheduled = true;
        Controller.nextFrame = now + SimStreamPeriod();
    }
    for (;;) {
        SimClock::time_point when;
        const SimEventKind kind = SimNextEventKind(&when);
        if (kind == SIM_EVENT_NONE || when > now)
            return;
        switch (kind) {
        case SIM_EVENT_ANSWER: {
            // Taken off the ring before acting on it, so the ring is
            // consistent while the answers go out.
            SimReceivedReport received = Controller.inbox[Controller.first];
            Controller.first = (Controller.first + 1) % SIM_CONTROLLER_INBOX;
            Controller.count--;
            SimControllerActOnReport(received.bytes, received.due);
            break;
        }
        case SIM_EVENT_CALIBRATED:
            SimFinishCalibration();
            break;
        case SIM_EVENT_OWN_CHANGE:
            Controller.ownChangeScheduled = false;
            SimChangeOwnConfigLocked();
            break;
        case SIM_EVENT_FRAME: {
            if (SimReplaying()) {
                SimReplayFrameOut();
                break;
            }
            // Frames run up to the next other event, so answers keep their
            // place in time among them.
            Controller.streamScheduled = false;
            SimClock::time_point other;
            const bool more = SimNextEventKind(&other) != SIM_EVENT_NONE;
            Controller.streamScheduled = true;
            SimStreamFrame(more && other < now ? other : now);
            break;
        }
        case SIM_EVENT_NONE:
            return;
        }
    }
}

bool SimControllerNextEvent(SimClock::time_point *when)
{
    return SimNextEventKind(when, false) != SIM_EVENT_NONE;
}
