// The series of the monitor page; see series.h.
#include "monitor/series.h"

#include "app/panelset.h"
#include "ui/panels.h"

// Captions as the page's labels read in each language; colours apart
// enough to tell any three shown together.
const MonitorSeriesRow MONITOR_SERIES[MONITOR_SERIES_COUNT] = {
    {"readout1", "Readout 1", "读数 1", 1, 0x1f77b4, MONITOR_PLOT_SERIES_1},
    {"readout2", "Readout 2", "读数 2", 1, 0xd62728, MONITOR_PLOT_SERIES_2},
    {"readout3", "Readout 3", "读数 3", 1, 0x2ca02c, MONITOR_PLOT_SERIES_3},
    {"readout4", "Readout 4", "读数 4", 1, 0xff7f0e, MONITOR_PLOT_SERIES_4},
    {"readout5", "Readout 5", "读数 5", 1, 0x9467bd, MONITOR_PLOT_SERIES_5},
    {"readout6", "Readout 6", "读数 6", 1, 0x8c564b, MONITOR_PLOT_SERIES_6},
    {"readout7", "Readout 7", "读数 7", 1, 0xe377c2, MONITOR_PLOT_SERIES_7},
    {"readout8", "Readout 8", "读数 8", 1, 0x7f7f7f, MONITOR_PLOT_SERIES_8},
    {"readout9", "Readout 9", "读数 9", 2, 0xbcbd22, MONITOR_PLOT_SERIES_9},
    {"stick1", "Stick 1", "摇杆 1", 0, 0x17becf, MONITOR_PLOT_SERIES_10},
    {"stick2", "Stick 2", "摇杆 2", 0, 0x393b79, MONITOR_PLOT_SERIES_11},
    {"stick3", "Stick 3", "摇杆 3", 0, 0xad494a, MONITOR_PLOT_SERIES_12},
    {"stick4", "Stick 4", "摇杆 4", 0, 0x637939, MONITOR_PLOT_SERIES_13},
    {"value1", "Value 1", "数值 1", 0, 0x8c6d31, MONITOR_PLOT_SERIES_14},
    {"value2", "Value 2", "数值 2", 0, 0x7b4173, MONITOR_PLOT_SERIES_15},
    {"value3", "Value 3", "数值 3", 0, 0x3182bd, MONITOR_PLOT_SERIES_16},
    {"value4", "Value 4", "数值 4", 0, 0xe6550d, MONITOR_PLOT_SERIES_17},
    {"level", "Level", "等级指示", 0, 0x31a354, MONITOR_PLOT_SERIES_18},
};

const char *SeriesCaption(int index)
{
    if (index < 0 || index >= MONITOR_SERIES_COUNT)
        return "";
    const MonitorSeriesRow &row = MONITOR_SERIES[index];
    return LanguageSetting == LANGUAGE_ENGLISH ? row.english : row.chinese;
}
