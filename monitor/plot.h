// The strip chart of MONITOR_PAGE: every real-time frame's shown values go
// into a ring of frames; at most at the display's rate (each tick of
// MONITOR_PLOT_TIMER) the chosen series of the chosen span are decimated
// to one lowest and one highest value per pixel column and handed to
// MONITOR_PLOT, so that a redraw costs the chart's width, not the stream
// rate.  The timer runs only while frames arrive: a still picture is drawn
// at once by whatever changes it.  The pilot's choices live in PlotSettings, not in the controls, so
// that they survive a language switch (ShowPlotSettings puts them on fresh
// panels).
#pragma once

#include "link/state.h"  // PlotClock, RxArrivalMs
#include "monitor/series.h"
#include "ui/ui.h"

#include <cstdint>

enum {
    PLOT_RING_CAPACITY = 65536,   // frames kept: over 60 s at 1000 frames/s
    PLOT_MAX_COLUMNS = 4096,      // pixel columns decimated at most
    PLOT_TIMER_INTERVAL_MS = 50,  // MONITOR_PLOT_TIMER: the display's rate
    PLOT_DEFAULT_SERIES = 0x7,    // readouts 1 to 3
    PLOT_DEFAULT_SPAN_S = 10,
};

// The last PLOT_RING_CAPACITY frames, oldest overwritten first.
struct PlotRingRecord {
    int64_t timeMs[PLOT_RING_CAPACITY];  // when the frame arrived, on PlotClock
    // Shown values, series by series: a redraw reads the plotted series'
    // values in a row each, not every series of every frame.
    float value[MONITOR_SERIES_COUNT][PLOT_RING_CAPACITY];
    uint32_t next;   // slot the next frame goes to
    uint32_t count;  // frames held, up to PLOT_RING_CAPACITY
};
extern PlotRingRecord PlotRing;

// What the pilot chose; kept across language switches.
struct PlotSettingsRecord {
    uint32_t seriesMask;  // bit k: series k (MONITOR_SERIES) is plotted
    int spanSeconds;      // 5, 10, 30 or 60
    uint8_t paused;       // 1: the picture stands still, the ring fills on
    uint8_t yFixed;       // 0: the value axis fits what is shown; 1: yMin..yMax
    float yMin, yMax;     // the fixed range (yMax above yMin)
};
extern PlotSettingsRecord PlotSettings;

// The chart's own state between ticks.
struct PlotStateRecord {
    int64_t pausedEndMs;    // end of the picture while paused
    int64_t closedEndMs;    // end of the picture after the link closed
    uint8_t wasConnected;   // Com.connected at the last redraw
    uint8_t timerRunning;   // MONITOR_PLOT_TIMER of the current page ticks:
                            // from the first frame until the link closes
};
extern PlotStateRecord PlotState;

// Settings, ring and state back to their start (tests).
void ResetPlot(void);

// Puts one frame's shown values into the ring, stamped `timeMs` (on
// PlotClock; the real-time decoder gives the frame's arrival), and starts
// MONITOR_PLOT_TIMER if it is not running.
void PlotFrame(const MonitorShownRecord &shown, int64_t timeMs = PlotClock());

// Decimates series `series` over the frames stamped in (endMs - spanMs,
// endMs] into `columns` equal columns: for each column holding frames, its
// centre (ms relative to endMs, negative), its lowest and highest value and
// whether the lowest came first.  Writes at most `columns` entries to x,
// low, high and lowFirst (which may be null), oldest first, and returns
// how many.  columns is clamped to 1 .. PLOT_MAX_COLUMNS.
int PlotDecimate(int series, int64_t endMs, int64_t spanMs, int columns, double *x,
                 double *low, double *high, bool *lowFirst);

// Draws MONITOR_PLOT of MONITOR_PAGE from the ring now: the chosen series
// with their captions and colours, each decimated into columns two pixels
// wide drawn as their extremes on the column's two pixels in the order
// they came (at most one point per pixel column), the axes, the note while the link is
// closed, and as the chart's accessible value the latest value of each
// series ("Readout 1 9.2; Readout 2 3.3"), after "Not live. " while closed.
void DrawPlot(void);

// Puts PlotSettings on the controls of the current MONITOR_PAGE (boxes,
// span, value axis, the pause button's text) and draws the chart; call
// after a panel set is loaded (a fresh page's record switch is off, as the
// recording is after the link closed).
void ShowPlotSettings(void);

// Callbacks: PlotSeries (commit of a series box), PlotSpan (commit of
// MONITOR_PLOT_SPAN), PlotYAxis (commit of MONITOR_PLOT_Y_MODE,
// MONITOR_PLOT_Y_MIN or MONITOR_PLOT_Y_MAX), PlotPause (commit of
// MONITOR_PLOT_PAUSE: paused <-> running); each draws the chart at once.
// The timer's tick is PlotTimer (livetimer.h).
ROTORDESK_CALLBACK(PlotSeries);
ROTORDESK_CALLBACK(PlotSpan);
ROTORDESK_CALLBACK(PlotYAxis);
ROTORDESK_CALLBACK(PlotPause);
