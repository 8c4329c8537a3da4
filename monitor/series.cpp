// The series of the monitor page; see series.h.
#include "monitor/series.h"

#include "app/panelset.h"
#include "ui/panels.h"

// Colours apart enough to tell any three shown together.
const MonitorSeriesRow MONITOR_SERIES[MONITOR_SERIES_COUNT] = {
    {0x1f77b4, MONITOR_PLOT_SERIES_1},  {0xd62728, MONITOR_PLOT_SERIES_2},
    {0x2ca02c, MONITOR_PLOT_SERIES_3},  {0xff7f0e, MONITOR_PLOT_SERIES_4},
    {0x9467bd, MONITOR_PLOT_SERIES_5},  {0x8c564b, MONITOR_PLOT_SERIES_6},
    {0xe377c2, MONITOR_PLOT_SERIES_7},  {0x7f7f7f, MONITOR_PLOT_SERIES_8},
    {0xbcbd22, MONITOR_PLOT_SERIES_9},  {0x17becf, MONITOR_PLOT_SERIES_10},
    {0x393b79, MONITOR_PLOT_SERIES_11}, {0xad494a, MONITOR_PLOT_SERIES_12},
    {0x637939, MONITOR_PLOT_SERIES_13}, {0x8c6d31, MONITOR_PLOT_SERIES_14},
    {0x7b4173, MONITOR_PLOT_SERIES_15}, {0x3182bd, MONITOR_PLOT_SERIES_16},
    {0xe6550d, MONITOR_PLOT_SERIES_17}, {0x31a354, MONITOR_PLOT_SERIES_18},
};

const char *SeriesCaption(int index)
{
    // SeriesField indexes REALTIME_FIELDS unchecked, so the range is tested before the row is
    // touched. Index 17 is the last to pass; 18 gives "" even if the table has a row there,
    // because only its first 18 rows are series.
    if (index < 0 || index >= MONITOR_SERIES_COUNT)
        return "";
    const FieldRow &field = SeriesField(index);
    // LanguageSetting is read on each call, and every setting but LANGUAGE_ENGLISH gives the
    // Chinese caption.
    return LanguageSetting == LANGUAGE_ENGLISH ? field.english : field.chinese;
}
