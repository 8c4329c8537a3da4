// What the link benches share: the program's window brought up as the
// program brings it up, the connection switch worked as the operator works
// it, and percentiles of measured times.
#pragma once

#include "app/shell.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <algorithm>
#include <vector>

// Starts the runtime (the callback table set beforehand), records pop-ups
// instead of waiting for someone to dismiss them, loads the English panels,
// shows the main window on MONITOR_PAGE and lets it settle.  False when the
// runtime or a panel does not start.
inline bool BenchShowMainWindow(char *argv[])
{
    if (InitCVIRTE(nullptr, argv, nullptr) == 0)
        return false;
    UiTestEnable(1);
    LanguageSetting = LANGUAGE_ENGLISH;
    if (LoadPanelSet() < 0)
        return false;
    DisplayPanel(MAIN_PANEL);
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);
    UiTestRunFor(300);
    return true;
}

// Clicks CONNECT_SWITCH when it is not already in the wanted position.
inline void BenchSetConnected(bool on)
{
    int now = 0;
    GetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, &now);
    if ((now == 1) != on)
        UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
}

// The value below which the fraction q of `values` lies (q 0.5: median);
// 0 for no values.
inline double BenchPercentile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(q * double(values.size() - 1) + 0.5))];
}
