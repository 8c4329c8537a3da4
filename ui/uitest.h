// Test seam of the ui layer: operate controls as the operator would, step
// timers, and record pop-ups and answer file dialogs with nobody at the
// screen.  Off until UiTestEnable(1); the shipped program never calls it,
// so it changes nothing there.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Turns the seam on (1) or off (0).  While on, MessagePopup records its
// title and text and returns at once as if dismissed, and FileSelectPopup
// takes its answer from UiTestAnswerNextFileDialog.
void UiTestEnable(int on);

struct UiTestPopup {
    std::string title;
    std::string text;
};
// Every pop-up shown since the last UiTestClearPopups, in order.
const std::vector<UiTestPopup> &UiTestPopups();
// Forgets the pop-ups recorded so far and any question answer still waiting.
void UiTestClearPopups();
// Answers the next ConfirmPopup question: Yes when `yes` is non-zero, else
// No.  Answers queue up in order; a question with no answer waiting is
// answered No.  Every question is recorded among UiTestPopups.
void UiTestAnswerNextConfirm(int yes);
// Answers the next PromptPopup: OK with `text` in the field, or Cancel when
// `cancel` is true.  Answers queue up in order; a prompt with no answer
// waiting is cancelled.  Every prompt is recorded among UiTestPopups (its
// title and message) and, with the text its field held at first, among
// UiTestPrompts.  UiTestClearPopups forgets both and the waiting answers.
void UiTestAnswerNextPrompt(const std::string &text, bool cancel = false);
struct UiTestPrompt {
    std::string title;
    std::string message;
    std::string proposed;   // what the field held when the box opened
};
const std::vector<UiTestPrompt> &UiTestPrompts();
// Runs `whileOpen` inside every following pop-up, while it is "open", as
// something happening behind a modal box would (empty function: nothing).
void UiTestWhilePopupOpen(std::function<void()> whileOpen);

// The arguments of a FileSelectPopup call, as the dialog received them.
struct UiTestFileDialog {
    std::string directory;
    std::string fileSpec;
    std::string filter;
    std::string title;
    int buttonLabel;
    int restrictDirectory;
    int restrictExtension;
    int allowCancel;
    int allowMakeDirectory;
};
// Answers the next file dialog: with `path`, or with a cancel when cancel
// is true.  Unanswered dialogs are cancelled.
void UiTestAnswerNextFileDialog(const std::string &path, bool cancel = false);
const std::vector<UiTestFileDialog> &UiTestFileDialogs();
// Forgets the file dialogs recorded so far and any answer still waiting.
void UiTestClearFileDialogs();

// The operator's actions.  Each returns 0, or -1 when the control cannot
// take that action.  Clicking a switch, box or selection button toggles it.
int UiTestClick(int panel, int control);
int UiTestDoubleClick(int panel, int control);
int UiTestSingleClick(int panel, int control);   // press and release only
int UiTestEnterValue(int panel, int control, double value);  // numeric
// Types into a numeric with the operator's keys: its window becomes the
// active one, the field takes the keyboard focus, its whole text is selected
// (Ctrl+A) and `text` replaces it key by key; an empty `text` types nothing.
// The entry is finished only by UiTestPressEnter or UiTestLeaveField.
int UiTestTypeText(int panel, int control, const std::string &text);
// Presses and releases Enter in the control, which has the focus first.
int UiTestPressEnter(int panel, int control);
// Moves the keyboard focus out of the control, as a click elsewhere does.
int UiTestLeaveField(int panel, int control);
int UiTestChooseItem(int panel, int control, int index);     // ring
int UiTestShowTabPage(int panel, int tabControl, int index);
// Lets one interval of an enabled timer elapse.  Returns 1 when the tick
// reached its callback, 0 when the timer was disabled or the tick was
// dropped because a callback was running.
int UiTestTick(int panel, int control);

// What the screen shows.
std::string UiTestShownText(int panel, int control);  // display, label, button
bool UiTestPanelVisible(int panel);
// Every text the panel's window shows or offers, in form order: window
// title, labels, buttons, group and tab titles, ring items, tool tips,
// accessible names, spin-box suffixes.
std::vector<std::string> UiTestPanelTexts(int panel);
bool UiTestControlShown(int panel, int control);      // widget not hidden
// The items a ring offers, in order.
std::vector<std::string> UiTestRingItems(int panel, int control);
// The name the control gives assistive technology (its accessibleName).
std::string UiTestAccessibleName(int panel, int control);
// What a strip chart shows: one trace, its axes and the note over it.
struct UiTestChartTrace {
    bool shown = false;
    std::string caption;     // in the legend
    unsigned colour = 0;     // 0xRRGGBB
    std::vector<std::pair<double, double>> points;  // (x, y), in order
    // Where the trace is beyond the value axis, marked on that edge: x from
    // and to of each stretch out, above (edge 1) or below (edge -1).
    struct EdgeMark {
        int edge = 0;
        double xFrom = 0, xTo = 0;
    };
    std::vector<EdgeMark> edgeMarks;
};
UiTestChartTrace UiTestChartTraceOf(int panel, int control, int trace);
// x from, x to, y from, y to; all 0 for a control that is no chart.
std::vector<double> UiTestChartAxes(int panel, int control);
std::string UiTestChartNote(int panel, int control);
// The tick labels a chart's axes show as laid out now, left to right and
// bottom to top; empty for a control that is no chart.
struct UiTestChartTicks {
    std::vector<std::string> time, value;
};
UiTestChartTicks UiTestChartTickLabels(int panel, int control);
// How often the chart was painted, the total and the longest time in ms,
// and the longest in the thread's CPU time.
struct UiTestChartPaints {
    int paints = 0;
    double totalMs = 0, longestMs = 0;
    double longestCpuMs = 0;
};
UiTestChartPaints UiTestChartPaintTimes(int panel, int control);
// Starts the chart's longest paint afresh (the count and total go on).
void UiTestChartResetPaintTimes(int panel, int control);
// Paints the chart once into a picture of its size, as the screen would,
// whether or not it is on view; false for a control that is no chart.
bool UiTestChartPaintOnce(int panel, int control);

// What a table shows: its column titles, and each row's texts in order.
std::vector<std::string> UiTestTableColumns(int panel, int control);
std::vector<std::vector<std::string>> UiTestTableRows(int panel, int control);
// The mark of one cell: its tool tip, "" while unmarked.
std::string UiTestTableMark(int panel, int control, int row, int column);
// Chooses rows as the operator does with the mouse: each row is brought
// into view, the first clicked, every further one clicked with Ctrl held
// (a row chosen already is then let go).  -1 for a row that does not
// exist or a control that is no table.
int UiTestChooseTableRows(int panel, int control, const std::vector<int> &rows);
// Scrolls the table, as the operator drags its scroll bar, until `row` is
// its top row (as far as the rows go).
int UiTestScrollTable(int panel, int control, int row);
// How often the table's rows were painted, the total and the longest time.
UiTestChartPaints UiTestTablePaintTimes(int panel, int control);

// What assistive technology learns of a control, or of a panel's window
// (control 0), from its accessible interface.
struct UiAccessibleView {
    bool exists = false;      // the control (or panel) exists
    std::string role;         // the toolkit's role name: "CheckBox", "StaticText", ...
    std::string name;
    std::string text;         // the text it shows (text interface), or its value text
    bool hasValue = false;    // offers a value interface
    double value = 0;
    bool checked = false;
    bool readOnly = false;
    std::string labelledBy;   // the name of the control's label, if it has one
    std::string description;  // its accessible description (a mark's text)
};
UiAccessibleView UiTestAccessible(int panel, int control);
// Does the control's first accessible action, as a screen reader's
// "activate" (AT-SPI DoAction(0)) does; 0, or -1 when it has no action.
int UiTestAccessibleAction(int panel, int control);
// Whether the guard in front of Qt's AT-SPI adaptor stands on the
// accessibility bus (a display and an accessibility bus are needed).
bool UiTestAtSpiGuarded();
// The same of one cell of a table (row -1: the column's title).
UiAccessibleView UiTestAccessibleCell(int panel, int control, int row, int column);
// The control's accessible description and tool tip.
std::string UiTestAccessibleDescription(int panel, int control);
std::string UiTestToolTip(int panel, int control);
// True while the control wears a mark (ATTR_MARK_TEXT): its dashed frame
// is there and not hidden.
bool UiTestMarked(int panel, int control);
void UiTestFlush();                                    // bring the screen up to date
// Runs the event loop until `done` holds or `timeoutMs` passed; true if done.
bool UiTestRunUntil(const std::function<bool()> &done, int timeoutMs);
// Runs the event loop, sleeping while it has nothing to do, for `ms`.
void UiTestRunFor(int ms);
// Delivers the events the program posted to itself (repaints, layouts,
// the deletion of the old panels of a language switch), as the event loop
// does on each pass, for callers that run none: without it they pile up
// and every later post searches them.  No timer fires and no input is read.
void UiTestSendPostedEvents();
// Runs `fn` once, as soon as the event loop runs (RunUserInterface).
void UiTestRunInsideEventLoop(std::function<void()> fn);
// Saves a picture of the panel's window to a PNG file; true on success.
bool UiTestGrab(int panel, const std::string &path);

// The window as laid out now.  Every fault of its layout, one line each:
// two controls or labels that overlap, a control or label smaller than its
// content needs (text cut), or one cut off by the window or a frame around
// it.  What a scroll area hides is scrolled away, not cut.  Hidden widgets
// and pages not on view count for nothing.
std::vector<std::string> UiTestLayoutFaults(int panel);
// The scroll areas of the panel's window that scroll sideways as laid out
// now (their horizontal scroll bar shows), by the objectName of their
// content; empty when none does.  Hidden ones count for nothing.
std::vector<std::string> UiTestSidewaysScrolling(int panel);
// True when the whole control is on view without scrolling: shown, inside
// its window and inside the view of every scroll area around it.
bool UiTestInView(int panel, int control);
// Where a marked control's dashed frame is drawn in its window (all 0
// while the control is not marked), and the part of an enabled button,
// switch, check box or selection button that a press of the mouse reaches
// (the pixels across its middle, and up and down through the middle of
// those), each as x, y, width, height.
void UiTestMarkGeometry(int panel, int control, int *x, int *y, int *width, int *height);
void UiTestClickableGeometry(int panel, int control, int *x, int *y, int *width, int *height);
// What the tab of page `index` of a tab control shows, and what a screen
// reader reads of it (its accessible interface); all empty for no such tab.
struct UiTestTabView {
    std::string text;         // the tab's text, as shown
    std::string name;         // its accessible name
    std::string description;  // its accessible description
};
UiTestTabView UiTestTabOf(int panel, int tabControl, int index);
// Resizes the panel's window; reads its size and the screen's free area.
void UiTestResizeWindow(int panel, int width, int height);
void UiTestWindowGeometry(int panel, int *x, int *y, int *width, int *height);
void UiTestScreenArea(int *x, int *y, int *width, int *height);
// Presses `key` ("Tab", "Enter", "Space", "Escape", "Up", "Down", "Left",
// "Right") in the control, which takes the focus first; control 0 sends it
// to the window's focus.  -1 when there is no such control or key.
int UiTestPressKey(int panel, int control, const std::string &key);
// Presses Tab until the focus comes back where it started (at most 400
// times) and gives the objectName of each widget it reached, in order.
std::vector<std::string> UiTestTabWalk(int panel);
// One step of the mouse wheel over the control, which keeps or lacks the
// focus as it has it.
int UiTestWheel(int panel, int control, int steps);
std::string UiTestStatusLine(int panel);  // the window's status line
// The diagram drawn at width x height: every pair of motors that touch,
// and every motor that touches the front marker or the legend.
std::vector<std::string> UiTestDiagramFaults(int panel, int control, int width, int height);
// A text of Qt's own as Qt now shows it (its translation, if one is loaded).
std::string UiTestQtText(const char *context, const char *text);
// Where the control's widget lies in its window: x, y, width, height.
void UiTestControlGeometry(int panel, int control, int *x, int *y, int *width, int *height);
// How wide `text` is drawn in the font of the control's label.
int UiTestLabelTextWidth(int panel, int control, const std::string &text);
