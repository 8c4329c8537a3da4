// MONITOR_PLOT_TIMER and the end of the link; see livetimer.h.
#include "monitor/livetimer.h"

#include "app/panelset.h"
#include "link/state.h"
#include "monitor/plot.h"
#include "monitor/recording.h"
#include "ui/panels.h"

int PlotTimer(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    // A paused picture is drawn again only when something it shows changed
    // (the pilot's changes draw it themselves); a chart out of view waits
    // until its page is shown again.
    int shownPage = -1;
    GetActiveTabPage(MAIN_PANEL, CONFIG_TABS, &shownPage);
    if ((!PlotSettings.paused || PlotState.wasConnected != Com.connected) &&
        shownPage == MONITOR_PAGE_INDEX)
        DrawPlot();
    ServeRecording();
    return 0;
}

void MonitorLinkClosed(void)
{
    EndRecordingWithTheLink();
    PlotState.closedEndMs = PlotClock();
    PlotState.timerRunning = 0;
    SetCtrlAttribute(MONITOR_PAGE, MONITOR_PLOT_TIMER, ATTR_ENABLED, 0);
    DrawPlot();
}
