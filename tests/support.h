// Shared set-up of the test programs: the runtime on the offscreen screen,
// the program's callback table, the pop-up recorder, scratch folders and
// files.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <vector>

// Starts the runtime once per test program (offscreen), installs the
// callback table and turns the ui test seam on.  Call it in every test.
void StartRuntime();

// StartRuntime, the simulated controller in scripted mode, and every record
// of the program back to its state at start (not connected, nothing pending,
// sensor check off, the parameter block, the settings record, the real-time
// and sensor-check records zero, no message shown yet).  Panels are not
// loaded.
void StartAfresh();

// StartAfresh, then as a pilot begins: the panels of `language` (1 Chinese,
// 2 English) loaded and the main window shown, the connect switch switched
// on (the test fails unless the link opens), and the pop-ups and file
// dialogs recorded so far cleared.
void StartConnected(uint8_t language);

// The controller sends one valid frame and a tick of RECEIVE_TIMER on the
// current MAIN_PANEL takes it; fails the test when either does not happen.
void DeliverFrame(uint16_t command, const std::vector<uint8_t> &payload);

// Ticks RECEIVE_TIMER on the current MAIN_PANEL until `done` holds, for at
// most `timeoutMs` of wall time (the controller answers a few milliseconds
// after a command; a tick never waits for it).  Returns done().
bool TickReceiveUntil(const std::function<bool()> &done, int timeoutMs = 2000);

// What a control holds, read through the runtime; the test fails when the
// control cannot be read that way.
int ControlInt(int panel, int control);
double ControlReal(int panel, int control);
std::string ControlText(int panel, int control);
int ControlAttribute(int panel, int control, int attribute);

// A new, empty folder for one test, under the build tree.
std::string ScratchDir(const std::string &name);

// Points the preference file at a fresh scratch folder and returns the
// preference file's path (the file itself is not created).
std::string UseScratchPreference(const std::string &name);

std::vector<uint8_t> ReadBytes(const std::string &path);
void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes);
bool FileExists(const std::string &path);

// Loads the nine panels of `language` (1 Chinese, 2 English) as start-up
// does and shows the main window; fails the test when a panel will not load.
void LoadAndShowPanels(uint8_t language);

// For its lifetime, the program's clock (PlotClock: the chart's, the
// recording's and the calibration countdown's) stands still at `now`,
// which the test moves by hand.
class StillPlotClock {
public:
    StillPlotClock();
    ~StillPlotClock();
    StillPlotClock(const StillPlotClock &) = delete;
    StillPlotClock &operator=(const StillPlotClock &) = delete;
    static inline int64_t now = 1000000;

private:
    int64_t (*saved_)(void);
};

// For its lifetime, the wall clock (WallClock: the times of day the window
// shows) stands still at `now`, 14:03:12.500 local time today to begin
// with, which the test moves by hand.
class StillWallClock {
public:
    StillWallClock();
    ~StillWallClock();
    StillWallClock(const StillWallClock &) = delete;
    StillWallClock &operator=(const StillWallClock &) = delete;
    // WallClock's reading at hour:minute:second local time today.
    static int64_t At(int hour, int minute, int second);
    static inline int64_t now = 0;

private:
    int64_t (*saved_)(void);
};

// Expects that exactly one pop-up was shown since the last clear, with this
// title and text.
void ExpectOnePopup(const std::string &title, const std::string &text);

// The file-size limit of the process (RLIMIT_FSIZE) at `bytes` while it
// lives, as a disk that fills up there: a write past it fails (EFBIG, with
// SIGXFSZ ignored instead of ending the test).
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    rlimit saved_{};
    void (*savedHandler_)(int) = nullptr;
};

// A FIFO at `path`, for the cases of a file that is no regular file.  A
// program that opens it for reading and waits there for a writer would
// hang the test; so from a few seconds on, as long as the guard lives, it
// writes `rescue` into the FIFO for each reader found waiting and closes
// it again.  The test then goes on and fails on what was read, not by
// hanging.  A program that refuses the FIFO never meets the guard.
class FifoGuard {
public:
    FifoGuard(const std::string &path, const std::vector<uint8_t> &rescue = {});
    ~FifoGuard();
    FifoGuard(const FifoGuard &) = delete;
    FifoGuard &operator=(const FifoGuard &) = delete;

private:
    std::string path_;
    std::vector<uint8_t> rescue_;
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopping_ = false;
    std::thread watcher_;
};
