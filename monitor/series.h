// The values of a real-time frame as MONITOR_PAGE shows them, one series
// each: what the strip chart plots and a recording stores.  Shared by the
// chart (plot.h) and the recorder (recording.h).
#pragma once

#include <cstdint>

#include "link/protocol.h"  // REALTIME_FIELDS

enum {
    MONITOR_SERIES_COUNT = 18,  // nine readouts, four sticks, four further
                                // values, the level
};
static_assert(MONITOR_SERIES_COUNT <= REALTIME_FIELD_COUNT);

// Series k is field k of REALTIME_FIELDS: its key (the recording's column),
// its caption in both languages (as the page's labels read) and the
// decimals the page shows it with are that row's.  What the chart adds:
// its colour and its choice box beside the chart.  To add a series: its
// field's row among the first of REALTIME_FIELDS, a row here, its display
// in MONITOR_DISPLAYS (realtime.cpp), a box in the form.
struct MonitorSeriesRow {
    unsigned colour;  // 0xRRGGBB
    int box;          // MONITOR_PLOT_SERIES_k
};
extern const MonitorSeriesRow MONITOR_SERIES[MONITOR_SERIES_COUNT];

// The field of series `index` (0 to MONITOR_SERIES_COUNT - 1).
inline const FieldRow &SeriesField(int index)
{
    return REALTIME_FIELDS[index];
}

// One frame's values in series order, scaled as the page shows them:
// readouts divided (readout5 and readout6 negated), sticks with the reverse
// preview of the boxes as they stood, further values doubled, the level as
// received.
struct MonitorShownRecord {
    double value[MONITOR_SERIES_COUNT];
};

// Caption of series `index` in the language of LanguageSetting; "" for an
// index out of range.
const char *SeriesCaption(int index);
