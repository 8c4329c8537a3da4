// Any input reports through acceptance and dispatch by the receive loop,
// with the pages loaded and the link on.
//
// The input is a script of up to 16 reports.  Each starts with a control
// byte c:
//   c even: a raw report of 1 + (c >> 1) % 64 bytes follows (fewer at the
//           end of the input), queued as the controller would send it;
//   c odd:  a valid frame follows: command code (2 bytes, little-endian),
//           then (c >> 1) % 56 payload bytes, framed with sync, length,
//           checksum and end byte, so every command code and payload
//           length reaches dispatch.
// Each report is followed by one tick of RECEIVE_TIMER.
#include "fuzz/fuzz_support.h"
#include "sim/sim.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStartProgram();
    FuzzConnect();
    size_t at = 0;
    for (int reports = 0; reports < 16 && at < size; reports++) {
        const uint8_t control = data[at++];
        if ((control & 1) == 0) {
            const size_t n = std::min<size_t>(1 + (control >> 1) % SIM_REPORT_SIZE, size - at);
            if (n == 0)
                break;
            SimQueueReport(data + at, n);
            at += n;
        } else {
            if (size - at < 2)
                break;
            const uint16_t command = static_cast<uint16_t>(data[at] | data[at + 1] << 8);
            at += 2;
            const size_t n = std::min<size_t>((control >> 1) % 56, size - at);
            SimQueueFrame(command, data + at, static_cast<uint16_t>(n));
            at += n;
        }
        FuzzReceiveTick();
    }
    FuzzDrainInput();
    return 0;
}
