// What the process holds, read from /proc: its threads and its open file
// descriptors, for the tests that a connection leaves nothing behind.
#pragma once

#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>

// Entries of a /proc/self folder ("/proc/self/task", "/proc/self/fd").
inline int CountProcEntries(const char *folder)
{
    int count = 0;
    if (DIR *dir = opendir(folder)) {
        while (const dirent *entry = readdir(dir))
            count += entry->d_name[0] != '.';
        closedir(dir);
    }
    return count;
}

// The link's own threads now running: those named "rotordesk-..." (the
// reader and the reconnect watch name themselves so), of all the threads
// of the process, which include the toolkit's and a sanitizer's.
inline int CountLinkThreads()
{
    int count = 0;
    if (DIR *dir = opendir("/proc/self/task")) {
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
            std::string name;
            std::getline(comm, name);
            count += name.rfind("rotordesk-", 0) == 0;
        }
        closedir(dir);
    }
    return count;
}

// The link's threads once those that ended have left /proc (a joined thread
// may still be listed for a moment): waits up to 2 s for CountLinkThreads
// to come down to `expected`, and returns the count then.
inline int LinkThreadsSettledAt(int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int count = CountLinkThreads();
    while (count > expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = CountLinkThreads();
    }
    return count;
}

// The process's threads once those that ended have left /proc (a joined
// thread may still be listed for a moment): waits up to 2 s for the count
// to come down to `expected`, and returns the count then.
inline int ThreadsSettledAt(int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    int count = CountProcEntries("/proc/self/task");
    while (count > expected && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        count = CountProcEntries("/proc/self/task");
    }
    return count;
}
