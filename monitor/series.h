// The values of a real-time frame as MONITOR_PAGE shows them, one series
// each: what the strip chart plots and a recording stores.  Shared by the
// chart (plot.h) and the recorder (recording.h).
#pragma once

#include <cstdint>

enum {
    MONITOR_SERIES_COUNT = 18,  // nine readouts, four sticks, four further
                                // values, the level
};

// One series: its stable key (the recording's column), its caption in both
// languages (as the page's labels read), the decimals the page shows it
// with, its colour in the chart and its choice box beside the chart.  To
// add a series: a row here, a value in ShownValues (realtime.cpp), a box in
// the form.
struct MonitorSeriesRow {
    const char *key;
    const char *english;
    const char *chinese;
    int decimals;     // 0: whole numbers
    unsigned colour;  // 0xRRGGBB
    int box;          // MONITOR_PLOT_SERIES_k
};
extern const MonitorSeriesRow MONITOR_SERIES[MONITOR_SERIES_COUNT];

// One frame's values in series order, scaled as the page shows them:
// readouts divided (readout5 and readout6 negated), sticks with the reverse
// preview of the boxes as they stood, further values doubled, the level as
// received.
struct MonitorShownRecord {
    double value[MONITOR_SERIES_COUNT];
};

// Caption of series `index` in the language of LanguageSetting.
const char *SeriesCaption(int index);
