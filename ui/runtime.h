// The records shared by the runtime's files (ui.cpp, loading.cpp,
// values.cpp, events.cpp, popups.cpp) and the helpers they call in one
// another.  Private to ui/: nothing outside the runtime includes it.
#pragma once

#include "ui/catalog.h"
#include "ui/panels.h"
#include "ui/ui.h"

#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class QApplication;
class QTimer;

namespace ui_runtime {

// One control of a loaded panel: its widget and the value it holds.
struct Control {
    int id = 0;
    ControlKind kind = KIND_BUTTON;  // as the control table gives it
    int owner = 0;                 // handle of the panel or page it lies on
    QPointer<QWidget> widget;
    QPointer<QLabel> label;        // optional label (`labelWidget`)
    CtrlCallbackPtr callback = nullptr;

    int intValue = 0;              // switch, box, selection, LED, int display, ring
    float numericValue = 0;        // numeric, single precision
    double realValue = 0;          // real display
    QString text;                  // text display
    int decimals = 0;              // real display
    double minimum = 0, maximum = 0;  // numeric
    std::vector<int> ringValues;   // value of each ring item
    bool visible = true;
    bool dimmed = false;
    bool timerEnabled = false;
    QString labelText;
    QString markText;              // ATTR_MARK_TEXT; empty: not marked
    QString ownToolTip;            // the form's tool tip, back when unmarked
    QPointer<QWidget> markFrame;   // the mark's frame while marked
    bool dirty = false;            // the screen lags behind the value
    int part = -1;                 // the part of its top-level panel that holds it
                                   // (Panel::parts); -1: built with the panel
    const struct PanelPart *holder = nullptr;  // that part; null: built with the panel
};

// A part of a panel's form whose widgets are made only when they are
// needed: the window's content, or the content of one tab page.  Until
// then the part's controls have records (kind, callback, ring values) but
// no widgets; what the program writes to them is held and written again,
// in order, once they are built.
struct PanelPart {
    std::string form;              // a form of its own: the part's layout and widgets
    QString page;                  // objectName of the page it fills; empty: the window
    bool laidOut = false;          // a page's content with a layout, put in a scroll area
    bool shownAtLoad = false;      // the page its tab control shows: built with the window
    bool built = false;
    std::vector<std::function<void()>> held;  // writes to its controls while unbuilt
};

// A loaded top-level panel or one page of its tab controls.
struct Panel {
    int handle = 0;
    int top = 0;                   // handle of the top-level panel; itself for one
    QPointer<QWidget> widget;
    std::map<int, std::unique_ptr<Control>> controls;  // by control id
    std::vector<Control *> controlById;  // the same, indexed by id: the lookup of every write
    std::map<int, std::vector<int>> pages;  // tab control id -> page handles
    bool closeQuits = false;
    int resource = 0;              // panel resource number; 0 for a page
    bool placed = false;           // given its place on the screen
    int tabControl = 0, pageIndex = 0;  // a page: its tab control and place in it
    // A top-level panel: its parts ([0] the window's content when that is a
    // part of its own, then the pages'), and what builds them.
    std::vector<PanelPart> parts;
    std::shared_ptr<const Catalog> catalog;  // translates the parts' texts; null: none
    QString language;              // the resource file's language, "zh_CN" or "en"
    std::map<QString, QPointer<QWidget>> widgetsByName;  // every built widget, by objectName
    QString tabMark, tabDescription;  // a page: its tab's mark (SetTabPageMark)
    QString ownTabText, ownTabToolTip;  // a page: its tab's own, while marked
};

struct Runtime {
    QApplication *application = nullptr;
    int argc = 0;
    const CallbackEntry *callbacks = nullptr;
    int callbackCount = 0;
    std::map<int, std::unique_ptr<Panel>> panels;
    std::vector<Panel *> panelByHandle;  // the same, indexed by handle (AddPanel, RemovePanel)
    int nextHandle = 1;
    int busy = 0;                  // callbacks and pop-ups running
    unsigned long operatorActions = 0;  // see OperatorActionCount
    std::vector<std::pair<int, int>> dirty;  // (panel handle, control id)
    QTimer *flushTimer = nullptr;
    QObject *eventFilter = nullptr;  // the operator's double clicks and closes
    std::map<int, QRect> places;   // resource -> the last place of its window
    bool quitRequested = false;
    int quitResult = 0;
    std::map<const QObject *, std::pair<int, int>> controlByWidget;  // widget -> (owner, id)
    bool partsPending = false;     // some panel has a part not built yet
    bool partsScheduled = false;   // a turn of the event loop will build the next part
};

extern Runtime runtime;

// ui.cpp
Panel *FindPanel(int handle);
// Keep the panels and their controls, and the indexes of them.
void AddPanel(std::unique_ptr<Panel> panel);
void RemovePanel(int handle);
void AddControl(Panel *owner, std::unique_ptr<Control> control);
void RemoveControl(Panel *owner, int id);
// The control, or nullptr with *error set to UI_ERR_HANDLE or UI_ERR_CONTROL.
// Its widgets may not be built yet (Unbuilt).
Control *FindControl(int panel, int control, int *error);
// The control (owner, id) if it still exists and is built: a callback may
// discard the panel whose control raised it, and the next event of the
// same action must then find nothing rather than a freed record.
Control *Live(int owner, int id);

// parts.cpp
// True while the part holding the control is not built.
bool Unbuilt(const Control *c);
// True while the window of the top-level panel `top` is not built.
bool WindowUnbuilt(const Panel *top);
// Builds the parts the control needs (the window's content first); false
// when that failed, and the control is then gone.
bool BuildPartsOf(Control *c);
// Builds every part of the top-level panel `top`; false when one failed.
bool BuildAllParts(Panel *top);
// Builds the window's content and the pages shown with it.
bool BuildShownParts(Panel *top);
// Keeps `write` to run again once the control's part is built.
void HoldWrite(Control *c, std::function<void()> write);
// Builds the content of the tab page `page`, if it is a part not built yet,
// when the page is shown.
void WatchPageShown(QWidget *page);
// A window was painted: after the first, the parts still unbuilt follow,
// one a turn of the event loop.
void WindowPainted();

// The control, or nullptr with *error set (UI_ERR_NOT_STARTED before the
// runtime is, or as FindControl sets it).
inline Control *FindStartedControl(int panel, int control, int *error)
{
    if (runtime.application == nullptr) {
        *error = UI_ERR_NOT_STARTED;
        return nullptr;
    }
    return FindControl(panel, control, error);
}

// Runs `fn` on the control, built, or returns the error that finding or
// building it gave.  For what reads a control or needs its widget.
template <typename Fn>
int WithControl(int panel, int control, Fn fn)
{
    int error = 0;
    Control *c = FindStartedControl(panel, control, &error);
    if (c == nullptr)
        return error;
    if (Unbuilt(c) && !BuildPartsOf(c))
        return UI_ERR_CONTROL;
    return fn(c);
}

// For what writes a control: `check` gives the result from the record
// alone (its kind, a ring's values; 0 when the write is taken).  A taken
// write to a control whose part is not built is held: `again()` gives the
// call that makes it once the part is.  Otherwise `apply` makes it.
template <typename Check, typename Apply, typename Again>
int WriteControl(int panel, int control, Check check, Apply apply, Again again)
{
    int error = 0;
    Control *c = FindStartedControl(panel, control, &error);
    if (c == nullptr)
        return error;
    if (const int refused = check(c); refused != 0)
        return refused;
    if (Unbuilt(c)) {
        HoldWrite(c, again());
        return 0;
    }
    return apply(c);
}

// Builds the widgets of `form` (a Designer form) with `catalog`
// translating its texts, in the panels' face for `language`; `parent` null
// makes a window.  Null when the form cannot be built.
QWidget *BuildForm(const std::string &form, const std::shared_ptr<const Catalog> &catalog,
                   const QString &language, QWidget *parent);
// The values of a ring's items from the form: `values` (a text such as
// "1,2"), an item without one having its place plus one.
std::vector<int> RingValues(const QString &values, int count);
// `window`, built at load, becomes the window of `top`; the controls built
// with it take their widgets.
void TakeWindow(Panel *top, QWidget *window);
// Builds the widgets of `part` of panel `top` from its form; the records,
// events and states of its controls follow, then what was held for them.
// False when the form cannot be built, and its controls are then gone.
bool BuildPart(Panel *top, size_t part);

// loading.cpp
void DestroyPanelRecords(int top);
// The kind of control a widget is, 0 for none.
int KindOf(QWidget *w);

// values.cpp
void ShowValue(Control *c);       // puts the value on the widget, no event
void MarkDirty(Control *c);       // the screen follows on the next frame
void FlushDisplay();              // brings every lagging control up to date
void ApplyVisible(Control *c);
void ApplyDimmed(Control *c);
// The value a numeric takes for `value`, inside its minimum and maximum.
float Coerced(const Control &c, double value);

// window.cpp
// Scroll areas around the tab pages and the layouts the form names in
// `scrolledLayouts`, once the window's content is built.  A page named in
// `laterPages` gets its scroll area with nothing in it yet.
void PrepareWindow(QWidget *top, const std::vector<QString> &laterPages = {});
// After a page's content was built into it: its controls take the places in
// the order of Tab stops that they have when built with the window.
void TakeTabOrderPlace(QWidget *content, const QWidgetList &built);
// Before the first show: size and place inside the screen's free area, as
// the last window of the same resource had them if there was one.
void PlaceOnScreen(Panel *panel);
void RememberPlace(Panel *panel);  // a shown window that is hidden or discarded
// The lit button of the selection's group is its one Tab stop.
void UpdateGroupTabStop(Control *button);
// Arrow keys in a group: focus and press the next (step 1) or previous
// (-1) undimmed button.  False when there is none.
bool MoveInGroup(Control *button, int step);
// A numeric's tool tip: the form's text and the range in force.
void DescribeRange(Control *c);
// The note in the window's status line for `typed`, outside the range.
void ShowRangeNote(Control *c, double typed);
void ClearNote(QWidget *w);

// events.cpp
CtrlCallbackPtr LookUpCallback(const QString &name);
void Raise(Control *control, int event);  // unless a callback is running
// Ends a callback or a pop-up (runtime.busy one less); when nothing runs
// any more, the value commits held meanwhile are delivered.
void LeaveBusy();
void ConnectEvents(Control *c);
QObject *CreatePanelEventFilter(QObject *parent);

}  // namespace ui_runtime
