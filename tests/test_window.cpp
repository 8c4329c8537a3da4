// The window as a pilot meets it: every page at every size the window
// allows in both languages with nothing overlapping or cut, a place inside
// the screen that mode and language changes keep, the keyboard reaching
// every control, numerics that tell why a typed value was not taken, the
// calibration's state and instruction, and diagrams whose motors never
// touch.  ctest runs this program a second time with QT_SCALE_FACTOR=2.
#include "app/callbacks.h"
#include "app/shell.h"
#include "files/para.h"
#include "tests/support.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Tests that loop over this start in Chinese and end in English, so the second pass also shows
// that nothing of the first language is left behind.
const uint8_t LANGUAGES[] = {LANGUAGE_CHINESE, LANGUAGE_ENGLISH};

// An empty list gives an empty string, so comparing the result with "" passes exactly when a check
// found nothing. Each entry adds a line break and an indent, so even an entry without text makes
// the comparison fail, and a failure prints one finding per line.
std::string Joined(const std::vector<std::string> &lines)
{
    std::string all;
    for (const std::string &line : lines)
        all += "\n  " + line;
    return all;
}

// A rectangle as the UiTest helpers report it through four out-parameters. The tests initialise it
// with {} so that a field a helper does not write reads 0 instead of an undefined value.
struct Geometry {
    int x, y, width, height;
};

// Reads the geometry anew at the moment of the call. Callers keep the result when they need the
// earlier place or size, because a later resize does not change a copy.
Geometry WindowOf(int panel)
{
    Geometry g{};
    UiTestWindowGeometry(panel, &g.x, &g.y, &g.width, &g.height);
    return g;
}

// The area that the opened window has to fit into. Its x and y need not be 0, so callers compare
// edges with x + width and y + height.
Geometry ScreenArea()
{
    Geometry g{};
    UiTestScreenArea(&g.x, &g.y, &g.width, &g.height);
    return g;
}

// The view a page of the main window is shown with: CONFIG_TABS page 0 to
// 3, or (4) the sensor check.
void ShowView(int view)
{
    // The two tab controls take turns in the same window, so one is hidden whenever the other is
    // shown. Setting the attributes directly changes what is visible without pressing the sensor
    // check's buttons, so a test that ends with view 4 has to call ShowView(0) to get the
    // configuration pages back.
    const bool sensor = view == 4;
    SetCtrlAttribute(MAIN_PANEL, CONFIG_TABS, ATTR_VISIBLE, sensor ? 0 : 1);
    SetCtrlAttribute(MAIN_PANEL, SENSOR_TABS, ATTR_VISIBLE, sensor ? 1 : 0);
    if (!sensor)
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, view);
}

// SetUp clears the state but loads no panels; a test does that itself, because it chooses the
// language. Several tests that loop over languages call StartAfresh again in the loop, since SetUp
// runs once per test and not once per language.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { StartAfresh(); }
};

// A real-time payload with this calibration status and status flags.
std::vector<uint8_t> Calibration(uint8_t status, uint16_t flags)
{
    // The status is the last of 29 bytes, and the flags stand before it with the low byte first:
    // 0x0400 becomes 0x00 in byte 26 and 0x04 in byte 27.
    std::vector<uint8_t> payload(29, 0);
    payload[26] = uint8_t(flags);
    payload[27] = uint8_t(flags >> 8);
    payload[28] = status;
    return payload;
}

// The controller's configuration reply with these three selections, all
// else 0, taken in by a receive tick.
void DeliverSelections(uint8_t airframe, uint8_t receiver, uint8_t failsafe)
{
    // Zeros everywhere else mean that the reply also reports gains of 0. Tests rely on that when
    // they enter 0 to bring a gain back to the controller's value.
    std::vector<uint8_t> reply(54, 0);
    reply[0] = airframe;
    reply[1] = receiver;
    reply[6] = failsafe;
    DeliverFrame(5, reply);
}

// The window at its fullest: connected with the link statistics shown, the
// last channel reverse sent beside the boxes, a held command with its Send
// and Cancel buttons, a stick-range calibration running with its countdown,
// state and instruction, selections that no button stands for named beside
// their groups, contradicting voltages, and a note in the status line.
void FillWindow()
{
    // Needs freshly loaded panels with the link closed, because CONNECT_SWITCH is clicked as a
    // toggle: the first click opens the link, the second closes it and the third opens it again.
    // Run on an open link, the steps below would happen in the opposite states.
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
    for (int box : {MONITOR_REVERSE_1, MONITOR_REVERSE_2, MONITOR_REVERSE_4})
        ASSERT_EQ(UiTestClick(MONITOR_PAGE, box), 0);
    ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_REVERSE), 0);
    // The send tick has to come while the link is still open; it is what sends the reverse
    // setting, so that the page has a last sent one to show.
    ASSERT_EQ(UiTestTick(MAIN_PANEL, SEND_TIMER), 1);
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
    ASSERT_EQ(UiTestClick(MONITOR_PAGE, MONITOR_CALIB_REVERSE), 0);  // held: the link is off
    ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
    // The link is open again here, and the receive path takes in a range calibration that is under
    // way. Without this frame there would be no countdown for the ticks below to advance.
    DeliverFrame(1, Calibration(131, 0x0400));
    for (int tick = 0; tick < 2; ++tick)  // the longest prompt, with its arrows
        ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_CALIB_TIMER), 1);
    // The airframe buttons end at 8, so 9 selects none of them and the page has to name the value
    // in text beside the group, which takes extra room in the layout.
    DeliverSelections(9, 7, 9);  // no button stands for these
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX);
    // Item 2 is the 3S battery with limits of 10.0 to 12.6 V. The 12.75 typed next lies above
    // them, so Enter leaves a note in the status line. The type has to be chosen first, as the
    // limits depend on it.
    ASSERT_EQ(UiTestChooseItem(BASIC_PAGE, BASIC_BATTERY_TYPE, 2), 0);
    ASSERT_EQ(UiTestTypeText(BASIC_PAGE, BASIC_LANDING_VOLTAGE, "12.75"), 0);
    ASSERT_EQ(UiTestPressEnter(BASIC_PAGE, BASIC_LANDING_VOLTAGE), 0);
    // Proves that the note is really there. If the limits were widened so that 12.75 fitted, the
    // layout tests would otherwise go on with an empty status line and check less than they claim.
    ASSERT_NE(UiTestStatusLine(MAIN_PANEL), "");
}

// Fills the window first and then walks through sizes and views, asking the layout checker for
// faults at each combination. The airframe diagrams and the history window are windows of their
// own and are checked separately after the main window.
TEST_F(WindowTest, NoPageOverlapsOrCutsAnythingAtAnySizeInEitherLanguage)
{
    for (uint8_t language : LANGUAGES) {
        StartAfresh();
        LoadAndShowPanels(language);
        FillWindow();
        // Read after FillWindow and before the first resize, so the first entry of the table
        // checks the size the window has by itself, with all its contents in place.
        const Geometry opened = WindowOf(MAIN_PANEL);
        const struct {
            const char *name;
            int width, height;
        } sizes[] = {
            {"as opened", opened.width, opened.height},
            {"800x600", 800, 600},
            {"default 1200x720", 1200, 720},
            {"smallest", 1, 1},  // the window keeps its minimum
        };
        // Every view is checked at one size before the next size is set, so a page is also laid
        // out again after the window has grown or shrunk around it.
        for (const auto &size : sizes) {
            UiTestResizeWindow(MAIN_PANEL, size.width, size.height);
            for (int view = 0; view <= 4; ++view) {
                ShowView(view);
                EXPECT_EQ(Joined(UiTestLayoutFaults(MAIN_PANEL)), "")
                    << "language " << int(language) << ", " << size.name << ", view " << view;
            }
            // View 4 hid the configuration tabs; this brings them back before the next resize and
            // before the checks that follow the loop.
            ShowView(0);
        }
        // A diagram is displayed before it is checked and hidden afterwards, so that the diagrams
        // do not pile up as open windows while the others are examined.
        for (int n = 1; n <= 8; ++n) {
            DisplayPanel(AirframePanel(n));
            EXPECT_EQ(Joined(UiTestLayoutFaults(AirframePanel(n))), "") << "airframe " << n;
            HidePanel(AirframePanel(n));
        }
        ASSERT_EQ(UiTestClick(MAIN_PANEL, HISTORY_BUTTON), 0);
        // Taken once the button has opened the window, so that the first pair below is its own
        // opening size.
        const Geometry history = WindowOf(HISTORY_PANEL);
        // std::pair deduces pair<int, int> for all three entries, which gives the braced list a
        // single element type to loop over. The last entry asks for 1x1, so the window ends at the
        // smallest size it accepts.
        for (const auto &size : {std::pair{history.width, history.height}, std::pair{800, 600},
                                 std::pair{1, 1}}) {
            UiTestResizeWindow(HISTORY_PANEL, size.first, size.second);
            for (int page : {HISTORY_JOURNAL_PAGE_INDEX, HISTORY_ENTRIES_PAGE_INDEX}) {
                UiTestShowTabPage(HISTORY_PANEL, HISTORY_TABS, page);
                EXPECT_EQ(Joined(UiTestLayoutFaults(HISTORY_PANEL)), "")
                    << "history window, language " << int(language) << ", " << size.first << "x"
                    << size.second << ", page " << page;
            }
        }
        HidePanel(HISTORY_PANEL);
    }
}

// Asks two questions at each size: whether a page needs sideways scrolling, and whether its layout
// has faults. Both have to hold together, since a page could avoid the scroll bar by cutting or
// overlapping its controls.
TEST_F(WindowTest, PagesReflowInsteadOfScrollingSideways)
{
    const struct {
        int width, height;
    } sizes[] = {{800, 600}, {1024, 700}, {1280, 800}, {1400, 900}};
    for (uint8_t language : LANGUAGES) {
        StartAfresh();
        LoadAndShowPanels(language);
        FillWindow();
        // The widths grow from 800 to 1400, so the same pages have to rearrange themselves in a
        // window that is already open, not just lay out once.
        for (const auto &size : sizes) {
            UiTestResizeWindow(MAIN_PANEL, size.width, size.height);
            for (int view = 0; view <= 4; ++view) {
                ShowView(view);
                EXPECT_EQ(Joined(UiTestSidewaysScrolling(MAIN_PANEL)), "")
                    << "language " << int(language) << ", " << size.width << "x" << size.height
                    << ", view " << view;
                EXPECT_EQ(Joined(UiTestLayoutFaults(MAIN_PANEL)), "")
                    << "language " << int(language) << ", " << size.width << "x" << size.height
                    << ", view " << view;
            }
            ShowView(0);
        }
    }
}

// The height is 100 less than the smallest named size of the tests above. The controls listed
// belong to the main panel and not to a page, so they have to stay visible with each of the five
// views, the sensor check included.
TEST_F(WindowTest, WhatAPilotNeedsOnEveryPageStaysInViewAt800x500)
{
    const struct {
        int control;
        const char *name;
    } needed[] = {
        {CONNECT_SWITCH, "CONNECT_SWITCH"}, {LINK_STATS, "LINK_STATS"},
        {READ_BUTTON, "READ_BUTTON"},       {WRITE_BUTTON, "WRITE_BUTTON"},
        {VERIFY_BUTTON, "VERIFY_BUTTON"},   {CONFIG_DIFF_STATUS, "CONFIG_DIFF_STATUS"},
        {EXIT_BUTTON, "EXIT_BUTTON"},
    };
    for (uint8_t language : LANGUAGES) {
        StartAfresh();
        LoadAndShowPanels(language);
        FillWindow();
        // Resized after FillWindow, so the controls compete for the room with the held command,
        // the notes and the link statistics.
        UiTestResizeWindow(MAIN_PANEL, 800, 500);
        for (int view = 0; view <= 4; ++view) {
            ShowView(view);
            for (const auto &control : needed)
                EXPECT_TRUE(UiTestInView(MAIN_PANEL, control.control))
                    << control.name << ", language " << int(language) << ", view " << view;
            EXPECT_EQ(Joined(UiTestSidewaysScrolling(MAIN_PANEL)), "") << "view " << view;
            EXPECT_EQ(Joined(UiTestLayoutFaults(MAIN_PANEL)), "") << "view " << view;
        }
    }
}

// The dashed frame of a selection button that differs from the controller
// stands around the part of the button a click reaches, however wide the
// layout makes the button.
TEST_F(WindowTest, ASelectionButtonsDifferenceFrameFollowsWhatAClickReaches)
{
    // A differing selection marks buttons across its group, not just the two values concerned: the
    // controller reports airframe 1 and the page chooses 3, yet 2 and 6 are expected to be marked
    // as well.
    const int buttons[] = {BASIC_AIRFRAME_1, BASIC_AIRFRAME_2, BASIC_AIRFRAME_6, BASIC_RECEIVER_1,
                           BASIC_RECEIVER_4, BASIC_FAILSAFE_2};
    for (uint8_t language : LANGUAGES) {
        StartAfresh();
        LoadAndShowPanels(language);
        UiTestResizeWindow(MAIN_PANEL, 1280, 800);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
        DeliverSelections(1, 1, 1);
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX);
        // These clicks come after the reply, which sets the baseline of 1, 1, 1. They choose
        // another value in all three groups, which is what puts the frames there to be measured.
        for (int other : {BASIC_AIRFRAME_3, BASIC_RECEIVER_2, BASIC_FAILSAFE_3})
            ASSERT_EQ(UiTestClick(BASIC_PAGE, other), 0);
        for (int button : buttons) {
            ASSERT_TRUE(UiTestMarked(BASIC_PAGE, button)) << button;
            // The frame is compared with the reached part. The widget's own width goes into the
            // failure text alone, where it shows whether a wrong frame followed the stretched
            // widget instead.
            Geometry frame{}, reached{}, widget{};
            UiTestMarkGeometry(BASIC_PAGE, button, &frame.x, &frame.y, &frame.width, &frame.height);
            UiTestClickableGeometry(BASIC_PAGE, button, &reached.x, &reached.y, &reached.width, &reached.height);
            UiTestControlGeometry(BASIC_PAGE, button, &widget.x, &widget.y, &widget.width, &widget.height);
            // With a width of 0 the frame would enclose the clickable part almost by itself and
            // the checks below would prove little, so the test stops here in that case.
            ASSERT_GT(reached.width, 0) << button;
            const std::string where = "language " + std::to_string(language) + ", button " + std::to_string(button) +
                                      ": frame x " + std::to_string(frame.x) + " w " + std::to_string(frame.width) +
                                      ", reached x " + std::to_string(reached.x) + " w " +
                                      std::to_string(reached.width) + ", widget w " + std::to_string(widget.width);
            // Around what a click reaches, within the frame's own few pixels.
            EXPECT_LE(frame.x, reached.x) << where;
            EXPECT_LE(frame.y, reached.y) << where;
            // Right edges are compared as x + width. With a reached part at x 10 and width 100,
            // the edge is 110, and a frame at x 7 with width 106 ends at 113 and encloses it.
            EXPECT_GE(frame.x + frame.width, reached.x + reached.width) << where;
            EXPECT_GE(frame.y + frame.height, reached.y + reached.height) << where;
            // The frame may stand out by up to 4 pixels at the left and at the right. A frame at x
            // 7 around a part at x 10 passes with 3; one drawn around a widget stretched far to
            // the right fails on the next line. Top and bottom have no such upper limit here.
            EXPECT_LE(reached.x - frame.x, 4) << where;
            EXPECT_LE(frame.x + frame.width - (reached.x + reached.width), 4) << where;
        }
    }
}

// A page tab tells that settings on its page differ from the controller:
// their count after its text, so that a pilot on another page sees it, and
// the same count in words to a screen reader.
TEST_F(WindowTest, APageTabShowsHowManyOfItsSettingsDifferFromTheController)
{
    // One case per language, because the mark differs in more than words: Chinese puts the count
    // in full-width brackets, and English needs a singular and a plural sentence for the screen
    // reader.
    const struct {
        uint8_t language;
        const char *basic, *gains;
        const char *basicMarked, *gainsMarked, *gainsOneLeft;
        const char *oneDiffers, *twoDiffer;
    } cases[] = {
        {LANGUAGE_ENGLISH, "Basic settings", "Gains", "Basic settings (1)", "Gains (2)", "Gains (1)",
         "1 setting differs from the controller", "2 settings differ from the controller"},
        {LANGUAGE_CHINESE, "基本设置", "感度", "基本设置（1）", "感度（2）", "感度（1）", "1 项参数与飞控不同",
         "2 项参数与飞控不同"},
    };
    for (const auto &c : cases) {
        StartAfresh();
        LoadAndShowPanels(c.language);
        // Checks what is painted and what a screen reader gets together: the accessible name
        // equals the tab's text, count included, and the description is empty when nothing
        // differs. It uses EXPECT, so one wrong tab does not hide the state of the others.
        auto expectTab = [](int index, const std::string &text, const std::string &description) {
            const UiTestTabView tab = UiTestTabOf(MAIN_PANEL, CONFIG_TABS, index);
            EXPECT_EQ(tab.text, text) << "tab " << index;
            EXPECT_EQ(tab.name, text) << "tab " << index;
            EXPECT_EQ(tab.description, description) << "tab " << index;
        };
        ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
        DeliverSelections(1, 1, 1);
        // Kept from before the edits, so the test can show below that the monitor tab does not
        // change when settings on other pages differ.
        const std::string monitor = UiTestTabOf(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX).text;
        expectTab(BASIC_PAGE_INDEX, c.basic, "");
        expectTab(GAIN_PAGE_INDEX, c.gains, "");

        // Edited on their pages, seen from the monitor page.
        ASSERT_EQ(UiTestEnterValue(GAIN_PAGE, GAIN_ATTITUDE, 1.5), 0);
        ASSERT_EQ(UiTestEnterValue(GAIN_PAGE, GAIN_HEIGHT, 2.5), 0);
        ASSERT_EQ(UiTestClick(BASIC_PAGE, BASIC_RECEIVER_2), 0);
        // Two gains and one selection now differ from the reply's 0, 0 and 1. Leaving for the
        // monitor page shows that the counts do not depend on their page being the one in view.
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, MONITOR_PAGE_INDEX);
        expectTab(BASIC_PAGE_INDEX, c.basicMarked, c.oneDiffers);
        expectTab(GAIN_PAGE_INDEX, c.gainsMarked, c.twoDiffer);
        expectTab(MONITOR_PAGE_INDEX, monitor, "");

        // Back to the controller's value: one left, then none on the page.
        ASSERT_EQ(UiTestEnterValue(GAIN_PAGE, GAIN_ATTITUDE, 0), 0);
        // The attitude gain is back at the 0 the controller reported, so just the height gain of
        // 2.5 still counts and the tab goes from 2 to 1.
        expectTab(GAIN_PAGE_INDEX, c.gainsOneLeft, c.oneDiffers);
        // Receiver 1 is what the reply held; choosing it again removes the mark altogether instead
        // of showing a count of 0.
        ASSERT_EQ(UiTestClick(BASIC_PAGE, BASIC_RECEIVER_1), 0);
        expectTab(BASIC_PAGE_INDEX, c.basic, "");

        // A reply with the pages' values matches them; a closed link forgets.
        std::vector<uint8_t> reply(54, 0);
        // The selections repeat what the pages show now; together with the height gain below, the
        // new reply differs from the pages in nothing.
        reply[0] = reply[1] = reply[6] = 1;
        // The value takes two bytes with the low one first, and 250 fits in the low byte, so byte
        // 11 can stay 0.
        reply[10] = 250;  // the height gain 2.50, in hundredths
        DeliverFrame(5, reply);
        expectTab(GAIN_PAGE_INDEX, c.gains, "");
        // Compared with the new reply, not the first one: 1 differs from the 2.50 just received,
        // so one setting counts again.
        ASSERT_EQ(UiTestEnterValue(GAIN_PAGE, GAIN_HEIGHT, 1), 0);
        expectTab(GAIN_PAGE_INDEX, c.gainsOneLeft, c.oneDiffers);
        ASSERT_EQ(UiTestClick(MAIN_PANEL, CONNECT_SWITCH), 0);
        // The page still holds 1 where the last reply said 2.50. The count goes because without a
        // link there is no controller to compare with, not because the values agree.
        expectTab(GAIN_PAGE_INDEX, c.gains, "");
        EXPECT_EQ(Joined(UiTestLayoutFaults(MAIN_PANEL)), "");
    }
}

// Follows one window from opening through the sensor check to two language changes. The sensor
// check has to keep the size; a language change builds a new window, which has to take over both
// size and position.
TEST_F(WindowTest, WindowOpensInsideTheScreenAndKeepsItsPlaceAcrossModeAndLanguage)
{
    LoadAndShowPanels(LANGUAGE_CHINESE);
    const Geometry screen = ScreenArea();
    const Geometry opened = WindowOf(MAIN_PANEL);
    EXPECT_GE(opened.x, screen.x);
    EXPECT_GE(opened.y, screen.y);
    EXPECT_LE(opened.x + opened.width, screen.x + screen.width);
    EXPECT_LE(opened.y + opened.height, screen.y + screen.height);

    // Sensor check in and out, through its buttons.
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, SPARE_PAGE_INDEX);
    // Pressed through its button and not with ShowView, because the button's callback is what
    // could change the window's size on the way in and out.
    ASSERT_EQ(UiTestClick(SPARE_PAGE, CHECK_SENSOR_BUTTON), 0);
    ASSERT_TRUE(UiTestControlShown(MAIN_PANEL, SENSOR_TABS));
    EXPECT_EQ(WindowOf(MAIN_PANEL).width, opened.width);
    EXPECT_EQ(WindowOf(MAIN_PANEL).height, opened.height);
    ASSERT_EQ(UiTestClick(SENSOR_PAGE, EXIT_SENSOR_BUTTON), 0);
    ASSERT_TRUE(UiTestControlShown(MAIN_PANEL, CONFIG_TABS));
    EXPECT_EQ(WindowOf(MAIN_PANEL).width, opened.width);
    EXPECT_EQ(WindowOf(MAIN_PANEL).height, opened.height);

    // The pilot makes the window smaller; both languages keep that.
    UiTestResizeWindow(MAIN_PANEL, opened.width - 40, opened.height - 30);
    // Read back instead of computed from the request, so the comparison below holds even if the
    // window settles on a size other than the one asked for.
    const Geometry chosen = WindowOf(MAIN_PANEL);
    // English comes first because the panels were loaded in Chinese. In the order of LANGUAGES the
    // first choice would pick the language already shown, and no new window would be made.
    for (uint8_t language : {LANGUAGE_ENGLISH, LANGUAGE_CHINESE}) {
        const int old = MAIN_PANEL;
        ASSERT_EQ(UiTestChooseItem(MAIN_PANEL, LANGUAGE_SELECT, language == LANGUAGE_ENGLISH ? 1 : 0), 0);
        // A new handle proves that the panels were replaced. Without this the geometry checks
        // could pass by looking at the old, untouched window.
        ASSERT_NE(MAIN_PANEL, old);
        const Geometry now = WindowOf(MAIN_PANEL);
        EXPECT_EQ(now.width, chosen.width) << int(language);
        EXPECT_EQ(now.height, chosen.height) << int(language);
        EXPECT_EQ(now.x, chosen.x) << int(language);
        EXPECT_EQ(now.y, chosen.y) << int(language);
    }
}

// The controls a pilot can operate on each page, and outside the pages.
const std::set<std::string> &SharedStops()
{
    // Built at the first call and shared by reference afterwards, so a caller that needs a
    // different set has to copy it first. The names are those UiTestTabWalk reports; a new control
    // outside the pages that takes the focus has to be added here, or the walk tests fail.
    static const std::set<std::string> stops = {
        "CONFIG_TABS", "CONNECT_SWITCH", "RESET_BUTTON", "READ_BUTTON", "WRITE_BUTTON",
        "LOAD_BUTTON", "SAVE_BUTTON", "FACTORY_BUTTON", "LANGUAGE_SELECT", "EXIT_BUTTON",
        "VERIFY_BUTTON", "HISTORY_BUTTON"};
    return stops;
}

// Walks the Tab order on each page and compares the names with the page's own stops plus the
// shared ones. It needs the order of the table to match the order of the tabs, because the loop
// moves on with the Right key.
TEST_F(WindowTest, TabReachesEveryControlAndEachSelectionGroupIsOneStop)
{
    const struct {
        int page;
        std::set<std::string> stops;
    } pages[] = {
        {MONITOR_PAGE_INDEX,
         {"MONITOR_CALIB_COMPASS", "MONITOR_CALIB_RANGE", "MONITOR_CALIB_CENTER",
          "MONITOR_CALIB_REVERSE", "MONITOR_REVERSE_1", "MONITOR_REVERSE_2", "MONITOR_REVERSE_3",
          "MONITOR_REVERSE_4", "MONITOR_PLOT_SPAN", "MONITOR_PLOT_Y_MODE", "MONITOR_PLOT_Y_MIN",
          "MONITOR_PLOT_Y_MAX", "MONITOR_PLOT_PAUSE", "MONITOR_RECORD_SWITCH", "MONITOR_PLOT",
          "MONITOR_PLOT_SERIES_1", "MONITOR_PLOT_SERIES_2", "MONITOR_PLOT_SERIES_3",
          "MONITOR_PLOT_SERIES_4", "MONITOR_PLOT_SERIES_5", "MONITOR_PLOT_SERIES_6",
          "MONITOR_PLOT_SERIES_7", "MONITOR_PLOT_SERIES_8", "MONITOR_PLOT_SERIES_9",
          "MONITOR_PLOT_SERIES_10", "MONITOR_PLOT_SERIES_11", "MONITOR_PLOT_SERIES_12",
          "MONITOR_PLOT_SERIES_13", "MONITOR_PLOT_SERIES_14", "MONITOR_PLOT_SERIES_15",
          "MONITOR_PLOT_SERIES_16", "MONITOR_PLOT_SERIES_17", "MONITOR_PLOT_SERIES_18"}},
        {BASIC_PAGE_INDEX,
         {"AIRFRAME_VIEW_1", "AIRFRAME_VIEW_2", "AIRFRAME_VIEW_3", "AIRFRAME_VIEW_4",
          "AIRFRAME_VIEW_5", "AIRFRAME_VIEW_6", "AIRFRAME_VIEW_7", "AIRFRAME_VIEW_8",
          "BASIC_AIRFRAME_1", "BASIC_RECEIVER_1", "BASIC_FAILSAFE_1", "BASIC_BATTERY_TYPE",
          "BASIC_LOW_VOLTAGE", "BASIC_LANDING_VOLTAGE", "BASIC_BYTE_SETTING"}},
        {GAIN_PAGE_INDEX,
         {"GAIN_ATTITUDE", "GAIN_HEIGHT", "GAIN_GPS", "GAIN_LEVEL_VELOCITY",
          "GAIN_VERTICAL_VELOCITY", "GAIN_GIMBAL_ROLL", "GAIN_GIMBAL_PITCH", "GAIN_SETTING_A",
          "GAIN_SETTING_B"}},
        {SPARE_PAGE_INDEX, {"CHECK_SENSOR_BUTTON"}},
    };
    LoadAndShowPanels(LANGUAGE_ENGLISH);
    // Pages are changed with the arrow keys on the tab bar.
    ASSERT_EQ(UiTestPressKey(MAIN_PANEL, CONFIG_TABS, "Left"), 0);
    for (const auto &page : pages) {
        // Starts as -1, which is no page, so the check below fails if the call reports nothing.
        // The check also proves that the arrow key really changed the page.
        int shown = -1;
        GetActiveTabPage(MAIN_PANEL, CONFIG_TABS, &shown);
        ASSERT_EQ(shown, page.page);
        std::vector<std::string> walk = UiTestTabWalk(MAIN_PANEL);
        // The tab bar's scroll buttons, on a narrow window, are stops of the tab control.
        walk.erase(std::unique(walk.begin(), walk.end()), walk.end());
        // On the basic page just the first button of each selection group is listed: the panels
        // are freshly loaded, the first buttons are the groups' stops, and the others are reached
        // with the arrows.
        std::set<std::string> expected = page.stops;
        expected.insert(SharedStops().begin(), SharedStops().end());
        const std::set<std::string> reached(walk.begin(), walk.end());
        EXPECT_EQ(reached, expected) << "page " << page.page << ":" << Joined(walk);
        // The set comparison cannot see repeats, so the lengths are compared too. std::unique
        // removed neighbouring repeats alone: A, A, B shrinks to A, B, but A, B, A keeps three
        // entries and fails against an expected two.
        EXPECT_EQ(walk.size(), expected.size()) << "a stop reached twice:" << Joined(walk);
        ASSERT_EQ(UiTestPressKey(MAIN_PANEL, CONFIG_TABS, "Right"), 0);
    }

    // The sensor check, started and left with the keyboard.
    ASSERT_EQ(UiTestPressKey(SPARE_PAGE, CHECK_SENSOR_BUTTON, "Space"), 0);
    ASSERT_TRUE(UiTestControlShown(MAIN_PANEL, SENSOR_TABS));
    std::vector<std::string> walk = UiTestTabWalk(MAIN_PANEL);
    walk.erase(std::unique(walk.begin(), walk.end()), walk.end());
    // A copy, so the changes below do not reach the shared static set. In the sensor check the
    // configuration tabs are hidden, and the sensor tabs and the exit button take their place
    // among the stops.
    std::set<std::string> expected = SharedStops();
    expected.erase("CONFIG_TABS");
    expected.insert({"SENSOR_TABS", "EXIT_SENSOR_BUTTON"});
    EXPECT_EQ(std::set<std::string>(walk.begin(), walk.end()), expected) << Joined(walk);
    ASSERT_EQ(UiTestPressKey(SENSOR_PAGE, EXIT_SENSOR_BUTTON, "Space"), 0);
    EXPECT_TRUE(UiTestControlShown(MAIN_PANEL, CONFIG_TABS));
}

// The pages are built once the window is first shown, or as a page is
// shown: a page shown before anything built it is whole and laid out at
// once, and Tab reaches each page's own stops right after the tab bar and
// before the controls beside the pages, as when the window was built whole.
TEST_F(WindowTest, PagesBuiltLaterAreWholeAtOnceAndKeepTheirPlaceInTheTabOrder)
{
    LoadAndShowPanels(LANGUAGE_ENGLISH);
    // Asked for straight after loading, with no wait in between, so the page has to be built by
    // the act of showing it.
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX);
    EXPECT_TRUE(UiTestControlShown(BASIC_PAGE, BASIC_LOW_VOLTAGE));
    Geometry first{}, settled{};
    UiTestControlGeometry(BASIC_PAGE, BASIC_LOW_VOLTAGE, &first.x, &first.y, &first.width, &first.height);
    // Gives pending layout work 100 ms to run. If the page had still been unfinished when first
    // measured, the control would move or change size now.
    UiTestRunFor(100);
    UiTestControlGeometry(BASIC_PAGE, BASIC_LOW_VOLTAGE, &settled.x, &settled.y, &settled.width,
                          &settled.height);
    // Compared as vectors because Geometry has no comparison operator; a failure then prints all
    // four numbers of both measurements.
    EXPECT_EQ(std::vector<int>({first.x, first.y, first.width, first.height}),
              std::vector<int>({settled.x, settled.y, settled.width, settled.height}));

    for (int page = 0; page < 4; ++page) {
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, page);
        std::vector<std::string> walk = UiTestTabWalk(MAIN_PANEL);
        // The walk is a cycle that may begin at any control, so it is turned until the tab bar
        // stands first. From READ, EXIT, CONFIG_TABS, GAIN_A it becomes CONFIG_TABS, GAIN_A, READ,
        // EXIT, and the order can be read from the front.
        const auto tabs = std::find(walk.begin(), walk.end(), "CONFIG_TABS");
        ASSERT_NE(tabs, walk.end()) << Joined(walk);
        std::rotate(walk.begin(), tabs, walk.end());
        // Skips the tab bar's entries, which may be several in a row. The stretch from here to
        // ownEnd is the run of stops that are not shared, so they belong to the page.
        auto at = std::find_if(walk.begin(), walk.end(), [](const std::string &s) { return s != "CONFIG_TABS"; });
        const auto ownEnd = std::find_if(at, walk.end(), [](const std::string &s) { return SharedStops().count(s) != 0; });
        // The two iterators are equal when a shared control follows the tab bar directly, which
        // means the page added no stop there.
        EXPECT_NE(at, ownEnd) << "page " << page << " has no stop of its own:" << Joined(walk);
        // After the page's run just shared stops may follow. A page control built late and
        // appended to the end of the Tab order would turn up in this range and fail.
        EXPECT_TRUE(std::all_of(ownEnd, walk.end(), [](const std::string &s) { return SharedStops().count(s) != 0; }))
            << "page " << page << ": a stop of the page after the controls beside it:" << Joined(walk);
    }
}

// An arrow key moves the choice along with the focus, so one press changes both the setting and
// the lit button. Afterwards the Tab walk has to stop at the lit button of a group instead of its
// first.
TEST_F(WindowTest, ArrowsChooseInsideAGroupAndTheLitButtonBecomesItsStop)
{
    LoadAndShowPanels(LANGUAGE_ENGLISH);
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX);
    ASSERT_EQ(UiTestPressKey(BASIC_PAGE, BASIC_AIRFRAME_1, "Down"), 0);
    // Checks the setting as well as the buttons: the key has to go through the same callback as a
    // click, not just light another button.
    EXPECT_EQ(Para.airframeType, 2);
    EXPECT_EQ(ControlInt(BASIC_PAGE, BASIC_AIRFRAME_2), 1);
    EXPECT_EQ(ControlInt(BASIC_PAGE, BASIC_AIRFRAME_1), 0);
    ASSERT_EQ(UiTestPressKey(BASIC_PAGE, BASIC_AIRFRAME_2, "Up"), 0);
    ASSERT_EQ(UiTestPressKey(BASIC_PAGE, BASIC_AIRFRAME_1, "Up"), 0);  // round to the last
    EXPECT_EQ(Para.airframeType, 8);
    EXPECT_EQ(ControlInt(BASIC_PAGE, BASIC_AIRFRAME_8), 1);
    // Right moves on as Down does. Two presses lead from receiver 1 to 3, and the airframe checked
    // below must still be 8, since arrows stay inside their own group.
    ASSERT_EQ(UiTestPressKey(BASIC_PAGE, BASIC_RECEIVER_1, "Right"), 0);
    ASSERT_EQ(UiTestPressKey(BASIC_PAGE, BASIC_RECEIVER_2, "Right"), 0);
    EXPECT_EQ(Para.receiverType, 3);
    EXPECT_EQ(Para.airframeType, 8);

    // The failsafe group was not touched, so its first button is still its stop, while the other
    // two groups have moved theirs to 8 and 3.
    const std::vector<std::string> walk = UiTestTabWalk(MAIN_PANEL);
    for (const char *name : {"BASIC_AIRFRAME_8", "BASIC_RECEIVER_3", "BASIC_FAILSAFE_1"})
        EXPECT_EQ(std::count(walk.begin(), walk.end(), name), 1) << name << Joined(walk);
    for (const char *name : {"BASIC_AIRFRAME_1", "BASIC_AIRFRAME_2", "BASIC_RECEIVER_1"})
        EXPECT_EQ(std::count(walk.begin(), walk.end(), name), 0) << name << Joined(walk);
}

// Two diagrams cover two keys for opening and two for closing. The sums with c.number rely on the
// ids of the views and diagrams being consecutive: number 3 gives AIRFRAME_VIEW_1 + 2.
TEST_F(WindowTest, EnterAndSpaceOpenADiagramAndEscapeAndEnterCloseIt)
{
    LoadAndShowPanels(LANGUAGE_ENGLISH);
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX);
    const struct {
        int number;
        const char *open, *close;
    } cases[] = {{3, "Enter", "Escape"}, {7, "Space", "Enter"}};
    for (const auto &c : cases) {
        ASSERT_EQ(UiTestPressKey(BASIC_PAGE, AIRFRAME_VIEW_1 + c.number - 1, c.open), 0);
        EXPECT_TRUE(UiTestPanelVisible(AirframePanel(c.number))) << c.open;
        // The other diagram has to stay closed; in the second round this also shows that number 3
        // has not come back.
        EXPECT_FALSE(UiTestPanelVisible(AirframePanel(c.number == 3 ? 7 : 3)));
        ASSERT_EQ(UiTestPressKey(AirframePanel(c.number), AIRFRAME_DIAGRAM_1 + c.number - 1, c.close), 0);
        EXPECT_FALSE(UiTestPanelVisible(AirframePanel(c.number))) << c.close;
        // The closing key must act on the diagram alone and leave the main window open.
        EXPECT_TRUE(UiTestPanelVisible(MAIN_PANEL));
    }
}

// A pilot scrolling a page passes over its controls, so the wheel must not alter a setting there.
// The same notch is given twice, without and with the focus, to show that the focus makes the
// difference.
TEST_F(WindowTest, WheelChangesANumericOrRingOnlyWhileItHasTheFocus)
{
    LoadAndShowPanels(LANGUAGE_ENGLISH);
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, GAIN_PAGE_INDEX);
    SetCtrlVal(GAIN_PAGE, GAIN_ATTITUDE, 1.0);
    UiTestFlush();
    ASSERT_EQ(UiTestPressKey(GAIN_PAGE, GAIN_HEIGHT, "Tab"), 0);  // the focus elsewhere
    ASSERT_EQ(UiTestWheel(GAIN_PAGE, GAIN_ATTITUDE, 1), 0);
    EXPECT_FLOAT_EQ(float(ControlReal(GAIN_PAGE, GAIN_ATTITUDE)), 1.0f);
    // Typing an empty text enters nothing and is used just to put the focus into the field; the
    // value stays 1.00 for the next notch.
    ASSERT_EQ(UiTestTypeText(GAIN_PAGE, GAIN_ATTITUDE, ""), 0);  // takes the focus
    ASSERT_EQ(UiTestWheel(GAIN_PAGE, GAIN_ATTITUDE, 1), 0);
    // One notch adds 0.01. The comparison is made in float, with some tolerance, since 1.01 has no
    // exact binary form.
    EXPECT_FLOAT_EQ(float(ControlReal(GAIN_PAGE, GAIN_ATTITUDE)), 1.01f);

    // Nor does a wheel passing over the battery type choose another type
    // (its callback would set the voltages of that type).
    UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX);
    // Set to a known 11.1 so that a change of battery type would show twice: in the type itself
    // and in the voltage its callback writes.
    SetCtrlVal(BASIC_PAGE, BASIC_LOW_VOLTAGE, 11.1);
    ASSERT_EQ(UiTestWheel(BASIC_PAGE, BASIC_BATTERY_TYPE, -1), 0);
    EXPECT_EQ(ControlInt(BASIC_PAGE, BASIC_BATTERY_TYPE), 0);
    EXPECT_FLOAT_EQ(float(ControlReal(BASIC_PAGE, BASIC_LOW_VOLTAGE)), 11.1f);
}

// Each case types a refused value and then an accepted one into the same field, so it covers both
// the appearance of the note and its removal.
TEST_F(WindowTest, AValueOutsideTheLimitsIsToldInTheStatusLineAndTheRangeInTheToolTip)
{
    // The note shows the typed number with at least one decimal: 13 is told as 13.0, while 12.75
    // keeps both of its digits.
    const struct {
        uint8_t language;
        int control;
        const char *typed;
        const char *note;
    } cases[] = {
        {LANGUAGE_ENGLISH, BASIC_LOW_VOLTAGE, "9.5", "9.5 V is below the minimum 10.0 V for this battery type"},
        {LANGUAGE_ENGLISH, BASIC_LANDING_VOLTAGE, "13", "13.0 V is above the maximum 12.6 V for this battery type"},
        {LANGUAGE_CHINESE, BASIC_LOW_VOLTAGE, "9.5", "9.5 V 低于此电池类型的最低值 10.0 V"},
        {LANGUAGE_CHINESE, BASIC_LANDING_VOLTAGE, "12.75", "12.75 V 高于此电池类型的最高值 12.6 V"},
    };
    for (const auto &c : cases) {
        LoadAndShowPanels(c.language);
        UiTestShowTabPage(MAIN_PANEL, CONFIG_TABS, BASIC_PAGE_INDEX);
        ASSERT_EQ(UiTestChooseItem(BASIC_PAGE, BASIC_BATTERY_TYPE, 2), 0);  // 3S: 10.0 to 12.6 V
        // Read after the battery type is chosen, because that choice sets the voltages itself; an
        // earlier reading would not be the value the refused entry has to leave in place.
        const double before = ControlReal(BASIC_PAGE, c.control);
        EXPECT_NE(UiTestToolTip(BASIC_PAGE, c.control).find(c.language == LANGUAGE_ENGLISH
                                                                ? "Range: 10.0 V to 12.6 V"
                                                                : "范围：10.0 V 至 12.6 V"),
                  std::string::npos)
            << UiTestToolTip(BASIC_PAGE, c.control);
        ASSERT_EQ(UiTestTypeText(BASIC_PAGE, c.control, c.typed), 0);
        ASSERT_EQ(UiTestPressEnter(BASIC_PAGE, c.control), 0);
        EXPECT_EQ(UiTestStatusLine(MAIN_PANEL), c.note);
        // Exact equality is right here: the refused entry must not touch the stored number, so no
        // rounding can come in.
        EXPECT_EQ(ControlReal(BASIC_PAGE, c.control), before) << "the old value stays";
        // A value inside the limits is taken and clears the note.
        ASSERT_EQ(UiTestTypeText(BASIC_PAGE, c.control, "11.5"), 0);
        ASSERT_EQ(UiTestPressEnter(BASIC_PAGE, c.control), 0);
        EXPECT_FLOAT_EQ(float(ControlReal(BASIC_PAGE, c.control)), 11.5f);
        EXPECT_EQ(UiTestStatusLine(MAIN_PANEL), "");
    }
}

TEST_F(WindowTest, EverySettingControlHasAToolTipAndNumericsTellTheirRange)
{
    const int settings[] = {
        BASIC_LOW_VOLTAGE, BASIC_LANDING_VOLTAGE, BASIC_BATTERY_TYPE, BASIC_BYTE_SETTING,
        BASIC_AIRFRAME_1, BASIC_AIRFRAME_8, BASIC_RECEIVER_1, BASIC_RECEIVER_4,
        BASIC_FAILSAFE_1, BASIC_FAILSAFE_4, GAIN_ATTITUDE, GAIN_HEIGHT, GAIN_GPS,
        GAIN_LEVEL_VELOCITY, GAIN_VERTICAL_VELOCITY, GAIN_GIMBAL_ROLL, GAIN_GIMBAL_PITCH,
        GAIN_SETTING_A, GAIN_SETTING_B, MONITOR_REVERSE_1, MONITOR_REVERSE_4};
    const int numerics[] = {BASIC_BYTE_SETTING, GAIN_ATTITUDE, GAIN_LEVEL_VELOCITY, GAIN_SETTING_B};
    for (uint8_t language : LANGUAGES) {
        LoadAndShowPanels(language);
        for (int control : settings) {
            // The page is found from the order of the ids: monitor controls lie below
            // BASIC_AIRFRAME_1, and gain controls start at GAIN_ATTITUDE. A control added to the
            // table has to fit that order, or its tool tip is looked up on the wrong page.
            const int page = control >= GAIN_ATTITUDE ? GAIN_PAGE
                             : control >= BASIC_AIRFRAME_1 ? BASIC_PAGE : MONITOR_PAGE;
            EXPECT_NE(UiTestToolTip(page, control), "") << control;
        }
        for (int control : numerics) {
            const int page = control >= GAIN_ATTITUDE ? GAIN_PAGE : BASIC_PAGE;
            EXPECT_NE(UiTestToolTip(page, control).find(language == LANGUAGE_ENGLISH ? "Range: " : "范围："),
                      std::string::npos)
                << UiTestToolTip(page, control);
        }
        const char *to = language == LANGUAGE_ENGLISH ? " to " : " 至 ";
        // The limits are those of a signed 16-bit number of hundredths: -32768 / 100 is -327.68
        // and 32767 / 100 is 327.67.
        EXPECT_NE(UiTestToolTip(GAIN_PAGE, GAIN_ATTITUDE).find(std::string("-327.68") + to + "327.67"),
                  std::string::npos)
            << UiTestToolTip(GAIN_PAGE, GAIN_ATTITUDE);
        EXPECT_NE(UiTestToolTip(BASIC_PAGE, BASIC_BYTE_SETTING).find(std::string("0") + to + "255"),
                  std::string::npos)
            << UiTestToolTip(BASIC_PAGE, BASIC_BYTE_SETTING);
    }
}

// Sends real-time frames and reads the three texts the monitor page derives from status and flags.
// In these cases a running calibration has 128 added to its number: 129 is the compass running and
// 1 the compass finished. The flags 0x1400 show the locked text with neither state nor
// instruction, although the status is 131.
TEST_F(WindowTest, CalibrationStateAndInstructionBesideTheStatusText)
{
    const struct {
        uint8_t language;
        uint8_t status;
        uint16_t flags;
        const char *text, *state, *instruction;
    } cases[] = {
        {LANGUAGE_ENGLISH, 129, 0x0400, "Compass...", "Running", "Rotate the aircraft slowly through every axis"},
        {LANGUAGE_ENGLISH, 1, 0, "Compass", "Finished", ""},
        {LANGUAGE_ENGLISH, 132, 0x0400, "Center...", "Running", "Leave both sticks at their centre"},
        {LANGUAGE_ENGLISH, 0, 0, "NoCalib", "", ""},
        {LANGUAGE_ENGLISH, 131, 0x1400, "Locked！", "", ""},
        {LANGUAGE_CHINESE, 131, 0x0400, "行程校准...", "进行中", "请把摇杆拨到尽头，然后按提示操作"},
        {LANGUAGE_CHINESE, 3, 0, "量程校准", "已完成", ""},
        {LANGUAGE_CHINESE, 129, 0x0400, "罗盘校准...", "进行中", "请缓慢地绕每个轴旋转飞行器"},
    };
    // Starts with a value that matches no case, so the first case connects. The cases are grouped
    // by language, so the panels are loaded once for each group and the frames within it follow
    // one another: the empty texts for status 0 also prove that the earlier "Running" was cleared.
    uint8_t loaded = 0;
    for (const auto &c : cases) {
        if (c.language != loaded) {
            // A fatal assertion inside StartConnected returns from that function alone. The
            // wrapper turns it into the end of this test, so the cases do not run against a window
            // that is not connected.
            ASSERT_NO_FATAL_FAILURE(StartConnected(c.language));
            loaded = c.language;
        }
        DeliverFrame(1, Calibration(c.status, c.flags));
        EXPECT_EQ(ControlText(MONITOR_PAGE, MONITOR_CALIB_STATUS), c.text);
        EXPECT_EQ(ControlText(MONITOR_PAGE, MONITOR_CALIB_STATE), c.state) << c.text;
        EXPECT_EQ(ControlText(MONITOR_PAGE, MONITOR_CALIB_HINT), c.instruction) << c.text;
    }
}

// The prompt blinks by swapping its arrows for spaces, which moves the text unless both have the
// same width. The test measures the strings first and then the control itself over many ticks.
TEST_F(WindowTest, CountdownPromptStaysInPlaceWhileItBlinks)
{
    for (uint8_t language : LANGUAGES) {
        ASSERT_NO_FATAL_FAILURE(StartConnected(language));
        DeliverFrame(1, Calibration(131, 0x0400));
        // The arrows and the three spaces that stand for them take the same room.
        EXPECT_EQ(UiTestLabelTextWidth(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, "-->"),
                  UiTestLabelTextWidth(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, "   "));
        EXPECT_EQ(UiTestLabelTextWidth(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, ">>>"),
                  UiTestLabelTextWidth(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, "   "));
        Geometry first{};
        for (int tick = 0; tick < 32; ++tick) {  // both prompts, with and without arrows
            ASSERT_EQ(UiTestTick(MONITOR_PAGE, MONITOR_CALIB_TIMER), 1);
            Geometry now{};
            UiTestControlGeometry(MONITOR_PAGE, MONITOR_CALIB_COUNTDOWN, &now.x, &now.y, &now.width,
                                  &now.height);
            // The first tick sets the reference, so the later ones are compared with a prompt that
            // is already showing and not with the label before the countdown began.
            if (tick == 0)
                first = now;
            EXPECT_EQ(now.x, first.x) << "tick " << tick;
            EXPECT_EQ(now.width, first.width) << "tick " << tick;
        }
    }
}

// Each airframe is drawn twice, as a small view on the basic page and as a large diagram in its
// own panel, and both are checked. The size goes straight to the checker, so sizes that the
// windows themselves would not give can be tried.
TEST_F(WindowTest, NoTwoMotorsAndNoMarkerTouchInAnyDiagramAtAnySize)
{
    LoadAndShowPanels(LANGUAGE_ENGLISH);
    // Tall and wide shapes are among the squares because the drawing has to fit the shorter side:
    // at 100x80 there is less height than width, at 56x72 the reverse.
    const int sizes[][2] = {{48, 48}, {56, 72}, {72, 72}, {100, 80}, {160, 160},
                            {240, 300}, {360, 360}, {420, 380}, {800, 800}};
    for (int n = 1; n <= 8; ++n)
        for (const auto &size : sizes) {
            EXPECT_EQ(Joined(UiTestDiagramFaults(BASIC_PAGE, AIRFRAME_VIEW_1 + n - 1, size[0], size[1])), "")
                << "view " << n << " at " << size[0] << "x" << size[1];
            EXPECT_EQ(Joined(UiTestDiagramFaults(AirframePanel(n), AIRFRAME_DIAGRAM_1 + n - 1, size[0], size[1])),
                      "")
                << "diagram " << n << " at " << size[0] << "x" << size[1];
        }
}

// The texts built into Qt are asked for by context and source text. Chinese has to give the
// translation and English the source itself; as English comes second, the Chinese translation must
// also have been taken out again.
TEST_F(WindowTest, QtsOwnTextsFollowThePanelsLanguageWhateverTheLocale)
{
    for (uint8_t language : LANGUAGES) {
        LoadAndShowPanels(language);
        const bool chinese = language == LANGUAGE_CHINESE;
        EXPECT_EQ(UiTestQtText("QFileSystemModel", "Name"), chinese ? "名称" : "Name");
        EXPECT_EQ(UiTestQtText("QFileDialog", "Look in:"), chinese ? "查找范围：" : "Look in:");
    }
}

}  // namespace
