// The shipped executables as processes: without a display that can be
// reached, or one that never answers, the program ends with exit status -1
// (255), one line on standard error and no window, and leaves no process
// behind; so it does with a resource file that will not load; the benches
// find their resource files from any working directory.
#include "tests/support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <optional>
#include <spawn.h>
#include <string>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Outcome {
    int status;          // exit status, or -1 when it did not exit normally
    std::string errors;  // what it wrote to standard error
};

// Starts `program` with `arguments`, the environment `environment` (and
// nothing else but the sanitizer settings) and the working directory
// `directory`, its standard error into `errorFile`.  Returns its process id,
// or -1 when it cannot be started.
pid_t StartProcess(const std::string &program, const std::vector<std::string> &arguments,
                   const std::vector<std::string> &environment, const std::string &directory,
                   const std::string &errorFile)
{
    // The sanitizer settings of a sanitizer build reach the child too; they
    // change nothing the program does.
    std::vector<std::string> entries = environment;
    for (const char *name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char *value = std::getenv(name); value != nullptr)
            entries.push_back(std::string(name) + "=" + value);
    std::vector<char *> envp;
    for (const std::string &entry : entries)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    std::vector<char *> argv = {const_cast<char *>(program.c_str())};
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

// Waits up to `limit` until `done` holds, looking every 10 ms; true when
// it did.
bool WaitFor(const std::function<bool()> &done, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// A program that has not ended after this long hangs; it is killed.
constexpr std::chrono::seconds HANG_LIMIT(60);

// Runs the program as StartProcess starts it until it ends, or kills it
// after HANG_LIMIT.
Outcome RunProcess(const std::string &program, const std::vector<std::string> &arguments,
                   const std::vector<std::string> &environment, const std::string &directory,
                   const std::string &errorFile)
{
    const pid_t child = StartProcess(program, arguments, environment, directory, errorFile);
    if (child < 0)
        return {-1, "not started"};
    int status = 0;
    const bool ended = WaitFor([&] { return waitpid(child, &status, WNOHANG) == child; }, HANG_LIMIT);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    const std::vector<uint8_t> errors = ReadBytes(errorFile);
    std::string text(errors.begin(), errors.end());
    if (!ended)
        text += "(hung, killed)";
    return {ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

// A display server that takes connections and never answers: a listening
// socket for the first display number from 500 on that nobody uses, where
// the X client library looks first, in the abstract socket namespace, so
// that nothing of it stays on disk.
class SilentDisplay {
public:
    SilentDisplay()
    {
        socket_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        for (number_ = 500; socket_ >= 0 && number_ < 1000; ++number_) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string name = "/tmp/.X11-unix/X" + std::to_string(number_);
            std::memcpy(address.sun_path + 1, name.data(), name.size());  // leading 0: abstract
            const socklen_t size = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            if (bind(socket_, reinterpret_cast<sockaddr *>(&address), size) == 0 && listen(socket_, 16) == 0)
                return;
        }
        ADD_FAILURE() << "no free display number for the silent display";
    }
    ~SilentDisplay() { close(socket_); }
    SilentDisplay(const SilentDisplay &) = delete;
    SilentDisplay &operator=(const SilentDisplay &) = delete;
    // The program's environment on this display, with `home` as its home
    // and preference folder.
    std::vector<std::string> Environment(const std::string &home) const
    {
        return {"HOME=" + home, "ROTORDESK_CONFIG_DIR=" + home, "DISPLAY=:" + std::to_string(number_)};
    }
    // Whether a client has connected (and waits for the answer that never
    // comes).
    bool Connected() const
    {
        pollfd waiting = {socket_, POLLIN, 0};
        return poll(&waiting, 1, 0) == 1;
    }

private:
    int socket_ = -1;
    int number_ = 0;
};

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::vector<uint8_t> stat = ReadBytes(entry.path().string() + "/stat");
        const std::string text(stat.begin(), stat.end());
        // "pid (name) state ppid ...": the name may hold anything but the last ')'
        const size_t close = text.rfind(')');
        if (close == std::string::npos)
            continue;
        char state = 0;
        int ppid = 0;
        if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == parent)
            children.push_back(pid_t(std::stoi(name)));
    }
    return children;
}

TEST(Process, WithoutADisplayTheProgramEndsWithMinusOne)
{
    const std::string config = ScratchDir("process");
    const std::string runtimeDir = ScratchDir("process-runtime");  // holds no compositor
    const std::vector<std::string> base = {"HOME=" + config, "ROTORDESK_CONFIG_DIR=" + config};
    const std::vector<std::vector<std::string>> displays = {
        {},                                           // none at all
        {"DISPLAY=:97"},                              // no server there
        {"QT_QPA_PLATFORM=xcb", "DISPLAY=:97"},
        {"QT_QPA_PLATFORM=wayland", "XDG_RUNTIME_DIR=" + runtimeDir},
        {"QT_QPA_PLATFORM=nosuchplatform"},
    };
    for (const std::vector<std::string> &display : displays) {
        std::vector<std::string> environment = base;
        environment.insert(environment.end(), display.begin(), display.end());
        const std::string shown = display.empty() ? "no display" : display.back();
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = RunProcess(ROTORDESK_DEMO_PATH, {}, environment, config, config + "/errors.txt");
        EXPECT_EQ(outcome.status, 255) << shown;  // main returned -1, no abort
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        // one line that says why
        EXPECT_EQ(outcome.errors.rfind("rotordesk: cannot start the user interface: ", 0), 0u)
            << shown << ": " << outcome.errors;
        EXPECT_GT(outcome.errors.size(), 45u) << shown;
        EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << shown << ": " << outcome.errors;
        EXPECT_FALSE(FileExists(config + "/VelmoraNote.txt"));
    }
}

TEST(Process, TheDemoRefusesARecordingItCannotReplayBeforeAnyWindow)
{
    const std::string dir = ScratchDir("process-replay");
    WriteBytes(dir + "/settings.cfg", std::vector<uint8_t>(272, 0));
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string error;
    } cases[] = {
        {{"--replay", dir + "/missing.csv"}, 1,
         "rotordesk-demo: cannot open the recording " + dir + "/missing.csv\n"},
        {{"--replay", dir + "/settings.cfg"}, 1,
         "rotordesk-demo: " + dir + "/settings.cfg: not a recording (no time_ms column)\n"},
        {{"--replay"}, 2, "rotordesk-demo: --replay needs a recording file\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.error);
        // The offscreen screen would let a window open and the program run
        // on: only a refusal before the window ends it.
        const Outcome outcome = RunProcess(ROTORDESK_DEMO_PATH, c.arguments,
                                           {"HOME=" + dir, "ROTORDESK_CONFIG_DIR=" + dir,
                                            "QT_QPA_PLATFORM=offscreen"},
                                           dir, dir + "/errors.txt");
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.errors, c.error);
    }
}

TEST(Process, TheDemoReplaysACutRecordingWithoutItsLastLineAndSaysSo)
{
    const std::string dir = ScratchDir("process-replay-cut");
    std::string header = "time_ms", line = "0";
    for (const char *key : {"readout1", "readout2", "readout3", "readout4", "readout5", "readout6",
                            "readout7", "readout8", "readout9", "stick1", "stick2", "stick3",
                            "stick4", "value1", "value2", "value3", "value4", "level", "flags",
                            "calib"}) {
        header += std::string(",raw_") + key;
        line += ",0";
    }
    const std::string path = dir + "/cut.csv";
    const std::string content = header + "\n" + line + "\n" + line.substr(0, 7);
    WriteBytes(path, std::vector<uint8_t>(content.begin(), content.end()));
    const std::string errorFile = dir + "/errors.txt";
    const pid_t demo = StartProcess(ROTORDESK_DEMO_PATH, {"--replay", path},
                                    {"HOME=" + dir, "ROTORDESK_CONFIG_DIR=" + dir,
                                     "QT_QPA_PLATFORM=offscreen"},
                                    dir, errorFile);
    ASSERT_GT(demo, 0);
    std::string errors;
    const bool said = WaitFor(
        [&] {
            const std::vector<uint8_t> bytes = ReadBytes(errorFile);
            errors.assign(bytes.begin(), bytes.end());
            return errors.find('\n') != std::string::npos;
        },
        HANG_LIMIT);
    // The whole lines are played: the program goes on to its window.
    int status = 0;
    const bool stillRunning = waitpid(demo, &status, WNOHANG) == 0;
    kill(demo, SIGKILL);
    waitpid(demo, nullptr, 0);
    ASSERT_TRUE(said);
    EXPECT_EQ(errors.substr(0, errors.find('\n') + 1),
              "rotordesk-demo: " + path + ": the last line (3) is incomplete and was left out\n");
    EXPECT_TRUE(stillRunning) << errors;
}

TEST(Process, ADisplayThatNeverAnswersEndsStartUpAfterTheTimeLimit)
{
    const std::string config = ScratchDir("process-silent");
    const SilentDisplay silent;
    const Outcome outcome =
        RunProcess(ROTORDESK_DEMO_PATH, {}, silent.Environment(config), config, config + "/errors.txt");
    EXPECT_EQ(outcome.status, 255);
    EXPECT_EQ(outcome.errors,
              "rotordesk: cannot start the user interface: the window system did not answer "
              "within 5 seconds\n");
}

TEST(Process, KillingTheProgramDuringTheDisplayCheckLeavesNoProcessBehind)
{
    // Processes orphaned below this one come to it rather than to init, so
    // that the test sees anything of the program that outlives it.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    const std::string config = ScratchDir("process-orphan");
    const SilentDisplay silent;
    const pid_t program =
        StartProcess(ROTORDESK_DEMO_PATH, {}, silent.Environment(config), config, config + "/errors.txt");
    ASSERT_GT(program, 0);
    const bool waiting = WaitFor([&] { return silent.Connected(); }, std::chrono::seconds(20));
    const std::vector<pid_t> helpers = ChildrenOf(program);
    kill(program, SIGKILL);
    waitpid(program, nullptr, 0);
    ASSERT_TRUE(waiting) << "the program never reached the display";
    EXPECT_TRUE(helpers.empty()) << helpers.size() << " processes beside the program at the display check";
    std::vector<pid_t> left;
    WaitFor([&] { return (left = ChildrenOf(getpid())).empty(); }, std::chrono::seconds(5));
    EXPECT_TRUE(left.empty()) << left.size() << " processes outlived the program";
    for (const pid_t orphan : left) {
        kill(orphan, SIGKILL);
        waitpid(orphan, nullptr, 0);
    }
}

// Start-up with a resource file that will not load: -1 and one line that
// names the file and says what is wrong with it.  The program runs from a
// copy in a folder of its own, where no resource file lies beside it.
TEST(Process, AFaultyResourceFileEndsStartUpWithOneLineNamingIt)
{
    const std::string dir = ScratchDir("process-resources");
    const std::string bin = dir + "/bin", ui = dir + "/ui", home = dir + "/home", runtime = dir + "/run";
    for (const std::string &folder : {bin, ui, home, runtime})
        std::filesystem::create_directories(folder);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);  // as Qt wants it
    std::filesystem::copy_file(ROTORDESK_DEMO_PATH, bin + "/rotordesk-demo");
    std::filesystem::permissions(bin + "/rotordesk-demo", std::filesystem::perms::owner_all);
    std::vector<uint8_t> good = ReadBytes(std::string(std::getenv("ROTORDESK_UI_DIR")) + "/uc.u");
    std::vector<uint8_t> damaged = good;
    const std::string marker = "AIRFRAME_CLOSE_4";  // in panel 5's form
    auto at = std::search(damaged.begin(), damaged.end(), marker.begin(), marker.end());
    ASSERT_NE(at, damaged.end());
    *at ^= 0x20;
    const std::string prefix = "rotordesk: cannot load the user interface: ";
    const std::string uc = ui + "/uc.u";

    enum Kind { MISSING, DAMAGED, TEXT, FIFO };
    struct Case {
        const char *name;
        Kind kind;
        std::string line;  // the whole of standard error, or its start for MISSING
    } cases[] = {
        {"missing", MISSING, prefix + "uc.u: missing (looked in " + ui + ", " + bin},
        {"panel 5 damaged", DAMAGED, prefix + uc + ": damaged (entry panel5.ui fails its checksum)\n"},
        {"no resource file", TEXT, prefix + uc + ": not a resource file\n"},
        {"a FIFO", FIFO, prefix + uc + ": not a regular file\n"},
    };
    for (const Case &c : cases) {
        std::filesystem::remove(uc);
        std::optional<FifoGuard> fifo;
        if (c.kind == DAMAGED)
            WriteBytes(uc, damaged);
        else if (c.kind == TEXT)
            WriteBytes(uc, std::vector<uint8_t>(200, 'u'));
        else if (c.kind == FIFO)
            fifo.emplace(uc, good);
        const Outcome outcome = RunProcess(bin + "/rotordesk-demo", {},
                                           {"HOME=" + home, "ROTORDESK_CONFIG_DIR=" + home,
                                            "XDG_RUNTIME_DIR=" + runtime, "QT_QPA_PLATFORM=offscreen",
                                            "ROTORDESK_UI_DIR=" + ui},
                                           home, dir + "/errors.txt");
        EXPECT_EQ(outcome.status, 255) << c.name;
        if (c.kind == MISSING) {
            EXPECT_EQ(outcome.errors.rfind(c.line, 0), 0u) << outcome.errors;
            EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << outcome.errors;
        } else {
            EXPECT_EQ(outcome.errors, c.line) << c.name;
        }
    }
}

TEST(Process, BenchesFindTheResourceFilesFromAnyWorkingDirectory)
{
    const std::string out = ScratchDir("process-bench");
    const Outcome outcome = RunProcess(ROTORDESK_BENCH_SCREENSHOTS_PATH, {out},
                                {"HOME=" + out, "QT_QPA_PLATFORM=offscreen"}, "/", out + "/errors.txt");
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_TRUE(FileExists(out + "/main-en-page0.png"));
    EXPECT_TRUE(FileExists(out + "/main-zh-page0.png"));
}

}  // namespace
