// MONITOR_PLOT_TIMER and the end of the link, where the strip chart
// (plot.h) and the recording (recording.h) are served together.
#pragma once

#include "ui/ui.h"

// Tick of MONITOR_PLOT_TIMER (running while frames arrive, plot.h): redraws
// the chart unless it is paused or MONITOR_PAGE is not the page on view,
// and writes the recording's pending lines every RECORD_FLUSH_MS.
ROTORDESK_CALLBACK(PlotTimer);

// The link closed (switching off, unplugging, a language switch): a
// recording under way ends cleanly, the timer stops and the chart stands
// still where the link closed, saying that it is not live.
void MonitorLinkClosed(void);
