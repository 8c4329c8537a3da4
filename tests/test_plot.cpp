// The strip chart of the monitor page, fed with real-time frames through
// the receive loop from the scripted simulated controller, on a clock the
// tests move by hand.
#include "monitor/plot.h"
#include "tests/monitor_clock.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

class PlotTest : public MonitorClockTest {
protected:
    static void Redraw() { ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_PLOT_TIMER), 1); }
    static UiTestChartTrace Trace(int series)
    {
        return UiTestChartTraceOf(MONITOR_PAGE, MONITOR_PLOT, series);
    }
    // A fixed value axis from `low` to `high`, chosen as the pilot does.
    static void FixValueAxis(double low, double high)
    {
        ASSERT_EQ(UiTestEnterValue(MONITOR_PAGE, MONITOR_PLOT_Y_MIN, -100000), 0);
        ASSERT_EQ(UiTestEnterValue(MONITOR_PAGE, MONITOR_PLOT_Y_MAX, high), 0);
        ASSERT_EQ(UiTestEnterValue(MONITOR_PAGE, MONITOR_PLOT_Y_MIN, low), 0);
        ASSERT_EQ(UiTestChooseItem(MONITOR_PAGE, MONITOR_PLOT_Y_MODE, 1), 0);
    }
    // Each axis shows a few distinct labels: never the thousands that
    // freeze the window, never none while it has a range.
    static void ExpectFewDistinctTickLabels(const std::string &when)
    {
        SCOPED_TRACE(when);
        const UiTestChartTicks ticks = UiTestChartTickLabels(MONITOR_PAGE, MONITOR_PLOT);
        for (const std::vector<std::string> *axis : {&ticks.time, &ticks.value}) {
            EXPECT_GE(axis->size(), 2u);
            EXPECT_LE(axis->size(), 12u);
            EXPECT_EQ(std::set<std::string>(axis->begin(), axis->end()).size(), axis->size())
                << "labels repeat";
        }
    }
    static std::vector<int> ShownTraces()
    {
        std::vector<int> shown;
        for (int k = 0; k < MONITOR_SERIES_COUNT; k++)
            if (Trace(k).shown)
                shown.push_back(k);
        return shown;
    }
};

TEST_F(PlotTest, StartsWithTheFirstThreeReadoutsOverTenSecondsEachInItsColour)
{
    FrameAt(0, RealTime({{0, 92}, {2, 33}, {4, 0x7A}, {5, 0x01}}));  // 9.2, 3.3, 37.8
    Redraw();
    EXPECT_EQ(ShownTraces(), (std::vector<int>{0, 1, 2}));
    const struct {
        int series;
        const char *caption;
        unsigned colour;
        double value;
    } expected[] = {{0, "Readout 1", 0x1f77b4, 9.2}, {1, "Readout 2", 0xd62728, 3.3},
                    {2, "Readout 3", 0x2ca02c, 37.8}};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.caption);
        const UiTestChartTrace trace = Trace(e.series);
        EXPECT_EQ(trace.caption, e.caption);
        EXPECT_EQ(trace.colour, e.colour);
        ASSERT_EQ(trace.points.size(), 1u);
        EXPECT_NEAR(trace.points[0].second, e.value, 1e-4);
        EXPECT_LE(trace.points[0].first, 0.0);
        EXPECT_GT(trace.points[0].first, -0.1);
    }
    EXPECT_EQ(UiTestChartAxes(MONITOR_PAGE, MONITOR_PLOT)[0], -10.0);
    EXPECT_EQ(UiTestChartAxes(MONITOR_PAGE, MONITOR_PLOT)[1], 0.0);
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++)
        EXPECT_EQ(ControlInt(MONITOR_PAGE, MONITOR_SERIES[k].box), k < 3 ? 1 : 0) << k;
    // A screen reader reads the chart's name and each series' latest value.
    EXPECT_EQ(UiTestAccessibleName(MONITOR_PAGE, MONITOR_PLOT), "Live chart");
    UiTestFlush();
    EXPECT_EQ(UiTestAccessibleDescription(MONITOR_PAGE, MONITOR_PLOT),
              "Readout 1 9.2; Readout 2 3.3; Readout 3 37.8");
}

TEST_F(PlotTest, SeriesArePlottedAsThePageShowsThem)
{
    for (int box : {MONITOR_PLOT_SERIES_1, MONITOR_PLOT_SERIES_2, MONITOR_PLOT_SERIES_3,
                    MONITOR_PLOT_SERIES_5, MONITOR_PLOT_SERIES_9, MONITOR_PLOT_SERIES_11,
                    MONITOR_PLOT_SERIES_12, MONITOR_PLOT_SERIES_14, MONITOR_PLOT_SERIES_18})
        UiTestClick(MONITOR_PAGE, box);
    UiTestClick(MONITOR_PAGE, MONITOR_REVERSE_3);
    // readout5 100 (sign flipped), readout9 -150, stick2 50 (negated with
    // its box clear), stick3 -20 (mirrored: box checked), doubled1 -128,
    // level 5
    FrameAt(0, RealTime({{8, 100}, {15, 0x6A}, {16, 0xFF}, {18, 50}, {19, 0xEC}, {21, 0x80},
                         {25, 5}}));
    Redraw();
    EXPECT_EQ(ShownTraces(), (std::vector<int>{4, 8, 10, 11, 13, 17}));
    const struct {
        int series;
        const char *caption;
        double value;
        const char *display;  // the page's own display of it
    } expected[] = {
        {4, "Readout 5", -10.0, "-10.0"}, {8, "Readout 9", -1.5, "-1.50"},
        {10, "Stick 2", -50, "-50"},      {11, "Stick 3", 120, "120"},
        {13, "Value 1", -256, "-256"},    {17, "Level", 5, nullptr},
    };
    const int displays[] = {0, 0, 0, 0, MONITOR_READOUT_5, 0, 0, 0, MONITOR_READOUT_9, 0,
                            MONITOR_STICK_2, MONITOR_STICK_3, 0, MONITOR_DOUBLED_1};
    for (const auto &e : expected) {
        SCOPED_TRACE(e.caption);
        const UiTestChartTrace trace = Trace(e.series);
        EXPECT_EQ(trace.caption, e.caption);
        ASSERT_EQ(trace.points.size(), 1u);
        EXPECT_NEAR(trace.points[0].second, e.value, 1e-4);
        if (e.display != nullptr) {
            EXPECT_EQ(UiTestShownText(MONITOR_PAGE, displays[e.series]), e.display);
        }
    }
}

TEST_F(PlotTest, EachPixelColumnKeepsItsLowestAndHighestValue)
{
    // 1000 frames a second for 10 s, readout1 a saw of 0 .. 9.9 per 100 ms.
    for (int k = 0; k < 10000; k++) {
        MonitorShownRecord shown{};
        shown.value[0] = (k % 100) / 10.0;
        now += 1;
        PlotFrame(shown);
    }
    static double x[PLOT_MAX_COLUMNS], low[PLOT_MAX_COLUMNS], high[PLOT_MAX_COLUMNS];
    static bool first[PLOT_MAX_COLUMNS];
    const struct {
        int columns;
        int64_t spanMs;
        int expected;    // columns holding frames
        double low, high;  // of every column
    } cases[] = {
        {100, 10000, 100, 0.0, 9.9},   // 100 frames a column: a whole saw each
        {1000, 10000, 1000, 0.0, 0.9}, // 10 frames a column: a tenth of a saw
        {400, 5000, 400, 0.0, 9.9},    // half the span, 12.5 frames a column
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.columns);
        const int n = PlotDecimate(0, now, c.spanMs, c.columns, x, low, high, first);
        ASSERT_EQ(n, c.expected);
        EXPECT_NEAR(x[0], -double(c.spanMs) + 0.5 * double(c.spanMs) / c.columns, 1e-9);
        EXPECT_NEAR(x[n - 1], -0.5 * double(c.spanMs) / c.columns, 1e-9);
        EXPECT_FLOAT_EQ(float(low[0]), float(c.low));
        EXPECT_TRUE(first[0]) << "the saw rises: its lowest comes first";
        if (c.columns != 400) {
            EXPECT_FLOAT_EQ(float(high[0]), float(c.high));
        }
    }
    // A second with no frames leaves its columns out; frames before the
    // span are not drawn.
    now += 1000;
    EXPECT_EQ(PlotDecimate(0, now, 10000, 10, x, low, high, nullptr), 9);
    EXPECT_EQ(PlotDecimate(0, now + 20000, 10000, 10, x, low, high, nullptr), 0);
}

TEST_F(PlotTest, SpanValueAxisAndPauseFollowThePilot)
{
    FrameAt(0, RealTime({{0, 10}}));
    FrameAt(20, RealTime({{0, 30}}));
    ASSERT_EQ(UiTestChooseItem(MONITOR_PAGE, MONITOR_PLOT_SPAN, 3), 0);  // 60 s
    std::vector<double> axes = UiTestChartAxes(MONITOR_PAGE, MONITOR_PLOT);
    EXPECT_EQ(axes[0], -60.0);
    // fitted to what is shown (readouts 2 and 3 stay 0): 0 .. 3.0 with a
    // twentieth either side, out to whole steps of 0.5
    EXPECT_DOUBLE_EQ(axes[2], -0.5);
    EXPECT_DOUBLE_EQ(axes[3], 3.5);

    ASSERT_EQ(UiTestEnterValue(MONITOR_PAGE, MONITOR_PLOT_Y_MIN, -5), 0);
    ASSERT_EQ(UiTestEnterValue(MONITOR_PAGE, MONITOR_PLOT_Y_MAX, 50), 0);
    ASSERT_EQ(UiTestChooseItem(MONITOR_PAGE, MONITOR_PLOT_Y_MODE, 1), 0);  // fixed
    axes = UiTestChartAxes(MONITOR_PAGE, MONITOR_PLOT);
    EXPECT_EQ(axes[2], -5.0);
    EXPECT_EQ(axes[3], 50.0);
    // A lower end above the upper is no range: the last one stays and shows.
    ASSERT_EQ(UiTestEnterValue(MONITOR_PAGE, MONITOR_PLOT_Y_MIN, 80), 0);
    EXPECT_EQ(UiTestChartAxes(MONITOR_PAGE, MONITOR_PLOT)[2], -5.0);
    EXPECT_EQ(ControlReal(MONITOR_PAGE, MONITOR_PLOT_Y_MIN), -5.0);

    // Paused, the picture stands while the stream goes on into the ring.
    ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_PLOT_PAUSE), 0);
    EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_PLOT_PAUSE), "Resume");
    const auto frozen = Trace(0).points;
    ASSERT_EQ(frozen.size(), 2u);
    FrameAt(500, RealTime({{0, 70}}));
    Redraw();
    EXPECT_EQ(Trace(0).points, frozen);
    EXPECT_EQ(PlotRing.count, 3u);
    ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_PLOT_PAUSE), 0);
    EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_PLOT_PAUSE), "Pause");
    ASSERT_EQ(Trace(0).points.size(), 3u);
    EXPECT_NEAR(Trace(0).points[2].second, 7.0, 1e-4);
}

TEST_F(PlotTest, ChoicesSurviveALanguageSwitchAndTheCaptionsFollowIt)
{
    UiTestClick(MONITOR_PAGE, MONITOR_PLOT_SERIES_2);   // off
    UiTestClick(MONITOR_PAGE, MONITOR_PLOT_SERIES_10);  // stick 1 on
    ASSERT_EQ(UiTestChooseItem(MONITOR_PAGE, MONITOR_PLOT_SPAN, 2), 0);  // 30 s
    ASSERT_EQ(UiTestEnterValue(MONITOR_PAGE, MONITOR_PLOT_Y_MAX, 250), 0);
    ASSERT_EQ(UiTestChooseItem(MONITOR_PAGE, MONITOR_PLOT_Y_MODE, 1), 0);
    FrameAt(0, RealTime({{0, 12}, {17, 40}}));
    ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_PLOT_PAUSE), 0);

    ASSERT_EQ(UiTestChooseItem(MAIN_PANEL, LANGUAGE_SELECT, 0), 0);  // 中文
    ASSERT_EQ(LanguageSetting, LANGUAGE_CHINESE);
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++)
        EXPECT_EQ(ControlInt(MONITOR_PAGE, MONITOR_SERIES[k].box), k == 0 || k == 2 || k == 9)
            << k;
    EXPECT_EQ(ControlInt(MONITOR_PAGE, MONITOR_PLOT_SPAN), 30);
    EXPECT_EQ(ControlInt(MONITOR_PAGE, MONITOR_PLOT_Y_MODE), 1);
    EXPECT_EQ(ControlReal(MONITOR_PAGE, MONITOR_PLOT_Y_MAX), 250.0);
    EXPECT_EQ(UiTestShownText(MONITOR_PAGE, MONITOR_PLOT_PAUSE), "继续");
    EXPECT_EQ(ShownTraces(), (std::vector<int>{0, 2, 9}));
    EXPECT_EQ(Trace(0).caption, "读数 1");
    EXPECT_EQ(Trace(9).caption, "摇杆 1");
    ASSERT_EQ(Trace(9).points.size(), 1u);
    EXPECT_EQ(Trace(9).points[0].second, 40.0);  // the frame from before the switch
    const std::vector<double> axes = UiTestChartAxes(MONITOR_PAGE, MONITOR_PLOT);
    EXPECT_EQ(axes, (std::vector<double>{-30, 0, -100, 250}));
    EXPECT_EQ(UiTestAccessibleName(MONITOR_PAGE, MONITOR_PLOT), "实时曲线");
    // The switch closed the link: the chart says it is not live.
    EXPECT_EQ(UiTestChartNote(MONITOR_PAGE, MONITOR_PLOT), "非实时：连接已断开");
}

TEST_F(PlotTest, OnDisconnectTheChartStandsStillAndSaysItIsNotLive)
{
    FrameAt(0, RealTime({{0, 10}}));
    FrameAt(100, RealTime({{0, 20}}));
    Redraw();
    EXPECT_EQ(UiTestChartNote(MONITOR_PAGE, MONITOR_PLOT), "");
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);  // off
    ASSERT_EQ(Com.connected, 0);
    EXPECT_EQ(UiTestChartNote(MONITOR_PAGE, MONITOR_PLOT), "Not live: the link is closed");
    UiTestFlush();
    EXPECT_EQ(UiTestAccessibleDescription(MONITOR_PAGE, MONITOR_PLOT),
              "Not live: the link is closed. Readout 1 2.0; Readout 2 0.0; Readout 3 0.0");
    EXPECT_EQ(ControlAttribute(MONITOR_PAGE, MONITOR_PLOT_TIMER, ATTR_ENABLED), 0);
    const auto still = Trace(0).points;
    now += 5000;  // time goes on, the picture does not move
    UiTestClick(MONITOR_PAGE, MONITOR_PLOT_SERIES_2);
    UiTestClick(MONITOR_PAGE, MONITOR_PLOT_SERIES_2);
    EXPECT_EQ(Trace(0).points, still);
    // Connected again, the chart is live with the next frame.
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);
    FrameAt(0, RealTime({{0, 30}}));
    Redraw();
    EXPECT_EQ(UiTestChartNote(MONITOR_PAGE, MONITOR_PLOT), "");
    EXPECT_EQ(Trace(0).points.back().second, 3.0);
}

}  // namespace

namespace {

// Any value a frame can carry, in jumps up and down between the extremes of
// every field, keeps both axes to a few labels, fitted or fixed at any
// range the pilot can type.
TEST_F(PlotTest, AxesKeepAFewTickLabelsThroughExtremeJumps)
{
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++)
        if (ControlInt(MONITOR_PAGE, MONITOR_SERIES[k].box) == 0)
            UiTestClick(MONITOR_PAGE, MONITOR_SERIES[k].box);  // every series
    Payload highest(29, 0x7F), lowest(29, 0x80);
    highest[14] = highest[25] = 0xFF;  // the unsigned readout8 and level
    lowest[14] = lowest[25] = 0;
    for (int offset : {0, 2, 4, 6, 8, 10, 12, 15})  // little-endian 32767 / -32768
        highest[offset] = 0xFF, lowest[offset] = 0x00;
    const Payload zero(29, 0);
    const Payload one = RealTime({{0, 1}});  // 0.1 after a long run of 0
    // (after ms, frame): zeros, one jump down and up again, the jump
    // leaving the span, extremes back to back.
    const std::vector<std::pair<int64_t, const Payload *>> jumps = {
        {0, &zero},   {20, &zero},   {20, &lowest}, {20, &zero},    {20, &highest},
        {20, &lowest}, {11000, &zero}, {20, &one},  {61000, &highest}, {20, &zero},
    };
    for (size_t i = 0; i < jumps.size(); i++) {
        FrameAt(jumps[i].first, *jumps[i].second);
        Redraw();
        ExpectFewDistinctTickLabels("fitted, frame " + std::to_string(i));
    }
    const struct {
        double low, high;
    } ranges[] = {{-100000, 100000}, {99999.8, 99999.9}, {-0.1, 0}, {-100000, -99999.9},
                  {0, 0.1},          {-3276.8, 3276.7}};
    for (const auto &r : ranges) {
        FixValueAxis(r.low, r.high);
        ASSERT_NEAR(UiTestChartAxes(MONITOR_PAGE, MONITOR_PLOT)[3], r.high, 0.01);
        for (const auto &jump : jumps) {
            FrameAt(jump.first, *jump.second);
            Redraw();
        }
        ExpectFewDistinctTickLabels("fixed " + std::to_string(r.low) + " .. " +
                                    std::to_string(r.high));
    }
    // The picture is painted with them as on the screen.
    EXPECT_TRUE(UiTestChartPaintOnce(MONITOR_PAGE, MONITOR_PLOT));
}

TEST_F(PlotTest, FittedAxisLabelsKeepTheirValuesWhenTheLinkCloses)
{
    FrameAt(0, RealTime({{0, 0x18}, {1, 0xFC}}));  // readout1 -100.0
    FrameAt(100, RealTime({{0, 0xE8}, {1, 0x03}}));  // 100.0
    Redraw();
    const UiTestChartTicks live = UiTestChartTickLabels(MONITOR_PAGE, MONITOR_PLOT);
    // -100 .. 100 and a twentieth either side, out to whole steps of 50
    EXPECT_EQ(live.value,
              (std::vector<std::string>{"-150", "-100", "-50", "0", "50", "100", "150"}));
    EXPECT_EQ(live.time, (std::vector<std::string>{"-10 s", "-8 s", "-6 s", "-4 s", "-2 s", "0 s"}));
    UiTestClick(MAIN_PANEL, CONNECT_SWITCH);  // off
    ASSERT_EQ(UiTestChartNote(MONITOR_PAGE, MONITOR_PLOT), "Not live: the link is closed");
    const UiTestChartTicks closed = UiTestChartTickLabels(MONITOR_PAGE, MONITOR_PLOT);
    EXPECT_EQ(closed.value, live.value);
    EXPECT_EQ(closed.time, live.time);
}

// A trace beyond a fixed range is marked on the edge it left over, from
// where it left while it stays out, and the legend and what a screen
// reader reads say that it is out of range, in either language.
TEST_F(PlotTest, ATraceBeyondAFixedRangeIsMarkedAndSaidToBeOutOfRange)
{
    const struct {
        uint8_t language;
        const char *outCaption;
        const char *description;
    } languages[] = {
        {LANGUAGE_ENGLISH, "Readout 1 (out of range)",
         "Readout 1 (out of range) -1.0; Readout 2 3.0; Readout 3 0.0"},
        {LANGUAGE_CHINESE, "读数 1（超出范围）",
         "读数 1（超出范围） -1.0; 读数 2 3.0; 读数 3 0.0"},
    };
    for (const auto &l : languages) {
        SCOPED_TRACE(l.outCaption);
        Start(l.language);
        FixValueAxis(0, 5);
        // readout1: 2.0, then 9.0 and 9.5 above the range, back to 2.0,
        // then -1.0 below it; readout2 stays at 3.0, inside.
        const int16_t values[] = {20, 90, 95, 20, -10};
        for (int16_t v : values)
            FrameAt(1000, RealTime({{0, uint8_t(v & 0xFF)}, {1, uint8_t((v >> 8) & 0xFF)},
                                    {2, 30}}));
        Redraw();
        const UiTestChartTrace trace = Trace(0);
        EXPECT_EQ(trace.caption, l.outCaption);
        ASSERT_EQ(trace.points.size(), 5u);
        ASSERT_EQ(trace.edgeMarks.size(), 2u);
        EXPECT_EQ(trace.edgeMarks[0].edge, 1);
        EXPECT_DOUBLE_EQ(trace.edgeMarks[0].xFrom, trace.points[1].first);
        EXPECT_DOUBLE_EQ(trace.edgeMarks[0].xTo, trace.points[2].first);
        EXPECT_EQ(trace.edgeMarks[1].edge, -1);
        EXPECT_DOUBLE_EQ(trace.edgeMarks[1].xFrom, trace.points[4].first);
        EXPECT_EQ(Trace(1).caption, l.language == LANGUAGE_ENGLISH ? "Readout 2" : "读数 2");
        EXPECT_TRUE(Trace(1).edgeMarks.empty());
        UiTestFlush();
        EXPECT_EQ(UiTestAccessibleDescription(MONITOR_PAGE, MONITOR_PLOT), l.description);

        // Fitted again, everything is inside: no marks, no words.
        ASSERT_EQ(UiTestChooseItem(MONITOR_PAGE, MONITOR_PLOT_Y_MODE, 0), 0);
        EXPECT_EQ(Trace(0).caption, l.language == LANGUAGE_ENGLISH ? "Readout 1" : "读数 1");
        EXPECT_TRUE(Trace(0).edgeMarks.empty());
        Disconnect(MAIN_PANEL);
    }
}

}  // namespace
