// Shared set-up of the test programs; see support.h.
#include "tests/support.h"

#include "app/callbacks.h"
#include "app/shell.h"
#include "link/state.h"
#include "monitor/plot.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Initialises the runtime on the first call only, while the test seam is switched on and the
// recorded pop-ups are cleared on every call.
void StartRuntime()
{
    static bool started = false;
    if (!started) {
        // Static, so the argument strings stay valid after this function returns.
        static char name[] = "rotordesk-test";
        static char *argv[] = {name, nullptr};
        SetCallbackTable(CallbackTable, CallbackTableSize);
        // A failed assertion returns before `started` is set, so the next call tries again.
        ASSERT_EQ(InitCVIRTE(nullptr, argv, nullptr), 1) << "set QT_QPA_PLATFORM=offscreen";
        started = true;
    }
    UiTestEnable(1);
    UiTestClearPopups();
    UiTestWhilePopupOpen({});
}

StillPlotClock::StillPlotClock() : saved_(PlotClock)
{
    // A lambda without captures converts to the plain function pointer PlotClock needs, which
    // works because `now` is static. `now` is not reset here: it carries over from an earlier
    // guard.
    PlotClock = [] { return now; };
}

StillPlotClock::~StillPlotClock() { PlotClock = saved_; }

StillWallClock::StillWallClock() : saved_(WallClock)
{
    // Half a second in: the few milliseconds between an arrival and its
    // dispatch on a moving PlotClock never turn the second shown.
    now = At(14, 3, 12) + 500;
    WallClock = [] { return now; };
}

StillWallClock::~StillWallClock() { WallClock = saved_; }

int64_t StillWallClock::At(int hour, int minute, int second)
{
    const std::time_t today = std::time(nullptr);
    std::tm local{};
    localtime_r(&today, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // -1 lets mktime work out whether daylight saving applies at that hour, which may differ from
    // the present moment.
    local.tm_isdst = -1;
    return int64_t(std::mktime(&local)) * 1000;
}

int ControlInt(int panel, int control)
{
    // The check below does not end the function, so a failed read returns this marker.
    int value = -9999;
    EXPECT_EQ(GetCtrlVal(panel, control, &value), 0) << "control " << control;
    return value;
}

double ControlReal(int panel, int control)
{
    double value = -9999;
    EXPECT_EQ(GetCtrlVal(panel, control, &value), 0) << "control " << control;
    return value;
}

std::string ControlText(int panel, int control)
{
    char text[256] = "?";
    EXPECT_EQ(GetCtrlVal(panel, control, text, sizeof text), 0) << "control " << control;
    return text;
}

int ControlAttribute(int panel, int control, int attribute)
{
    int value = -1;
    EXPECT_EQ(GetCtrlAttribute(panel, control, attribute, &value), 0) << "control " << control;
    return value;
}

std::string ScratchDir(const std::string &name)
{
    const char *base = std::getenv("ROTORDESK_TEST_TMP");
    fs::path dir = fs::path(base != nullptr ? base : fs::temp_directory_path().string()) /
                   ("rotordesk-" + name);
    // Deletes what an earlier call with the same name left, so two folders in use at once need
    // different names.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::string UseScratchPreference(const std::string &name)
{
    const std::string dir = ScratchDir(name);
    // The variable stays set for the rest of the process. It is set before PreferencePath is asked
    // for the path.
    setenv("ROTORDESK_CONFIG_DIR", dir.c_str(), 1);
    return PreferencePath();
}

std::vector<uint8_t> ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, just as an empty file does.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
}

bool FileExists(const std::string &path)
{
    return fs::exists(path);
}

void LoadAndShowPanels(uint8_t language)
{
    LanguageSetting = language;
    ASSERT_EQ(LoadPanelSet(), 0);
    DisplayPanel(MAIN_PANEL);
}

void ExpectOnePopup(const std::string &title, const std::string &text)
{
    // Fatal on purpose: with no pop-up recorded, the [0] below would read past the end.
    ASSERT_EQ(UiTestPopups().size(), 1u);
    EXPECT_EQ(UiTestPopups()[0].title, title);
    EXPECT_EQ(UiTestPopups()[0].text, text);
}

FifoGuard::FifoGuard(const std::string &path, const std::vector<uint8_t> &rescue)
    : path_(path), rescue_(rescue)
{
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
    // Started last, once the FIFO exists and the members the thread uses are built.
    watcher_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        // The wait releases the mutex, so the destructor can take it and end the three seconds
        // early; true means stopping.
        if (stop_.wait_for(lock, std::chrono::seconds(3), [this] { return stopping_; }))
            return;
        // Opening for writing without waiting succeeds only while a reader
        // holds the FIFO open: the program is waiting in it.
        while (!stop_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stopping_; })) {
            const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                continue;
            const ssize_t written = write(fd, rescue_.data(), rescue_.size());
            (void)written;  // the reader goes on at the FIFO's end either way
            // Closing gives the reader end of file, so even an empty `rescue` frees it.
            close(fd);
        }
    });
}

FifoGuard::~FifoGuard()
{
    {
        // Set under the mutex, so the watcher cannot check the flag, miss the change and then
        // sleep through the notification.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_all();
    // Joined before the unlink and before the members go, since the thread uses path_, rescue_ and
    // the mutex.
    watcher_.join();
    unlink(path_.c_str());
}

FileSizeLimit::FileSizeLimit(uint64_t bytes)
{
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    // Only the soft limit moves; the hard one stays, so the destructor may raise the soft limit
    // again without privileges.
    limit.rlim_cur = rlim_t(bytes);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit goes back before the signal handler, so SIGXFSZ stays ignored for as long as the
    // low limit holds.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
}
