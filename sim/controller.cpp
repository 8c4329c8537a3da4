// The simulated controller's firmware: it decodes the frames the host
// writes, keeps its configuration and answers through the host's input
// buffer.  To add a command: a case in SimControllerActOnFrame and a
// SimAnswer... or SimStore... function beside the others.
#include <cstring>

#include "sim/controller.h"
#include "sim/sim.h"

enum {
    SIM_COMMAND_REQUEST = 0,         // request: sub-code, 0
    SIM_COMMAND_CONFIG = 5,          // configuration write in, reply out
    SIM_COMMAND_RESET = 6,           // restart: 0, 0
    SIM_COMMAND_ACK = 15,            // acknowledgement: acknowledged code, u16
    SIM_REQUEST_CONFIG = 5,          // request sub-code for the configuration
    SIM_REQUEST_LENGTH = 2,          // payload length of a request
    SIM_RESET_LENGTH = 2,            // payload length of a reset
    SIM_CONFIG_WRITE_LENGTH = 38,    // payload length of a configuration write
    SIM_CONFIG_REPLY_LENGTH = 54,    // payload length of a configuration reply
    SIM_MAX_PAYLOAD = 55,            // the most a 64-byte report can carry
    SIM_FRAME_OVERHEAD = 9,          // sync, command, length, checksum, end
};

// One output report received and not yet acted on.
struct SimReceivedReport {
    uint8_t bytes[SIM_REPORT_SIZE];  // report data, without report id
    SimClock::time_point due;        // when the controller acts on it
};

// The controller's state apart from its configuration.
struct SimControllerRecord {
    SimReceivedReport inbox[SIM_CONTROLLER_INBOX];  // received reports, a
                                                    // ring, oldest at first
    int first;                       // index of the oldest received report
    int count;                       // received reports waiting, 0 to
                                     // SIM_CONTROLLER_INBOX
    bool faults[SIM_FAULT_COUNT];    // faults switched on, by SimFault
};

static SimControllerRecord Controller;

extern const SimConfigRecord SIM_FACTORY_CONFIG = {
    1, 3, 1091, 1080, 1, 15,
    100, 100, 100, 60, 40, 100, 100, 0, 0,
    1, 2, 3, 4,
    {2, 3, 4, 0, 0, 5, 0, 0, 0, 0, 0, 0},
};

SimConfigRecord SimConfig = SIM_FACTORY_CONFIG;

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

static void SimAnswerRequest(const uint8_t *payload, uint16_t n)
{
    if (n != SIM_REQUEST_LENGTH)
        return;
    switch (payload[0]) {
    case SIM_REQUEST_CONFIG:
        SimAnswerConfigRequest();
        break;
    default:
        // Sub-codes 2 and 3 ask for the sensor-check records, which this
        // controller does not produce yet; others mean nothing.
        break;
    }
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
                                    uint16_t n)
{
    switch (command) {
    case SIM_COMMAND_REQUEST:
        SimAnswerRequest(payload, n);
        break;
    case SIM_COMMAND_CONFIG:
        SimStoreConfigWrite(payload, n);
        break;
    case SIM_COMMAND_RESET:
        SimAnswerReset(n);
        break;
    default:
        // Calibration (4) is not modelled yet; unknown codes are ignored as
        // the firmware ignores them.
        break;
    }
}

static void SimControllerActOnReport(const uint8_t *report)
{
    uint16_t command = 0;
    const uint8_t *payload = nullptr;
    uint16_t n = 0;
    if (SimDecodeFrame(report, &command, &payload, &n))
        SimControllerActOnFrame(command, payload, n);
}

// ---- scheduling ----------------------------------------------------------

void SimControllerReset()
{
    Controller = SimControllerRecord{};
    SimConfig = SIM_FACTORY_CONFIG;
}

void SimControllerDisconnect()
{
    Controller.first = 0;
    Controller.count = 0;
}

void SimSetFault(SimFault fault, bool on)
{
    const int index = static_cast<int>(fault);
    if (index >= 0 && index < SIM_FAULT_COUNT)
        Controller.faults[index] = on;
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

void SimControllerAdvance(SimClock::time_point now)
{
    while (Controller.count > 0 && Controller.inbox[Controller.first].due <= now) {
        // Taken off the ring before acting on it, so the ring is consistent
        // while the answers go out.
        SimReceivedReport received = Controller.inbox[Controller.first];
        Controller.first = (Controller.first + 1) % SIM_CONTROLLER_INBOX;
        Controller.count--;
        SimControllerActOnReport(received.bytes);
    }
}

bool SimControllerNextEvent(SimClock::time_point *when)
{
    if (Controller.count == 0)
        return false;
    *when = Controller.inbox[Controller.first].due;
    return true;
}
