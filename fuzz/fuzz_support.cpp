// Shared set-up of the fuzz targets; see fuzz_support.h.
#include "fuzz/fuzz_support.h"

#include "app/callbacks.h"
#include "app/shell.h"
#include "files/history.h"
#include "link/connect.h"
#include "link/frame.h"
#include "sim/sim.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

const std::string &FuzzScratchDir()
{
    static std::string dir;
    if (dir.empty()) {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/rotordesk-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("rotordesk fuzz: scratch folder");
            std::abort();
        }
        dir = pattern;
    }
    return dir;
}

void FuzzWriteFile(const std::string &path, const uint8_t *data, size_t size)
{
    FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) ||
        std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::abort();
    }
}

void FuzzStartProgram() { FuzzStartProgramOn("offscreen"); }

void FuzzStartProgramOn(const char *platform)
{
    static bool started = false;
    if (started)
        return;
    started = true;
    setenv("QT_QPA_PLATFORM", platform, 1);
    setenv("ROTORDESK_UI_DIR", ROTORDESK_FUZZ_UI_DIR, 0);
    setenv("ROTORDESK_CONFIG_DIR", FuzzScratchDir().c_str(), 1);
    static char name[] = "rotordesk-fuzz";
    static char *argv[] = {name, nullptr};
    SetCallbackTable(CallbackTable, CallbackTableSize);
    if (InitCVIRTE(nullptr, argv, nullptr) != 1) {
        std::fprintf(stderr, "rotordesk fuzz: the runtime did not start\n");
        std::abort();
    }
    UiTestEnable(1);
    SimUseScripted();
    LanguageSetting = LANGUAGE_ENGLISH;
    if (LoadPanelSet() != 0) {
        std::fprintf(stderr, "rotordesk fuzz: the panels did not load (ROTORDESK_UI_DIR=%s)\n",
                     std::getenv("ROTORDESK_UI_DIR"));
        std::abort();
    }
    DisplayPanel(MAIN_PANEL);
    // The configuration history in memory only: a fuzz target keeps
    // entries far faster than a pilot does, and must never write into the
    // user's own history.  Its store finds no folder, says so once, here
    // rather than in an input, and stays off.
    const std::string notAFolder = FuzzScratchDir() + "/not-a-folder";
    FuzzWriteFile(notAFolder, nullptr, 0);
    setenv("ROTORDESK_DATA_DIR", (notAFolder + "/history").c_str(), 1);
    StartHistory();
    FlushHistoryStore(10000);
    TakeHistoryStoreResult();
    UiTestClearPopups();
}

void FuzzConnect()
{
    if (Com.connected != 0 && handle != nullptr)
        return;
    SimUseScripted();
    SetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, 0);
    // The click toggles what the screen shows, so the screen first shows the
    // switch off, as it would by the time an operator clicks.
    UiTestFlush();
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    if (Com.connected == 0) {
        std::fprintf(stderr, "rotordesk fuzz: the scripted controller did not connect\n");
        std::abort();
    }
    UiTestClearPopups();
}

void FuzzKeepWrittenLogShort()
{
    if (SimWrittenReports().size() < SIM_WRITTEN_LOG_LIMIT / 2)
        return;
    Disconnect(MAIN_PANEL);
    SetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, 0);
    FuzzConnect();
}

void FuzzDrainInput()
{
    uint8_t report[SIM_REPORT_SIZE];
    if (handle != nullptr)
        while (hid_read_timeout(handle, report, sizeof report, 0) > 0) {
        }
    // Bring the screen up to date with what the ticks wrote, as the next
    // display frame would.  The event loop itself is not run: its timers
    // would tick RECEIVE_TIMER on an empty buffer and wait out the read.
    UiTestFlush();
    UiTestClearPopups();
}

void FuzzReceiveTick()
{
    UiTestTick(MAIN_PANEL, RECEIVE_TIMER);
}
