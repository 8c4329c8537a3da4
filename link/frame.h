// Frames exchanged with the flight controller, one frame per USB HID report.
//
// Output report (65 bytes, handed to hid_write):
//   0        report id 0
//   1, 2     sync 0x55 0xAA
//   3, 4     command code, u16 little-endian
//   5, 6     payload length n, u16 little-endian (at most FRAME_MAX_PAYLOAD)
//   7        n payload bytes
//   7 + n    checksum of the payload, u16 little-endian (see Verify)
//   9 + n    end byte 0x16
//   10 + n   zero padding up to 65 bytes
//
// Input frame (as the device read delivers it, without report id):
//   0, 1 sync, 2, 3 command, 4, 5 length n, 6 payload, 6 + n checksum,
//   8 + n end byte.  A frame fills n + 9 bytes; the rest of the report is
//   ignored.
//
// Command codes (link/protocol.h) to the controller: 0 request (sub-code,
// 0), 4 calibration, 5 configuration write (38 bytes), 6 restart (0, 0).
// From the controller: 1 real-time data, 2 and 3 sensor-check records, 5
// configuration reply (54 bytes), 15 acknowledgement; every other code is
// accepted and ignored.
#pragma once

#include <cstdint>

#include "link/state.h"  // Com, TxBuffer, FrameWriteFailed

enum {
    FRAME_SYNC_1 = 0x55,            // first byte of every frame
    FRAME_SYNC_2 = 0xAA,            // second byte of every frame
    FRAME_END = 0x16,               // byte behind the checksum
    FRAME_OVERHEAD = 9,             // sync, command, length, checksum, end
    FRAME_OUTPUT_REPORT_SIZE = 65,  // report id + 64 bytes of report data
    FRAME_MAX_PAYLOAD = 55,         // the most that fits in one 64-byte report
};

// Who hears of the link's traffic.  link/ names no feature: the table is
// defined in app/ (app/callbacks.cpp, beside the callback table).  A null
// entry hears nothing.
struct LinkListenerTable {
    // A frame was handed to the device and taken by it.
    void (*frameSent)(uint16_t command, const uint8_t *payload, uint16_t length);
    // An acknowledgement (command 15) of `code` was received.
    void (*acknowledged)(uint16_t code);
};
extern const LinkListenerTable LinkListeners;

// Checksum of a payload.
//   data   the first byte; may be nullptr when count is 0
//   count  number of bytes summed
// Returns the sum of the count bytes, each taken as 0 to 255, modulo 65536.
// An empty payload has checksum 0.
uint16_t Verify(const uint8_t *data, uint16_t count);

// Frames a payload and writes it to the controller as one output report.
//   command  command code
//   payload  the payload bytes, as a rule TxBuffer; not changed
//   length   payload length in bytes
// Builds the 65-byte report in Com.txReport (layout above, padding zeroed so
// no byte of an earlier report goes out again) and hands it to
// hid_write(handle, Com.txReport, 65) (DeviceWrite).  A failed or short
// write is not repeated and the operator is not told; it sets
// FrameWriteFailed, and hidapi's reason goes to standard error.  A write
// the device took is told to LinkListeners.frameSent.
// Returns 1 once the report has been handed to the device.  Returns 0 and
// touches neither Com.txReport nor the device when Com.connected is 0, when
// no device is open (handle is nullptr), when length exceeds
// FRAME_MAX_PAYLOAD (the frame would not fit one report and a cut frame
// would carry a wrong length) or when payload is nullptr with a non-zero
// length.
int FrameData(uint16_t command, const uint8_t *payload, uint16_t length);

// Decides whether the report just read into Com.rxReport is a frame.
//   bytesRead  the result of the read: the number of bytes read, 0 on a
//              time-out, negative on a read error
// The checks run in this order and the first that fails drops the report:
// bytesRead above 0; sync bytes 0x55 0xAA; command and length taken into
// Com.rxCommand and Com.rxLength; the n + 9 bytes of the frame lie inside
// the bytes read (and inside rxReport); checksum field taken into
// Com.rxChecksum; end byte 0x16 at byte 8 + n; Verify over the n payload
// bytes equals the checksum field.  No byte at or beyond bytesRead is read.
// Returns 1 when the report is a frame, with rxCommand, rxLength and
// rxChecksum describing it, and 0 when it is dropped (the fields then hold
// whatever the checks reached).  Every command code is accepted.
int AcceptFrame(int bytesRead);
