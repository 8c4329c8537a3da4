// The records shared by the runtime's files (ui.cpp, loading.cpp,
// values.cpp, events.cpp, popups.cpp) and the helpers they call in one
// another.  Private to ui/: nothing outside the runtime includes it.
#pragma once

#include "ui/panels.h"
#include "ui/ui.h"

#include <QLabel>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <map>
#include <memory>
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
};

// A loaded top-level panel or one page of its tab controls.
struct Panel {
    int handle = 0;
    int top = 0;                   // handle of the top-level panel; itself for one
    QPointer<QWidget> widget;
    std::map<int, std::unique_ptr<Control>> controls;  // by control id
    std::map<int, std::vector<int>> pages;  // tab control id -> page handles
    bool closeQuits = false;
    int resource = 0;              // panel resource number; 0 for a page
    bool placed = false;           // given its place on the screen
    QString tabMark, tabDescription;  // a page: its tab's mark (SetTabPageMark)
    QString ownTabText, ownTabToolTip;  // a page: its tab's own, while marked
};

struct Runtime {
    QApplication *application = nullptr;
    int argc = 0;
    const CallbackEntry *callbacks = nullptr;
    int callbackCount = 0;
    std::map<int, std::unique_ptr<Panel>> panels;
    int nextHandle = 1;
    int busy = 0;                  // callbacks and pop-ups running
    unsigned long operatorActions = 0;  // see OperatorActionCount
    std::vector<std::pair<int, int>> dirty;  // (panel handle, control id)
    QTimer *flushTimer = nullptr;
    QObject *eventFilter = nullptr;  // the operator's double clicks and closes
    std::map<int, QRect> places;   // resource -> the last place of its window
    bool quitRequested = false;
    int quitResult = 0;
};

extern Runtime runtime;

// ui.cpp
Panel *FindPanel(int handle);
// The control, or nullptr with *error set to UI_ERR_HANDLE or UI_ERR_CONTROL.
Control *FindControl(int panel, int control, int *error);
// The control (owner, id) if it still exists: a callback may discard the
// panel whose control raised it, and the next event of the same action
// must then find nothing rather than a freed record.
Control *Live(int owner, int id);

// Runs `fn` on the control, or returns the error that finding it gave.
template <typename Fn>
int WithControl(int panel, int control, Fn fn)
{
    if (runtime.application == nullptr)
        return UI_ERR_NOT_STARTED;
    int error = 0;
    Control *c = FindControl(panel, control, &error);
    return c == nullptr ? error : fn(c);
}

// loading.cpp
void DestroyPanelRecords(int top);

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
// `scrolledLayouts`, at load.
void PrepareWindow(QWidget *top);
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
