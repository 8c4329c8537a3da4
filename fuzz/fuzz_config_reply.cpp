// A configuration reply of any length: a valid command-5 frame around the
// input bytes (up to the 55 that fit one report), handed to the
// configuration decoder as the receive loop hands it over, then queued and
// received through the receive loop itself.
//
// Round trip: after a whole reply (54 bytes or more) the pages show what
// the controller holds, so a write pressed at once must send the reply's
// settings back byte for byte: payload bytes 0 to 25 as in the reply, a
// selection of 0 (nothing chosen) only as its default (airframe 1,
// receiver 2, failsafe 1), and twelve zero bytes for the opaque block.
#include "app/shell.h"
#include "fuzz/fuzz_support.h"
#include "link/frame.h"
#include "params/config.h"
#include "params/readback.h"
#include "sim/sim.h"
#include "ui/panels.h"
#include "ui/uitest.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace {

void Fail(const char *what)
{
    std::fprintf(stderr, "rotordesk fuzz: %s\n", what);
    std::abort();
}

// Presses WRITE_BUTTON on BASIC_PAGE, where it sends at once, and checks
// the configuration write against the reply in `reply`.
void CheckWriteSendsReplyBack(const uint8_t *reply)
{
    FuzzKeepWrittenLogShort();
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX);
    const size_t before = SimWrittenReports().size();
    UiTestClick(MAIN_PANEL, WRITE_BUTTON);
    if (SimWrittenReports().size() != before + 1)
        Fail("WRITE_BUTTON on BASIC_PAGE did not send one report");
    const std::vector<uint8_t> &report = SimWrittenReports().back();
    if (report.size() != FRAME_OUTPUT_REPORT_SIZE || report[3] != CONFIG_COMMAND || report[4] != 0 ||
        report[5] != CONFIG_WRITE_LENGTH || report[6] != 0)
        Fail("the write is not a 38-byte command-5 frame");
    uint8_t expected[CONFIG_WRITE_LENGTH] = {};
    std::memcpy(expected, reply, 26);
    if (expected[0] == 0)
        expected[0] = 1;
    if (expected[1] == 0)
        expected[1] = 2;
    if (expected[6] == 0)
        expected[6] = 1;
    const uint8_t *sent = report.data() + 7;
    for (int i = 0; i < CONFIG_WRITE_LENGTH; ++i)
        if (sent[i] != expected[i]) {
            std::fprintf(stderr, "rotordesk fuzz: write byte %d is %02X, the reply gave %02X\n", i,
                         sent[i], expected[i]);
            Fail("a write after a reply did not send the reply's settings back");
        }
}

}  // namespace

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

    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);
    SimQueueFrame(5, data, n);
    FuzzReceiveTick();
    FuzzDrainInput();
    if (n >= CONFIG_REPLY_LENGTH)
        CheckWriteSendsReplyBack(data);
    FuzzDrainInput();
    return 0;
}
