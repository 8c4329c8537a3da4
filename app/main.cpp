// rotordesk: configuration and monitoring of the flight controller.  The
// executable links its device backend: the real hidapi for rotordesk, the
// simulated controller for rotordesk-demo.
//
// rotordesk-demo alone takes one option: --replay FILE makes the simulated
// controller stream a flight recording (monitor/replay.h) instead of its
// own values.  A recording that cannot be read ends the program with one
// line on standard error and exit status 1 before any window opens; a
// malformed command line ends it with status 2.  A recording whose last
// line was cut is replayed without it, after one line that says so.
#include "app/shell.h"

#ifdef ROTORDESK_DEMO
#include "files/history_store.h"
#include "monitor/replay.h"
#include "sim/sim.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes --replay FILE out of argv; returns the exit status to end with, or
// 0 to go on.
int TakeReplayOption(int *argc, char *argv[])
{
    for (int i = 1; i < *argc; i++) {
        if (std::strcmp(argv[i], "--replay") != 0)
            continue;
        if (i + 1 >= *argc) {
            std::fprintf(stderr, "rotordesk-demo: --replay needs a recording file\n");
            return 2;
        }
        std::vector<RecordedFrame> recorded;
        std::string error;
        std::string note;
        if (!ReadRecording(argv[i + 1], &recorded, &error, &note)) {
            std::fprintf(stderr, "rotordesk-demo: %s\n", error.c_str());
            return 1;
        }
        if (!note.empty())
            std::fprintf(stderr, "rotordesk-demo: %s\n", note.c_str());
        std::vector<SimReplayFrame> frames(recorded.size());
        for (size_t k = 0; k < recorded.size(); k++) {
            frames[k].timeMs = recorded[k].timeMs;
            std::memcpy(frames[k].payload, recorded[k].payload, sizeof frames[k].payload);
        }
        std::vector<RecordedFrame>().swap(recorded);  // one copy less while the replay is set
        SimSetReplay(frames);
        for (int j = i; j + 2 <= *argc; j++)
            argv[j] = argv[j + 2];
        *argc -= 2;
        return 0;
    }
    return 0;
}

}  // namespace
#endif

int main(int argc, char *argv[])
{
#ifdef ROTORDESK_DEMO
    if (const int status = TakeReplayOption(&argc, argv); status != 0)
        return status;
    UseDemoHistory();  // the simulated aircraft never mix with real ones
#endif
    return ProgramMain(argc, argv);
}
