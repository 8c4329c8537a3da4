// Switching the interface language at run time (LANGUAGE_SELECT).
//
// The two languages live in two resource files, so a switch replaces the
// whole panel set: the link is closed, the ten panels of the new language
// are loaded and shown, the preference is written and the old panels are
// discarded, which also stops their timers for good (an old
// MONITOR_CALIB_TIMER would otherwise go on stepping the countdown shown by
// the new page).  Nothing but the language changes: every value,
// selection, limit, dimmed and visible state of the old main window is
// carried over to the new one before the link's closed state is shown, so
// a write right after a switch sends what a write right before it would
// have.  Every text the program wrote (the calibration's status, state and
// instruction, the waiting or held command, the lines beside the
// selections, the voltages and the reverse boxes, the difference line) is
// not carried but written again from the records in the new language.
// Sensor-check mode ends with the switch, since the fresh
// MAIN_PANEL shows CONFIG_TABS.  The records (ConfigData, Para, CalibFlag,
// ...) keep their contents.  An open history window stays open: the new
// one shows the pilot's filter and choice, kept in HistoryWindowState.
//
// When a panel of the new language cannot be loaded, the panels loaded so
// far are discarded and the old main window (and an open history window)
// comes back, its LANGUAGE_SELECT
// set back to the old language and its CONNECT_SWITCH off (the link stays
// closed); the message appears in the old language; LanguageSetting, the
// preference and sensor-check mode stay as they were.  Language then
// returns -1; otherwise 0.
#include "app/language.h"

#include "app/history_window.h"
#include "app/messages.h"
#include "app/panelset.h"
#include "app/preference.h"
#include "calib/calibration.h"
#include "link/connect.h"
#include "link/pending.h"
#include "link/state.h"
#include "monitor/plot.h"
#include "monitor/realtime.h"
#include "params/pages.h"
#include "params/pagevalues.h"
#include "ui/panels.h"
#include "ui/ui.h"

namespace {

// The handle on which control `entry` lies in the panel set `set`.
int OwnerIn(const PanelSet &set, const ControlEntry &entry)
{
    if (entry.place == PLACE_TOP)
        return set.main;
    if (entry.tab == SENSOR_TABS)
        return set.sensor;
    const int pages[] = {set.monitor, set.basic, set.gain, set.spare};
    return entry.page >= 0 && entry.page < 4 ? pages[entry.page] : 0;
}

// Controls whose state the switch itself decides: the link (closed by the
// switch), the language, the tabs (sensor-check mode ends) and the texts
// that are written again in the new language.
bool DecidedBySwitch(int control)
{
    switch (control) {
    case CONNECT_SWITCH: case LINK_LED: case LINK_STATS: case LANGUAGE_SELECT:
    case SEND_TIMER: case RECEIVE_TIMER: case VERIFY_TIMER: case CONFIRM_TIMER:
    case CONFIG_TABS:
    case SENSOR_TABS: case CONFIG_DIFF_STATUS: case PENDING_STATUS:
    case MONITOR_CALIB_STATE: case MONITOR_CALIB_HINT:
    case BASIC_AIRFRAME_OTHER: case BASIC_RECEIVER_OTHER: case BASIC_FAILSAFE_OTHER:
    case BASIC_VOLTAGE_CHECK: case MONITOR_REVERSE_SENT:
    case PENDING_CANCEL_BUTTON: case PENDING_SEND_BUTTON:
        return true;
    default:
        return false;
    }
}

// One control's value, limits, dimmed and visible state from `from` to
// `to`; the numeric's limits go first, so that its value arrives exactly.
void CarryControl(int from, int to, const ControlEntry &entry)
{
    int flag = 0;
    if (GetCtrlAttribute(from, entry.id, ATTR_DIMMED, &flag) == 0)
        SetCtrlAttribute(to, entry.id, ATTR_DIMMED, flag);
    if (GetCtrlAttribute(from, entry.id, ATTR_VISIBLE, &flag) == 0)
        SetCtrlAttribute(to, entry.id, ATTR_VISIBLE, flag);
    switch (entry.kind) {
    case KIND_NUMERIC: {
        double maximum = 0, minimum = 0;
        float value = 0;
        GetCtrlAttribute(from, entry.id, ATTR_MAX_VALUE, &maximum);
        GetCtrlAttribute(from, entry.id, ATTR_MIN_VALUE, &minimum);
        GetCtrlVal(from, entry.id, &value);
        SetCtrlAttribute(to, entry.id, ATTR_MAX_VALUE, maximum);
        SetCtrlAttribute(to, entry.id, ATTR_MIN_VALUE, minimum);
        SetCtrlVal(to, entry.id, double(value));
        break;
    }
    case KIND_REAL_DISPLAY: {
        double value = 0;
        if (GetCtrlVal(from, entry.id, &value) == 0)
            SetCtrlVal(to, entry.id, value);
        break;
    }
    case KIND_TEXT_DISPLAY: {
        char text[256] = "";
        if (GetCtrlVal(from, entry.id, text, sizeof text) == 0)
            SetCtrlVal(to, entry.id, text);
        break;
    }
    // A timer starts again as loaded: the countdown resumes when the
    // controller next reports its calibration, on the new page's timer.
    case KIND_TIMER: case KIND_BUTTON: case KIND_TAB: case KIND_AIRFRAME:
        break;
    default: {
        int value = 0;
        if (GetCtrlVal(from, entry.id, &value) == 0)
            SetCtrlVal(to, entry.id, value);
        break;
    }
    }
}

// Everything the old main window showed goes to the new one: the page
// values (selections, numerics with their limits, the controller's
// values) in the order of their table, then every other control.
void CarryOver(const PanelSet &from, const PanelSet &to)
{
    auto entryOf = [](int control) -> const ControlEntry * {
        for (int i = 0; i < ControlTableSize; ++i)
            if (ControlTable[i].id == control)
                return &ControlTable[i];
        return nullptr;
    };
    for (const PageValue &row : PAGE_VALUES) {
        const int count = row.kind == VALUE_SELECTION ? row.count : 1;
        for (int k = 0; k < count && row.kind != VALUE_CONSTANT; ++k)
            if (const ControlEntry *entry = entryOf(row.control + k))
                CarryControl(OwnerIn(from, *entry), OwnerIn(to, *entry), *entry);
    }
    for (int i = 0; i < ControlTableSize; ++i) {
        const ControlEntry &entry = ControlTable[i];
        if (entry.resource != RESOURCE_MAIN || DecidedBySwitch(entry.id))
            continue;
        const PageValue *row = FindPageValue(entry.id);
        bool inTable = row != nullptr;
        for (const PageValue &group : PAGE_VALUES)
            if (group.kind == VALUE_SELECTION && entry.id >= group.control &&
                entry.id < group.control + group.count)
                inTable = true;
        if (!inTable)
            CarryControl(OwnerIn(from, entry), OwnerIn(to, entry), entry);
    }
}

}  // namespace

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
    const bool historyShown = HistoryWindowShown();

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
        if (historyShown)
            DisplayPanel(HISTORY_PANEL);
        DisplayPanel(MAIN_PANEL);
        ShowMessage(MSG_LANGUAGE_NOT_LOADED);
        return -1;
    }
    sensorCheckEnable = 0;  // the fresh MAIN_PANEL shows CONFIG_TABS
    // Nothing but the language changes: the new panels take over what the
    // old ones showed, and then the closed link's state.
    CarryOver(oldPanels, CurrentPanelSet());
    // An entry the old window committed as it was hidden reached no editor
    // (its panel is gone when the commit is delivered): the new pages show
    // it as its field holds it, which is what a write sends.
    ShowNumericsAtFieldResolution();
    ShowSelectionLines();
    ShowReverseSent();
    ShowMonitorStatusInLanguage();
    ShowPendingCommand();
    Disconnect(MAIN_PANEL);
    ShowPlotSettings();  // the chart's choices live in their record
    if (historyShown)
        ShowHistoryWindowAgain();  // open, with the pilot's choice, in the new language
    DisplayPanel(MAIN_PANEL);
    for (int n = 1; n <= 8; ++n)
        HidePanel(AirframePanel(n));
    SoftwareConfigWrite(LanguageSetting);
    DiscardAllBut(oldPanels, CurrentPanelSet());
    return 0;
}
