// A configuration reply of any length: a valid command-5 frame around the
// input bytes (up to the 55 that fit one report), handed to the
// configuration decoder as the receive loop hands it over, then queued and
// received through the receive loop itself.
#include "fuzz/fuzz_support.h"
#include "link/frame.h"
#include "params/config.h"
#include "params/readback.h"
#include "sim/sim.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzStartProgram();
    FuzzConnect();
    const uint16_t n = static_cast<uint16_t>(std::min<size_t>(size, FRAME_MAX_PAYLOAD));
    const uint16_t checksum = Verify(data, n);
    const uint8_t header[] = {FRAME_SYNC_1, FRAME_SYNC_2, 5, 0, static_cast<uint8_t>(n), 0};
    const uint8_t trailer[] = {static_cast<uint8_t>(checksum), static_cast<uint8_t>(checksum >> 8),
                               FRAME_END};

    // As the receive loop leaves it: the report at the start of rxReport,
    // accepted as a frame, then the command-5 branch.
    std::memset(Com.rxReport, 0, sizeof Com.rxReport);
    std::memcpy(Com.rxReport, header, sizeof header);
    if (n > 0)
        std::memcpy(Com.rxReport + sizeof header, data, n);
    std::memcpy(Com.rxReport + sizeof header + n, trailer, sizeof trailer);
    if (AcceptFrame(SIM_REPORT_SIZE) != 1 || Com.rxCommand != 5 || Com.rxLength != n)
        std::abort();  // a valid frame was refused
    const int goesOn = ConfigReply();
    if (goesOn != 0 && goesOn != 1)
        std::abort();

    SimQueueFrame(5, data, n);
    FuzzReceiveTick();
    FuzzDrainInput();
    return 0;
}
