// Frames as the wire carries them, built by the tests byte by byte: sync
// 55 AA, the command and the payload's length (16 bits each, little-endian),
// the payload, its checksum (the sum of its bytes, 16 bits, little-endian)
// and the end byte 16.  The checksum is computed here, never with the
// program's own function, so that a test sees a fault in the program's.
// Nothing of the program is included: the Qt-free and the threaded builds
// use it too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// An input report from the controller is 64 bytes; an output report to it
// is 65, the report id 0 first.
constexpr size_t WIRE_INPUT_REPORT_SIZE = 64;
constexpr size_t WIRE_OUTPUT_REPORT_SIZE = 65;

// The checksum of a frame carrying `payload`: the sum of its bytes,
// modulo 2^16.
inline uint16_t FrameChecksum(const std::vector<uint8_t> &payload)
{
    uint16_t sum = 0;
    for (uint8_t b : payload)
        sum = static_cast<uint16_t>(sum + b);
    return sum;
}

// The frame of `command` with `payload`, as the controller sends it: zeros
// after it up to the 64 bytes of an input report (a frame longer than
// that, as one spread over several reports, is returned whole).
inline std::vector<uint8_t> InputFrame(uint16_t command, const std::vector<uint8_t> &payload)
{
    const size_t n = payload.size();
    const uint16_t sum = FrameChecksum(payload);
    std::vector<uint8_t> frame(std::max(n + 9, WIRE_INPUT_REPORT_SIZE), 0);
    frame[0] = 0x55;
    frame[1] = 0xAA;
    frame[2] = static_cast<uint8_t>(command & 0xFF);
    frame[3] = static_cast<uint8_t>(command >> 8);
    frame[4] = static_cast<uint8_t>(n & 0xFF);
    frame[5] = static_cast<uint8_t>((n >> 8) & 0xFF);
    std::copy(payload.begin(), payload.end(), frame.begin() + 6);
    frame[6 + n] = static_cast<uint8_t>(sum & 0xFF);
    frame[7 + n] = static_cast<uint8_t>(sum >> 8);
    frame[8 + n] = 0x16;
    return frame;
}

// The output report that carries the frame of `command` with `payload`,
// as the program must write it: report id 0, the frame, zeros up to 65
// bytes.
inline std::vector<uint8_t> OutputReport(uint16_t command, const std::vector<uint8_t> &payload)
{
    const std::vector<uint8_t> frame = InputFrame(command, payload);
    const size_t frameLength = payload.size() + 9;
    std::vector<uint8_t> report(std::max(frameLength + 1, WIRE_OUTPUT_REPORT_SIZE), 0);
    std::copy(frame.begin(), frame.begin() + static_cast<long>(frameLength), report.begin() + 1);
    return report;
}
