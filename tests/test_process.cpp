// The shipped executables as processes: without a display that can be
// reached the program ends at once with exit status -1 (255), one line on
// standard error and no window; the benches find their resource files from
// any working directory.
#include "tests/support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Outcome {
    int status;          // exit status, or -1 when it did not exit normally
    std::string errors;  // what it wrote to standard error
};

// Runs `program` with `arguments`, the environment `environment` (and nothing
// else but the sanitizer settings) and the working directory `directory`,
// its standard error into `errorFile`.
Outcome RunProcess(const std::string &program, const std::vector<std::string> &arguments,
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
    if (spawned != 0)
        return {-1, "not started"};
    int status = 0;
    const bool exited = waitpid(child, &status, 0) == child && WIFEXITED(status);
    const std::vector<uint8_t> errors = ReadBytes(errorFile);
    return {exited ? WEXITSTATUS(status) : -1, std::string(errors.begin(), errors.end())};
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
