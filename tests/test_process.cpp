// The shipped executable as a process: without any display it ends at once
// with exit status -1 (255) and opens no window.
#include "tests/support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Runs `program` with exactly the environment `environment`; returns its
// exit status, or -1 when it did not exit normally.
int RunWithEnvironment(const std::string &program, const std::vector<std::string> &environment)
{
    std::vector<char *> envp;
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);
    char *argv[] = {const_cast<char *>(program.c_str()), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(Process, WithoutADisplayTheProgramEndsWithMinusOne)
{
    const std::string config = ScratchDir("process");
    const auto start = std::chrono::steady_clock::now();
    const int status = RunWithEnvironment(ROTORDESK_DEMO_PATH,
                                          {"HOME=" + config, "ROTORDESK_CONFIG_DIR=" + config});
    EXPECT_EQ(status, 255);  // main returned -1
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_FALSE(FileExists(config + "/VelmoraNote.txt"));
}

}  // namespace
