// Shared by the benches: the process's CPU time, the wall clock and the
// operator's connection switch.
#pragma once

#include "app/panelset.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <chrono>
#include <sys/resource.h>

// User and system CPU time of the whole process so far, in seconds.
inline double ProcessCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Seconds of the steady clock.
inline double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Turns CONNECT_SWITCH to `on` as the operator would, unless it is so.
inline void SetConnected(bool on)
{
    int now = 0;
    GetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, &now);
    if ((now == 1) != on)
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
}
