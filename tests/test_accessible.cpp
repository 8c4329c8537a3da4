// What a screen reader learns of the panels, in both languages: every
// control's name, a role that fits its kind, the value or state it shows as
// the program writes it, and the caption it is labelled by.  (The same tree
// as read over the accessibility bus from outside: e2e/a11y_bus.py.)
#include "app/panelset.h"
#include "calib/calibration.h"
#include "link/connect.h"
#include "link/state.h"
#include "monitor/plot.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>

namespace {

// The role each kind of control shows; timers are never shown.
const std::map<int, std::string> ROLE_OF_KIND = {
    {KIND_BUTTON, "Button"},          {KIND_SWITCH, "CheckBox"},
    {KIND_SELECTION, "RadioButton"},  {KIND_CHECKBOX, "CheckBox"},
    {KIND_NUMERIC, "SpinBox"},        {KIND_INT_DISPLAY, "StaticText"},
    {KIND_REAL_DISPLAY, "StaticText"}, {KIND_TEXT_DISPLAY, "StaticText"},
    {KIND_LED, "CheckBox"},           {KIND_RING, "ComboBox"},
    {KIND_AIRFRAME, "Graphic"},       {KIND_TABLE, "Table"}};

const ControlEntry *EntryOf(int id)
{
    for (int i = 0; i < ControlTableSize; ++i)
        if (ControlTable[i].id == id)
            return &ControlTable[i];
    return nullptr;
}

// The panel or page that holds control `id` of the top-level panel `panel`.
int OwnerOf(int panel, int id)
{
    const ControlEntry *entry = EntryOf(id);
    int owner = panel;
    if (entry != nullptr && entry->place == PLACE_PAGE)
        GetPanelHandleFromTabPage(panel, entry->tab, entry->page, &owner);
    return owner;
}

std::string LabelText(int owner, int id)
{
    char text[256] = "";
    if (GetCtrlAttribute(owner, id, ATTR_LABEL_TEXT, text, sizeof text) != 0)
        return {};
    return text;
}

TEST(Accessible, EveryControlHasANameAndTheRoleOfItsKindInBothLanguages)
{
    StartRuntime();
    for (const char *file : {"ue.u", "uc.u"}) {
        int seen = 0;
        for (int resource = 1; resource <= RESOURCE_COUNT; ++resource) {
            const int panel = LoadPanel(0, file, resource);
            ASSERT_GT(panel, 0) << file << " panel " << resource;
            EXPECT_EQ(UiTestAccessible(panel, 0).role, "Window") << file << " panel " << resource;
            for (int i = 0; i < ControlTableSize; ++i) {
                const ControlEntry &entry = ControlTable[i];
                if (entry.resource != resource || ROLE_OF_KIND.count(entry.kind) == 0)
                    continue;
                const int owner = OwnerOf(panel, entry.id);
                const UiAccessibleView view = UiTestAccessible(owner, entry.id);
                const std::string where = std::string(file) + ": " + entry.name;
                ASSERT_TRUE(view.exists) << where;
                // the countdown only shows: a display, not an editable numeric
                const bool countdown = entry.id == MONITOR_CALIB_COUNTDOWN;
                EXPECT_EQ(view.role, countdown ? "StaticText" : ROLE_OF_KIND.at(entry.kind)) << where;
                EXPECT_FALSE(view.name.empty()) << where;
                if (const std::string label = LabelText(owner, entry.id); !label.empty()) {
                    EXPECT_EQ(view.labelledBy, label) << where;
                    if (entry.kind != KIND_NUMERIC || countdown) {
                        EXPECT_EQ(view.name, label) << where;  // named by its caption
                    }
                }
                const bool display = entry.kind == KIND_INT_DISPLAY ||
                                     entry.kind == KIND_REAL_DISPLAY || countdown;
                EXPECT_EQ(view.hasValue, display || entry.kind == KIND_NUMERIC) << where;
                if (display || entry.kind == KIND_TEXT_DISPLAY) {
                    EXPECT_EQ(view.text, UiTestShownText(owner, entry.id)) << where;
                }
                if (entry.kind == KIND_LED) {
                    EXPECT_TRUE(view.readOnly) << where;  // a lamp the pilot cannot switch
                }
                if (entry.kind == KIND_RING) {
                    EXPECT_NE(view.name, view.text) << where << ": named by its item";
                }
                ++seen;
            }
            DiscardPanel(panel);
        }
        EXPECT_GT(seen, 150) << file;
    }
}

// What the program writes is what a screen reader reads, in the words of
// the panel's language where the value is a text.
TEST(Accessible, ValuesAndStatesFollowWhatTheProgramWrites)
{
    StartRuntime();
    struct Case {
        int id;
        double number;        // written as a double unless text is set
        const char *text;     // written as a text when not null
        std::string shown;    // the text read, for displays and rings
        bool checked;
    };
    const Case cases[] = {
        {LINK_LED, 1, nullptr, "", true},
        {LINK_LED, 0, nullptr, "", false},
        {MONITOR_BAR_18, 1, nullptr, "", true},
        {MONITOR_FLAG_11, 1, nullptr, "", true},
        {MONITOR_CALIB_LED, 0, nullptr, "", false},
        {MONITOR_READOUT_1, 12.5, nullptr, "12.5", false},
        {MONITOR_READOUT_9, -1.5, nullptr, "-1.50", false},
        {MONITOR_STICK_1, -128, nullptr, "-128", false},
        {MONITOR_DOUBLED_4, 254, nullptr, "254", false},
        {SENSOR_GPS_COORD_1, 113.25, nullptr, "113.2500000", false},
        {MONITOR_CALIB_COUNTDOWN, 17, nullptr, "17 s", false},
        {MONITOR_CALIB_STATUS, 0, "Range...", "Range...", false},
        {BASIC_AIRFRAME_3, 1, nullptr, "", true},
        {BASIC_AIRFRAME_3, 0, nullptr, "", false},
        {BASIC_BATTERY_TYPE, 3, nullptr, "4S LiPo (14.0–17.1 V)", false},
    };
    const int panel = LoadPanel(0, "ue.u", RESOURCE_MAIN);
    ASSERT_GT(panel, 0);
    for (const Case &c : cases) {
        const int owner = OwnerOf(panel, c.id);
        const std::string where = EntryOf(c.id)->name;
        if (c.text != nullptr)
            ASSERT_EQ(SetCtrlVal(owner, c.id, c.text), 0) << where;
        else if (EntryOf(c.id)->kind == KIND_RING)
            ASSERT_EQ(SetCtrlVal(owner, c.id, int(c.number)), 0) << where;
        else
            ASSERT_EQ(SetCtrlVal(owner, c.id, c.number), 0) << where;
        UiTestFlush();
        const UiAccessibleView view = UiTestAccessible(owner, c.id);
        EXPECT_EQ(view.checked, c.checked) << where;
        if (!c.shown.empty()) {
            EXPECT_EQ(view.text, c.shown) << where;
        }
        if (view.hasValue && EntryOf(c.id)->kind != KIND_RING) {
            EXPECT_DOUBLE_EQ(view.value, c.number) << where;
        }
    }
    // the ring keeps its caption's name whatever item it shows
    EXPECT_EQ(UiTestAccessible(OwnerOf(panel, BASIC_BATTERY_TYPE), BASIC_BATTERY_TYPE).name,
              "Battery type");
    DiscardPanel(panel);
}

// A screen reader's "activate" on each kind of control the operator clicks
// does what the click does: the control's callback hears of it.  Where a
// click could not reach the control, dimmed or behind a message box, it
// does nothing at all.
TEST(Accessible, AnActionOnEachKindOfControlIsTheOperatorsClick)
{
    StartAfresh();
    LoadAndShowPanels(LANGUAGE_ENGLISH);
    struct Case {
        const char *what;
        int *page;       // the page the control lies on; null: MAIN_PANEL
        int pageIndex;
        int control;
        std::function<bool()> heard;  // what the control's callback does
    };
    const Case cases[] = {
        {"the connection switch", nullptr, 0, CONNECT_SWITCH, [] { return Com.connected == 1; }},
        {"a command button", &MONITOR_PAGE, MONITOR_PAGE_INDEX, MONITOR_CALIB_COMPASS,
         [] { return CalibFlag == CALIB_COMPASS; }},
        {"a check box", &MONITOR_PAGE, MONITOR_PAGE_INDEX, MONITOR_PLOT_SERIES_4,
         [] { return (PlotSettings.seriesMask & 0x8) != 0; }},
        {"a selection button", &BASIC_PAGE, BASIC_PAGE_INDEX, BASIC_AIRFRAME_3, [] {
             return ControlInt(BASIC_PAGE, BASIC_AIRFRAME_3) == 1 &&
                    ControlInt(BASIC_PAGE, BASIC_AIRFRAME_1) == 0;  // the program put it out
         }},
    };
    for (const Case &c : cases) {
        const int panel = c.page != nullptr ? *c.page : MAIN_PANEL;
        if (c.page != nullptr) {
            ASSERT_EQ(UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, c.pageIndex), 0) << c.what;
        }
        SetCtrlVal(BASIC_PAGE, BASIC_AIRFRAME_1, 1);
        UiTestFlush();
        ASSERT_FALSE(c.heard()) << c.what;

        // dimmed: no action offered, and nothing happens, not even the look of it
        SetCtrlAttribute(panel, c.control, ATTR_DIMMED, 1);
        EXPECT_EQ(UiTestAccessibleAction(panel, c.control), -1) << c.what;
        EXPECT_FALSE(c.heard()) << c.what << " dimmed";
        EXPECT_FALSE(UiTestAccessible(panel, c.control).checked) << c.what << " dimmed";
        SetCtrlAttribute(panel, c.control, ATTR_DIMMED, 0);

        // behind a message box: nothing
        UiTestWhilePopupOpen([&] { UiTestAccessibleAction(panel, c.control); });
        MessagePopup("Message", "held");
        UiTestWhilePopupOpen({});
        EXPECT_FALSE(c.heard()) << c.what << " behind a message";
        EXPECT_FALSE(UiTestAccessible(panel, c.control).checked) << c.what << " behind a message";

        EXPECT_EQ(UiTestAccessibleAction(panel, c.control), 0) << c.what;
        EXPECT_TRUE(c.heard()) << c.what;
    }
    Disconnect(MAIN_PANEL);
}

}  // namespace
