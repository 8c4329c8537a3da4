// The strip chart of MONITOR_PAGE; see plot.h.
#include "monitor/plot.h"

#include "app/panelset.h"
#include "link/state.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

PlotRingRecord PlotRing;
// As the form's controls start: readouts 1 to 3, 10 s, running, fitted.
PlotSettingsRecord PlotSettings = {
    PLOT_DEFAULT_SERIES, PLOT_DEFAULT_SPAN_S, 0, 0, -100.0f, 100.0f,
};
PlotStateRecord PlotState;

namespace {

const int PLOT_SPANS_S[] = {5, 10, 30, 60};

// Texts of the chart in both languages.
const LanguageText PAUSE_TEXT = {"Pause", "暂停"};
const LanguageText RESUME_TEXT = {"Resume", "继续"};
const LanguageText NOT_LIVE_TEXT = {"Not live: the link is closed", "非实时：连接已断开"};
// A series' caption in the legend and in what assistive technology reads
// while part of its trace lies beyond the fixed value range.
const LanguageText OUT_OF_RANGE_TEXT = {"%s (out of range)", "%s（超出范围）"};

bool Plotted(int series)
{
    return (PlotSettings.seriesMask >> series) & 1u;
}

// The time the picture ends at: now while live, else where it stood still.
int64_t PictureEnd(void)
{
    if (PlotSettings.paused)
        return PlotState.pausedEndMs;
    if (!Com.connected)
        return PlotState.closedEndMs;
    return PlotClock();
}

// The caption of a series in the legend: its own, or that it is out of range.
std::string LegendCaption(int series, bool outOfRange)
{
    if (!outOfRange)
        return SeriesCaption(series);
    char caption[128];
    std::snprintf(caption, sizeof caption, InLanguage(OUT_OF_RANGE_TEXT), SeriesCaption(series));
    return caption;
}

// The newest frame's value of a series as the page shows it, after its
// caption as the legend gives it.
void AppendLatest(std::string *text, int series, const std::string &caption)
{
    char value[48];
    const uint32_t newest = (PlotRing.next + PLOT_RING_CAPACITY - 1) % PLOT_RING_CAPACITY;
    const double v = PlotRing.count > 0 ? PlotRing.value[series][newest] : 0.0;
    std::snprintf(value, sizeof value, "%.*f", SeriesField(series).decimals, v);
    if (!text->empty() && text->back() != ' ')
        *text += "; ";
    *text += caption;
    *text += ' ';
    *text += PlotRing.count > 0 ? value : "-";
}

}  // namespace

void ResetPlot(void)
{
    PlotRing.next = 0;
    PlotRing.count = 0;
    PlotSettings = {PLOT_DEFAULT_SERIES, PLOT_DEFAULT_SPAN_S, 0, 0, -100.0f, 100.0f};
    PlotState = PlotStateRecord{};
}

void PlotFrame(const MonitorShownRecord &shown, int64_t timeMs)
{
    // The ring's memory is taken whole with the first frame, so that the
    // program's memory stays flat while the ring fills.
    static bool ringResident = false;
    if (!ringResident) {
        ringResident = true;
        std::memset(PlotRing.timeMs, 0, sizeof PlotRing.timeMs);
        std::memset(PlotRing.value, 0, sizeof PlotRing.value);
    }
    const uint32_t slot = PlotRing.next;
    PlotRing.timeMs[slot] = timeMs;
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++)
        PlotRing.value[k][slot] = float(shown.value[k]);
    PlotRing.next = (slot + 1) % PLOT_RING_CAPACITY;
    if (PlotRing.count < PLOT_RING_CAPACITY)
        PlotRing.count++;
    if (!PlotState.timerRunning) {
        PlotState.timerRunning = 1;
        SetCtrlAttribute(MONITOR_PAGE, MONITOR_PLOT_TIMER, ATTR_ENABLED, 1);
    }
}

namespace {

// The columns of the series in `mask` at once, as PlotDecimate makes them
// for one: which columns hold frames depends on the frames' times alone,
// so one walk over the ring serves every series.  low[k], high[k] and
// lowFirst[k] (which may be null) receive series k's columns.
int DecimateSeries(uint32_t mask, int64_t endMs, int64_t spanMs, int columns, double *x,
                   double *const *low, double *const *high, bool *const *lowFirst)
{
    if (spanMs <= 0)
        return 0;
    columns = std::clamp(columns, 1, int(PLOT_MAX_COLUMNS));
    // The frames of each column, as a run of steps back from the newest
    // frame (the ring is in time order, so a column's frames lie together):
    // one walk over the times, then a walk over each series' own values.
    static uint32_t runFrom[PLOT_MAX_COLUMNS], runTo[PLOT_MAX_COLUMNS];
    static bool held[PLOT_MAX_COLUMNS];
    std::fill(held, held + columns, false);
    const int64_t startMs = endMs - spanMs;
    // A frame stamped t goes to column (t - startMs - 1) * columns / spanMs.
    // Walking back in time the column only falls, so the walk keeps the
    // current column and the earliest time it takes, instead of dividing
    // for every frame.
    int column = -1;
    int64_t columnStart = 0;
    for (uint32_t i = 0; i < PlotRing.count; i++) {
        const int64_t t = PlotRing.timeMs[(PlotRing.next + PLOT_RING_CAPACITY - 1 - i) %
                                          PLOT_RING_CAPACITY];
        if (t <= startMs)
            break;  // before the span, as is every older frame
        if (t > endMs)
            continue;  // came after a paused picture's end
        if (column < 0 || t < columnStart) {
            column = std::min(columns - 1, int((t - startMs - 1) * columns / spanMs));
            // The first time of the column: startMs + 1 + ceil(column * spanMs / columns).
            columnStart = startMs + 1 + (int64_t(column) * spanMs + columns - 1) / columns;
            held[column] = true;
            runFrom[column] = i;
        }
        runTo[column] = i + 1;
    }
    int n = 0;
    for (int c = 0; c < columns; c++) {
        if (!held[c])
            continue;
        x[n] = (double(c) + 0.5) * double(spanMs) / columns - double(spanMs);
        n++;
    }
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++) {
        if (((mask >> k) & 1u) == 0)
            continue;
        const float *values = PlotRing.value[k];
        int out = 0;
        for (int c = 0; c < columns; c++) {
            if (!held[c])
                continue;
            // Walking back in time, ties go to the earlier frame.
            float lowest = HUGE_VALF, highest = -HUGE_VALF;
            uint32_t lowestAt = 0, highestAt = 0;
            for (uint32_t i = runFrom[c]; i < runTo[c]; i++) {
                const float v =
                    values[(PlotRing.next + PLOT_RING_CAPACITY - 1 - i) % PLOT_RING_CAPACITY];
                if (v <= lowest) {
                    lowest = v;
                    lowestAt = i;
                }
                if (v >= highest) {
                    highest = v;
                    highestAt = i;
                }
            }
            low[k][out] = lowest;
            high[k][out] = highest;
            if (lowFirst[k] != nullptr)
                lowFirst[k][out] = lowestAt >= highestAt;  // i counts back
            out++;
        }
    }
    return n;
}

}  // namespace

int PlotDecimate(int series, int64_t endMs, int64_t spanMs, int columns, double *x, double *low,
                 double *high, bool *lowFirst)
{
    if (series < 0 || series >= MONITOR_SERIES_COUNT)
        return 0;
    double *lows[MONITOR_SERIES_COUNT] = {}, *highs[MONITOR_SERIES_COUNT] = {};
    bool *firsts[MONITOR_SERIES_COUNT] = {};
    lows[series] = low;
    highs[series] = high;
    firsts[series] = lowFirst;
    return DecimateSeries(1u << series, endMs, spanMs, columns, x, lows, highs, firsts);
}

// The fitted value range: what is shown and a twentieth more on either
// side, widened to whole steps of 1, 2 or 5 times a power of ten, so that
// the axis stays put while the values move within it.
static void FitValueRange(double *low, double *high)
{
    if (*low > *high) {
        *low = -1;  // nothing shown
        *high = 1;
        return;
    }
    const double margin = *high > *low ? (*high - *low) / 20 : std::max(1.0, std::fabs(*low) / 10);
    const double rough = (*high - *low + 2 * margin) / 4;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    for (double factor : {2.0, 5.0})
        if (power * factor <= rough * 1.0001)
            step = power * factor;
    *low = std::floor((*low - margin) / step) * step;
    *high = std::ceil((*high + margin) / step) * step;
}

void DrawPlot(void)
{
    const int page = MONITOR_PAGE;
    int pixels = 2;
    GetChartColumns(page, MONITOR_PLOT, &pixels);
    const int columns = std::clamp(pixels / 2, 1, int(PLOT_MAX_COLUMNS));
    const int64_t endMs = PictureEnd();
    const int64_t spanMs = int64_t(PlotSettings.spanSeconds) * 1000;
    // The columns of every plotted series, in one walk over the ring.
    static double x[PLOT_MAX_COLUMNS];
    static double low[MONITOR_SERIES_COUNT][PLOT_MAX_COLUMNS];
    static double high[MONITOR_SERIES_COUNT][PLOT_MAX_COLUMNS];
    static bool lowFirst[MONITOR_SERIES_COUNT][PLOT_MAX_COLUMNS];
    double *lows[MONITOR_SERIES_COUNT], *highs[MONITOR_SERIES_COUNT];
    bool *firsts[MONITOR_SERIES_COUNT];
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++) {
        lows[k] = low[k];
        highs[k] = high[k];
        firsts[k] = lowFirst[k];
    }
    const int n = DecimateSeries(PlotSettings.seriesMask, endMs, spanMs, columns, x, lows, highs,
                                 firsts);
    double yLow = HUGE_VAL, yHigh = -HUGE_VAL;
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++) {
        if (!Plotted(k))
            continue;
        for (int i = 0; i < n; i++) {
            yLow = std::min(yLow, low[k][i]);
            yHigh = std::max(yHigh, high[k][i]);
        }
    }
    if (PlotSettings.yFixed) {
        yLow = PlotSettings.yMin;
        yHigh = PlotSettings.yMax;
    } else {
        FitValueRange(&yLow, &yHigh);
    }
    // The axes first: a change of range redraws every trace once more.
    SetChartAxes(page, MONITOR_PLOT, -double(PlotSettings.spanSeconds), 0, yLow, yHigh);

    // A column's two extremes go on its two pixels, in the order they
    // came, in seconds.
    static double px[2 * PLOT_MAX_COLUMNS], py[2 * PLOT_MAX_COLUMNS];
    const double halfPixelS = double(spanMs) / columns / 4 / 1000.0;
    std::string latest = Com.connected ? "" : std::string(InLanguage(NOT_LIVE_TEXT)) + ". ";
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++) {
        if (!Plotted(k)) {
            SetChartTrace(page, MONITOR_PLOT, k, nullptr, 0, nullptr, nullptr, 0);
            continue;
        }
        // Beyond a fixed range the chart marks the trace on the edge; the
        // legend and the accessible value say so in words.
        bool outOfRange = false;
        int points = 0;
        for (int i = 0; i < n; i++) {
            outOfRange = outOfRange || low[k][i] < yLow || high[k][i] > yHigh;
            const double centre = x[i] / 1000.0;
            const double first = lowFirst[k][i] ? low[k][i] : high[k][i];
            const double second = lowFirst[k][i] ? high[k][i] : low[k][i];
            if (second != first) {
                px[points] = centre - halfPixelS;
                py[points++] = first;
                px[points] = centre + halfPixelS;
                py[points++] = second;
            } else {
                px[points] = centre;
                py[points++] = first;
            }
        }
        const std::string caption = LegendCaption(k, outOfRange);
        SetChartTrace(page, MONITOR_PLOT, k, caption.c_str(), MONITOR_SERIES[k].colour, px, py,
                      points);
        AppendLatest(&latest, k, caption);
    }
    SetChartNote(page, MONITOR_PLOT, Com.connected ? "" : InLanguage(NOT_LIVE_TEXT));
    SetCtrlVal(page, MONITOR_PLOT, latest.c_str());
    PlotState.wasConnected = Com.connected;
}

void ShowPlotSettings(void)
{
    const int page = MONITOR_PAGE;
    PlotState.timerRunning = 0;  // a fresh page's timer is off
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++)
        SetCtrlVal(page, MONITOR_SERIES[k].box, Plotted(k) ? 1 : 0);
    SetCtrlVal(page, MONITOR_PLOT_SPAN, PlotSettings.spanSeconds);
    SetCtrlVal(page, MONITOR_PLOT_Y_MODE, int(PlotSettings.yFixed));
    SetCtrlVal(page, MONITOR_PLOT_Y_MIN, double(PlotSettings.yMin));
    SetCtrlVal(page, MONITOR_PLOT_Y_MAX, double(PlotSettings.yMax));
    SetCtrlAttribute(page, MONITOR_PLOT_PAUSE, ATTR_LABEL_TEXT,
                     InLanguage(PlotSettings.paused ? RESUME_TEXT : PAUSE_TEXT));
    DrawPlot();
}

int PlotSeries(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    uint32_t mask = 0;
    for (int k = 0; k < MONITOR_SERIES_COUNT; k++) {
        int on = 0;
        GetCtrlVal(panel, MONITOR_SERIES[k].box, &on);
        if (on == 1)
            mask |= 1u << k;
    }
    PlotSettings.seriesMask = mask;
    DrawPlot();
    return 0;
}

int PlotSpan(int panel, int control, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    int span = 0;
    GetCtrlVal(panel, control, &span);
    if (std::find(std::begin(PLOT_SPANS_S), std::end(PLOT_SPANS_S), span) == std::end(PLOT_SPANS_S))
        return 0;
    PlotSettings.spanSeconds = span;
    DrawPlot();
    return 0;
}

int PlotYAxis(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    int mode = 0;
    float yMin = 0, yMax = 0;
    GetCtrlVal(panel, MONITOR_PLOT_Y_MODE, &mode);
    GetCtrlVal(panel, MONITOR_PLOT_Y_MIN, &yMin);
    GetCtrlVal(panel, MONITOR_PLOT_Y_MAX, &yMax);
    PlotSettings.yFixed = mode == 1 ? 1 : 0;
    // A range that is no range keeps the one before; the boxes show it again.
    if (yMin < yMax) {
        PlotSettings.yMin = yMin;
        PlotSettings.yMax = yMax;
    } else {
        SetCtrlVal(panel, MONITOR_PLOT_Y_MIN, double(PlotSettings.yMin));
        SetCtrlVal(panel, MONITOR_PLOT_Y_MAX, double(PlotSettings.yMax));
    }
    DrawPlot();
    return 0;
}

int PlotPause(int panel, int control, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (!PlotSettings.paused)
        PlotState.pausedEndMs = PictureEnd();
    PlotSettings.paused = PlotSettings.paused ? 0 : 1;
    SetCtrlAttribute(panel, control, ATTR_LABEL_TEXT,
                     InLanguage(PlotSettings.paused ? RESUME_TEXT : PAUSE_TEXT));
    DrawPlot();
    return 0;
}
