// The panel set and its handles; see panelset.h.
#include "app/panelset.h"

#include "files/mixer.h"
#include "ui/panels.h"
#include "ui/ui.h"

// Keeps the interface language and the handles of the current panels, as globals that other code
// reads directly. LoadPanelSet overwrites them from the resource file of LanguageSetting, which
// must therefore be set first. To exchange panels, a caller takes a CurrentPanelSet beforehand and
// afterwards discards the old set, or after a failure discards the new handles and calls
// MakeCurrent with the old ones.
uint8_t LanguageSetting = LANGUAGE_CHINESE;

const char *InLanguage(const LanguageText &text)
{
    return LanguageSetting == LANGUAGE_ENGLISH ? text.english : text.chinese;
}
int MAIN_PANEL;
int AIRFRAME_PANEL_1, AIRFRAME_PANEL_2, AIRFRAME_PANEL_3, AIRFRAME_PANEL_4, AIRFRAME_PANEL_5,
    AIRFRAME_PANEL_6, AIRFRAME_PANEL_7, AIRFRAME_PANEL_8;
int MONITOR_PAGE, BASIC_PAGE, GAIN_PAGE, SPARE_PAGE;
int SENSOR_PAGE;
int HISTORY_PANEL;
int HISTORY_ENTRIES_PAGE, HISTORY_JOURNAL_PAGE;
int Stream;

namespace {

// Lets loops reach the eight separate globals; entry n belongs to airframe n + 1.
int *const AirframeHandles[8] = {&AIRFRAME_PANEL_1, &AIRFRAME_PANEL_2, &AIRFRAME_PANEL_3,
                                 &AIRFRAME_PANEL_4, &AIRFRAME_PANEL_5, &AIRFRAME_PANEL_6,
                                 &AIRFRAME_PANEL_7, &AIRFRAME_PANEL_8};

const char *ResourceFileName(uint8_t language)
{
    return language == LANGUAGE_ENGLISH ? "ue.u" : "uc.u";
}

}  // namespace

// Each handle is stored only once its panel has loaded. If airframe 4 fails, the main panel and
// airframes 1 to 3 are new and all other handles still old, so DiscardAllBut against the earlier
// set removes exactly those four.
int LoadPanelSet(void)
{
    const char *file = ResourceFileName(LanguageSetting);
    int panel = LoadPanel(0, file, RESOURCE_MAIN);
    if (panel < 0)
        return -1;
    MAIN_PANEL = panel;
    for (int n = 0; n < 8; ++n) {
        panel = LoadPanel(0, file, RESOURCE_AIRFRAME_1 + n);
        if (panel < 0)
            return -1;
        *AirframeHandles[n] = panel;
    }
    panel = LoadPanel(0, file, RESOURCE_HISTORY);
    if (panel < 0)
        return -1;
    HISTORY_PANEL = panel;
    // Page handles are fetched after the last load that can fail, so a failed call leaves them
    // unchanged.
    GetPanelHandleFromTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX, &MONITOR_PAGE);
    GetPanelHandleFromTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX, &BASIC_PAGE);
    GetPanelHandleFromTabPage(MAIN_PANEL, CONFIG_TABS, GAIN_PAGE_INDEX, &GAIN_PAGE);
    GetPanelHandleFromTabPage(MAIN_PANEL, CONFIG_TABS, SPARE_PAGE_INDEX, &SPARE_PAGE);
    GetPanelHandleFromTabPage(MAIN_PANEL, SENSOR_TABS, SENSOR_PAGE_INDEX, &SENSOR_PAGE);
    GetPanelHandleFromTabPage(HISTORY_PANEL, HISTORY_TABS, HISTORY_ENTRIES_PAGE_INDEX,
                              &HISTORY_ENTRIES_PAGE);
    GetPanelHandleFromTabPage(HISTORY_PANEL, HISTORY_TABS, HISTORY_JOURNAL_PAGE_INDEX,
                              &HISTORY_JOURNAL_PAGE);
    // The diagrams draw the motor layout of the mixer table.
    for (int n = 0; n < 8; ++n) {
        // One mixer row feeds both the small view on the basic page and the large diagram, so the
        // two agree. The control ids must be consecutive.
        const AirframeMix &mix = MIXER_TABLE[n];
        SetAirframeLayout(BASIC_PAGE, AIRFRAME_VIEW_1 + n, mix.pitch, mix.roll, mix.yaw);
        SetAirframeLayout(*AirframeHandles[n], AIRFRAME_DIAGRAM_1 + n, mix.pitch, mix.roll, mix.yaw);
    }
    return 0;
}

int AirframePanel(int number)
{
    // Numbers run from 1 to 8; others, such as 0 or 9, give handle 0.
    return number >= 1 && number <= 8 ? *AirframeHandles[number - 1] : 0;
}

PanelSet CurrentPanelSet(void)
{
    // Copies handles, not panels: the set goes on naming the same panels after the globals change.
    PanelSet set{};
    set.main = MAIN_PANEL;
    for (int n = 0; n < 8; ++n)
        set.airframe[n] = *AirframeHandles[n];
    set.monitor = MONITOR_PAGE;
    set.basic = BASIC_PAGE;
    set.gain = GAIN_PAGE;
    set.spare = SPARE_PAGE;
    set.sensor = SENSOR_PAGE;
    set.history = HISTORY_PANEL;
    set.historyEntries = HISTORY_ENTRIES_PAGE;
    set.historyJournal = HISTORY_JOURNAL_PAGE;
    return set;
}

// The inverse of CurrentPanelSet; a handle added to one must be added to the other. Nothing is
// shown or hidden here.
void MakeCurrent(const PanelSet &set)
{
    MAIN_PANEL = set.main;
    for (int n = 0; n < 8; ++n)
        *AirframeHandles[n] = set.airframe[n];
    MONITOR_PAGE = set.monitor;
    BASIC_PAGE = set.basic;
    GAIN_PAGE = set.gain;
    SPARE_PAGE = set.spare;
    SENSOR_PAGE = set.sensor;
    HISTORY_PANEL = set.history;
    HISTORY_ENTRIES_PAGE = set.historyEntries;
    HISTORY_JOURNAL_PAGE = set.historyJournal;
}

void HideAll(const PanelSet &set)
{
    HidePanel(set.main);
    for (int panel : set.airframe)
        HidePanel(panel);
    HidePanel(set.history);
}

// Compares field by field, so a handle that both sets share survives. Pages are not discarded
// separately, since they lie on tabs of the main and history panels.
void DiscardAllBut(const PanelSet &set, const PanelSet &keep)
{
    if (set.main != keep.main)
        DiscardPanel(set.main);
    for (int n = 0; n < 8; ++n)
        if (set.airframe[n] != keep.airframe[n])
            DiscardPanel(set.airframe[n]);
    if (set.history != keep.history)
        DiscardPanel(set.history);
}
