// Switching the interface language at run time (LANGUAGE_SELECT).
//
// The two languages live in two resource files, so a switch replaces the
// whole panel set: the link is closed, the nine panels of the new language
// are loaded and shown, the preference is written and the old panels are
// discarded, which also stops their timers for good (an old
// MONITOR_CALIB_TIMER would otherwise go on stepping the countdown shown by
// the new page).  Sensor-check mode ends with the switch, since the fresh
// MAIN_PANEL shows CONFIG_TABS.  The records (ConfigData, Para, CalibFlag,
// ...) keep their contents.
//
// When a panel of the new language cannot be loaded, the panels loaded so
// far are discarded and the old main window comes back, its LANGUAGE_SELECT
// set back to the old language and its CONNECT_SWITCH off (the link stays
// closed); the message appears in the old language; LanguageSetting, the
// preference and sensor-check mode stay as they were.  Language then
// returns -1; otherwise 0.
#include "app/language.h"

#include "app/messages.h"
#include "app/panelset.h"
#include "app/preference.h"
#include "link/connect.h"
#include "link/state.h"
#include "monitor/plot.h"
#include "ui/panels.h"
#include "ui/ui.h"


int Language(int panel, int control, int event, void *, int, int)
{
    if (event != EVENT_VAL_CHANGED)
        return 0;
    int chosen = 0;
    GetCtrlVal(panel, control, &chosen);
    if (chosen != LANGUAGE_CHINESE && chosen != LANGUAGE_ENGLISH)
        return 0;
    const uint8_t oldLanguage = LanguageSetting;
    const PanelSet oldPanels = CurrentPanelSet();

    Disconnect(MAIN_PANEL);
    HideAll(oldPanels);

    LanguageSetting = uint8_t(chosen);
    if (LoadPanelSet() < 0) {
        DiscardAllBut(CurrentPanelSet(), oldPanels);
        MakeCurrent(oldPanels);
        LanguageSetting = oldLanguage;
        // The old window must claim neither the language it does not show
        // nor the link that is now closed.
        SetCtrlVal(MAIN_PANEL, LANGUAGE_SELECT, int(oldLanguage));
        SetCtrlVal(MAIN_PANEL, CONNECT_SWITCH, 0);
        DisplayPanel(MAIN_PANEL);
        ShowMessage(MSG_LANGUAGE_NOT_LOADED);
        return -1;
    }
    sensorCheckEnable = 0;  // the fresh MAIN_PANEL shows CONFIG_TABS
    ShowPlotSettings();     // the chart's choices live in their record
    DisplayPanel(MAIN_PANEL);
    for (int n = 1; n <= 8; ++n)
        HidePanel(AirframePanel(n));
    SoftwareConfigWrite(LanguageSetting);
    DiscardAllBut(oldPanels, CurrentPanelSet());
    return 0;
}
