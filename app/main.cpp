// rotordesk: configuration and monitoring of the flight controller.  The
// executable links its device backend: the real hidapi for rotordesk, the
// simulated controller for rotordesk-demo.
//
// rotordesk-demo alone takes two options.  --replay FILE makes the
// simulated controller stream a flight recording (monitor/replay.h)
// instead of its own values.  --unplug AFTER[,BACK] gives it a loose
// cable: AFTER seconds after each connect the cable is pulled, and the
// controller is back BACK seconds later (3 by default), so that the
// automatic reconnect shows.  A recording that cannot be read ends the
// program with one line on standard error and exit status 1 before any
// window opens; a malformed command line ends it with status 2.  A
// recording whose last line was cut is replayed without it, after one line
// that says so.
#include "app/shell.h"
#include "link/reader.h"

#ifdef ROTORDESK_DEMO
#include "files/history_store.h"
#include "monitor/replay.h"
#include "sim/sim.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes --unplug AFTER[,BACK] out of argv; returns the exit status to end
// with, or 0 to go on.
int TakeUnplugOption(int *argc, char *argv[])
{
    for (int i = 1; i < *argc; i++) {
        if (std::strcmp(argv[i], "--unplug") != 0)
            continue;
        double after = 0, back = 3;
        char *end = nullptr;
        if (i + 1 < *argc) {
            after = std::strtod(argv[i + 1], &end);
            if (*end == ',')
                back = std::strtod(end + 1, &end);
        }
        if (end == nullptr || *end != 0 || !(after > 0 && after < 86400) || !(back >= 0 && back < 86400)) {
            std::fprintf(stderr, "rotordesk-demo: --unplug needs AFTER[,BACK] in seconds, e.g. 15,3\n");
            return 2;
        }
        SimSetLooseCable(int(after * 1000), int(back * 1000));
        for (int j = i; j + 2 <= *argc; j++)
            argv[j] = argv[j + 2];
        *argc -= 2;
        return 0;
    }
    return 0;
}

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
    if (const int status = TakeUnplugOption(&argc, argv); status != 0)
        return status;
    UseDemoHistory();  // the simulated aircraft never mix with real ones
#endif
    LinkUseReader(1);  // the device is read on a thread of its own
    return ProgramMain(argc, argv);
}
