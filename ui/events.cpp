// Events, timers and the one-callback-at-a-time rule.  Widget signals that
// only the operator's actions emit (clicked, activated, a spin box's
// valueChanged outside program writes) turn into events for the control's
// callback.  One callback runs at a time.  An operator's value commit (a
// changed numeric, ring, switch, check box or selection button) that
// arrives while a callback, or a pop-up opened by it, is running is held
// and delivered, in order, as soon as that callback has ended: the control
// already shows the new value, so dropping it would leave the screen
// telling something the program never took in (a numeric typed when a
// message took the focus).  Everything else that arrives then (a button's
// press, a double click, a timer tick) is dropped: a command or a tick
// delivered later would act at a moment nobody chose.
#include "ui/runtime.h"

#include "ui/seam_hooks.h"
#include "ui/table.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>

#include <deque>

using namespace ui_runtime;

namespace {

// Reacts to the operator's double clicks and window closes.
class PanelEventFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *object, QEvent *event) override;
};

// The control whose widget is `object`, or nullptr.
Control *ControlOf(QObject *object)
{
    const auto at = runtime.controlByWidget.find(object);
    if (at == runtime.controlByWidget.end())
        return nullptr;
    Control *c = Live(at->second.first, at->second.second);
    return c != nullptr && c->widget == object ? c : nullptr;
}

// Keys of the panels' own making: arrows inside a group of selection
// buttons, Enter and Space on an airframe view (the double click that opens
// its diagram), and Escape or Enter in a window whose form names a
// `closeButton`, which press it.  True when the key was used.
bool PanelKey(QObject *object, QKeyEvent *key)
{
    const int code = key->key();
    const bool enter = code == Qt::Key_Return || code == Qt::Key_Enter;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (Control *c = ControlOf(object)) {
        if (c->kind == KIND_SELECTION) {
            if (code == Qt::Key_Up || code == Qt::Key_Left)
                return MoveInGroup(c, -1);
            if (code == Qt::Key_Down || code == Qt::Key_Right)
                return MoveInGroup(c, 1);
        } else if (c->kind == KIND_AIRFRAME && c->callback != nullptr &&
                   (enter || code == Qt::Key_Space)) {
            if (!key->isAutoRepeat())
                Raise(c, EVENT_LEFT_DOUBLE_CLICK);
            return true;
        }
        return false;
    }
    if (code != Qt::Key_Escape && !enter)
        return false;
    for (auto &[handle, panel] : runtime.panels)
        if (panel->widget == object) {
            const QString name = panel->widget->property("closeButton").toString();
            auto *button = name.isEmpty() ? nullptr
                                          : panel->widget->findChild<QAbstractButton *>(name);
            if (button == nullptr || !button->isEnabled())
                return false;
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
    return false;
}

// A wheel turned over a ring that lacks the keyboard focus scrolls the page
// around it instead of choosing another item (which would run the ring's
// callback: a battery type changed while the pilot scrolls).
bool PassWheelOn(QObject *object, QEvent *event)
{
    Control *c = ControlOf(object);
    if (c == nullptr || c->kind != KIND_RING || c->widget->hasFocus())
        return false;
    for (QWidget *p = c->widget->parentWidget(); p != nullptr; p = p->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p)) {
            QApplication::sendEvent(area->viewport(), event);
            break;
        }
    return true;
}

bool PanelEventFilter::eventFilter(QObject *object, QEvent *event)
{
    if (event->type() == QEvent::KeyPress)
        return PanelKey(object, static_cast<QKeyEvent *>(event));
    if (event->type() == QEvent::Wheel)
        return PassWheelOn(object, event);
    if (event->type() == QEvent::Paint) {
        if (runtime.partsPending)
            WindowPainted();
    } else if (event->type() == QEvent::MouseButtonDblClick &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (Control *c = ControlOf(object))
            Raise(c, EVENT_LEFT_DOUBLE_CLICK);
    } else if (event->type() == QEvent::Close) {
        for (auto &[handle, panel] : runtime.panels)
            if (panel->widget == object && panel->closeQuits && runtime.busy == 0)
                QuitUserInterface(0);
    }
    return false;
}

// A value commit that arrived while a callback ran, waiting for its end.
struct HeldCommit {
    int owner;  // the control's panel or page handle and id: looked up
    int id;     //   again when delivered, since its panel may be gone
    int event;
};

std::deque<HeldCommit> heldCommits;  // in the order they arrived
bool delivering = false;             // DeliverHeldCommits is running

// Raises EVENT_VAL_CHANGED (when `changed`) and then EVENT_COMMIT for an
// operator's change of control (owner, id); while a callback runs both are
// held until it ends.
void RaiseChange(int owner, int id, bool changed)
{
    if (runtime.busy > 0) {
        Control *c = Live(owner, id);
        if (c == nullptr || c->callback == nullptr)
            return;
        if (changed)
            heldCommits.push_back({owner, id, EVENT_VAL_CHANGED});
        heldCommits.push_back({owner, id, EVENT_COMMIT});
        return;
    }
    if (Control *c = Live(owner, id); c != nullptr && changed)
        Raise(c, EVENT_VAL_CHANGED);
    if (Control *c = Live(owner, id); c != nullptr)
        Raise(c, EVENT_COMMIT);
}

// Delivers the held value commits once nothing runs, each to its control
// if that still exists: a control discarded meanwhile (its panel set was
// replaced by a language switch) gets nothing.  A callback run here may
// hold further commits; they are delivered by the same loop, in order.
void DeliverHeldCommits()
{
    if (delivering)
        return;
    delivering = true;
    while (runtime.busy == 0 && !heldCommits.empty()) {
        const HeldCommit next = heldCommits.front();
        heldCommits.pop_front();
        if (Control *c = Live(next.owner, next.id))
            Raise(c, next.event);
    }
    delivering = false;
}

}  // namespace

namespace ui_runtime {

CtrlCallbackPtr LookUpCallback(const QString &name)
{
    for (int i = 0; i < runtime.callbackCount; ++i)
        if (name == QLatin1String(runtime.callbacks[i].name))
            return runtime.callbacks[i].function;
    return nullptr;
}

// Runs a control's callback unless another callback is running.
void Raise(Control *control, int event)
{
    if (control->callback == nullptr || runtime.busy > 0)
        return;
    if (event != EVENT_TIMER_TICK)
        ++runtime.operatorActions;
    ++runtime.busy;
    // The callback may discard the control's panel: nothing of `control`
    // is used after it.
    control->callback(control->owner, control->id, event, nullptr, 0, 0);
    LeaveBusy();
}

void LeaveBusy()
{
    --runtime.busy;
    if (runtime.busy == 0)
        DeliverHeldCommits();
}

// Connects the widget's user-only signals to the control's events.
void ConnectEvents(Control *c)
{
    QWidget *w = c->widget;
    const int owner = c->owner, id = c->id;
    w->installEventFilter(runtime.eventFilter);
    switch (c->kind) {
    case KIND_BUTTON:
        QObject::connect(static_cast<QAbstractButton *>(w), &QAbstractButton::clicked, w,
                         [owner, id] {
                             if (Control *live = Live(owner, id))
                                 Raise(live, EVENT_COMMIT);
                         });
        break;
    case KIND_SWITCH:
    case KIND_SELECTION:
    case KIND_CHECKBOX:
        QObject::connect(static_cast<QAbstractButton *>(w), &QAbstractButton::clicked, w,
                         [owner, id](bool checked) {
                             if (Control *live = Live(owner, id)) {
                                 live->intValue = checked ? 1 : 0;
                                 live->dirty = false;
                                 RaiseChange(owner, id, true);
                             }
                         });
        break;
    case KIND_NUMERIC:
        // Program writes block the widget's signals, so this is the operator.
        if (auto *numeric = qobject_cast<NumericBox *>(w))
            QObject::connect(numeric, &NumericBox::outOfRange, w, [owner, id](double typed) {
                if (Control *live = Live(owner, id))
                    ShowRangeNote(live, typed);
            });
        QObject::connect(static_cast<QDoubleSpinBox *>(w), &QDoubleSpinBox::valueChanged, w,
                         [owner, id, w](double value) {
                             ClearNote(w);
                             if (Control *live = Live(owner, id)) {
                                 live->numericValue = float(value);
                                 live->dirty = false;
                                 RaiseChange(owner, id, true);
                             }
                         });
        break;
    case KIND_RING:
        QObject::connect(static_cast<QComboBox *>(w), &QComboBox::activated, w,
                         [owner, id](int index) {
                             Control *live = Live(owner, id);
                             if (live == nullptr || index < 0 || index >= int(live->ringValues.size()))
                                 return;
                             const int value = live->ringValues[index];
                             const bool changed = value != live->intValue;
                             live->intValue = value;
                             live->dirty = false;
                             RaiseChange(owner, id, changed);
                         });
        break;
    case KIND_TAB:
        QObject::connect(static_cast<QTabWidget *>(w), &QTabWidget::currentChanged, w,
                         [owner, id] { RaiseChange(owner, id, true); });
        break;
    case KIND_TABLE:
        QObject::connect(static_cast<TextTable *>(w), &TextTable::chosenByOperator, w,
                         [owner, id] { RaiseChange(owner, id, true); });
        break;
    case KIND_TIMER: {
        auto *timer = static_cast<TimerCtrl *>(w);
        QObject::connect(timer->timer(), &QTimer::timeout, w, [owner, id] {
            if (Control *live = Live(owner, id); live != nullptr && live->timerEnabled)
                Raise(live, EVENT_TIMER_TICK);
        });
        if (c->timerEnabled)
            timer->timer()->start();
        break;
    }
    default:
        break;
    }
}

QObject *CreatePanelEventFilter(QObject *parent) { return new PanelEventFilter(parent); }

}  // namespace ui_runtime

unsigned long OperatorActionCount(void) { return runtime.operatorActions; }

void SetCallbackTable(const CallbackEntry *table, int count)
{
    runtime.callbacks = table;
    runtime.callbackCount = count;
}

int RunUserInterface(void)
{
    if (runtime.application == nullptr)
        return UI_ERR_NOT_STARTED;
    if (!runtime.quitRequested)
        QApplication::exec();
    runtime.quitRequested = false;
    return runtime.quitResult;
}

int QuitUserInterface(int result)
{
    if (runtime.application == nullptr)
        return UI_ERR_NOT_STARTED;
    runtime.quitRequested = true;
    runtime.quitResult = result;
    QCoreApplication::exit(result);
    return 0;
}

bool UiTimerTick(int panel, int control)
{
    int error = 0;
    Control *c = FindControl(panel, control, &error);
    if (c == nullptr || c->kind != KIND_TIMER || !c->timerEnabled)
        return false;
    if (runtime.busy > 0 || c->callback == nullptr)
        return false;  // dropped, as a real tick during a callback is
    Raise(c, EVENT_TIMER_TICK);
    return true;
}
