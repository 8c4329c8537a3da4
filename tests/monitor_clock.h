// The set-up shared by the chart and recording tests: the program started
// afresh in one language and connected to the scripted controller, with
// the chart's and the recording's clock (PlotClock) moved by hand, and
// real-time frames delivered at chosen distances through the receive loop.
#pragma once

#include "app/panelset.h"
#include "link/connect.h"
#include "link/state.h"
#include "monitor/plot.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

class MonitorClockTest : public ::testing::Test {
protected:
    using Payload = std::vector<uint8_t>;

    void SetUp() override { Start(LANGUAGE_ENGLISH); }
    void TearDown() override
    {
        Disconnect(MAIN_PANEL);
        PlotClock = savedClock;
    }
    // Afresh in `language`, connected, nothing shown yet.
    void Start(uint8_t language)
    {
        savedClock = PlotClock;
        PlotClock = Now;
        StartConnected(language);
    }
    // The clock the tests move; PlotClock while a test runs.
    static int64_t Now() { return now; }
    // A real-time payload of zeros with the given bytes at their offsets.
    static Payload RealTime(std::initializer_list<std::pair<int, uint8_t>> bytes)
    {
        Payload p(29, 0);
        for (auto [offset, value] : bytes)
            p.at(offset) = value;
        return p;
    }
    // One frame `afterMs` after the last, through a tick of RECEIVE_TIMER.
    static void FrameAt(int64_t afterMs, const Payload &payload)
    {
        now += afterMs;
        DeliverFrame(1, payload);
    }
    // The operator's connection switch, as it shows, to `on`.
    static void SetConnected(bool on)
    {
        UiTestFlush();
        if (ControlInt(MAIN_PANEL, CONNECT_SWITCH) != (on ? 1 : 0))
            UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
        ASSERT_EQ(Com.connected, on ? 1 : 0);
    }

    static inline int64_t now = 1000000;
    int64_t (*savedClock)(void) = nullptr;
};
