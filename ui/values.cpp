// Control values and attributes.  Each control keeps its value in its own
// record (the model); the program reads and writes the model, and the
// screen is brought up to date from it at the display's pace, however often
// a value is written in between.  Program writes raise no event.
#include "ui/runtime.h"

#include "ui/accessible.h"
#include "ui/seam_hooks.h"
#include "ui/airframe_view.h"
#include "ui/chart.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>

using namespace ui_runtime;

namespace {

// Carries values and attributes between the program's calls and the controls' records, and from
// there to the widgets. A setter hands WriteControl a check, the write itself and a maker of a
// call that repeats it with its own copy of the arguments. A changed value goes into the record
// and through MarkDirty onto runtime.dirty; FlushDisplay later empties that list and ShowValue
// puts the values on the widgets. Visibility, dimming, tool tips and limits skip the list and
// reach the widget within the write. Getters for values read the record, so they answer with a new
// value before the screen shows it.
QString Formatted(const Control &c)
{
    switch (c.kind) {
    case KIND_INT_DISPLAY: return QString::number(c.intValue);
    case KIND_REAL_DISPLAY: return QString::number(c.realValue, 'f', c.decimals);
    default: return c.text;
    }
}

// Marks the control with `text` or, for an empty text, takes the mark away.
void SetMark(Control *c, const QString &text)
{
    if (c->markText == text)
        return;
    QWidget *w = c->widget;
    // The control's own tool tip is saved only on the step from unmarked to marked. From one mark
    // to the next the widget already shows a mark's text. With its own tip "Speed", the marks "A",
    // "B" and then an empty text bring "Speed" back.
    if (w != nullptr && c->markText.isEmpty())
        c->ownToolTip = w->toolTip();
    c->markText = text;
    if (w == nullptr)
        return;
    if (text.isEmpty()) {
        w->setToolTip(c->ownToolTip);
        w->setAccessibleDescription(QString());
        // A widget without a parent never got a frame; deleting a null pointer does nothing.
        delete c->markFrame.data();
        return;
    }
    w->setToolTip(text);
    w->setAccessibleDescription(text);
    // One frame serves successive mark texts and is made only when there is none. It becomes a
    // sibling of the widget, so a widget without a parent has the tool tip and description only.
    // UiTestMarkGeometry finds the frame by this object name.
    if (c->markFrame == nullptr && w->parentWidget() != nullptr) {
        c->markFrame = new MarkFrame(w);
        c->markFrame->setObjectName(w->objectName() + QStringLiteral("_MARK"));
    }
}

// A display that wraps its text keeps the fixed height it was laid out
// with while its text fits in it, and takes the height of a longer text
// (and back), so that no line of it is ever cut; only such a change lays
// the window out again.  (QLabel::heightForWidth never answers less than
// the present minimum, so the text is measured here.)
void FitWrappedDisplay(QLabel *display)
{
    if (!display->wordWrap())
        return;
    static const char *const BASE_HEIGHT = "rotordeskBaseHeight";
    // The height laid out is kept as a property at the first measurement, because setFixedHeight
    // below overwrites minimumHeight and the way back would be lost.
    if (!display->property(BASE_HEIGHT).isValid())
        display->setProperty(BASE_HEIGHT, display->minimumHeight());
    const QMargins margins = display->contentsMargins();
    const int around = 2 * display->margin();
    // The text's room is the minimum width less the contents margins and the label's margin on
    // both sides: 200 with no contents margins and a margin of 4 leaves 192.
    const int width = display->minimumWidth() - margins.left() - margins.right() - around;
    // The rectangle is made far taller than a display's text needs, so the wrapped text is
    // measured at its full height. The width is held to at least 1 in case the margins use up the
    // room.
    const QRect text = display->fontMetrics().boundingRect(
        QRect(0, 0, std::max(width, 1), 1 << 20), int(display->alignment()) | Qt::TextWordWrap,
        display->text());
    // With a base of 40 and no margins, a text 52 high gives 52, and a later one 30 high gives 40
    // again.
    const int height = std::max(display->property(BASE_HEIGHT).toInt(),
                                text.height() + margins.top() + margins.bottom() + around);
    if (height != display->minimumHeight())
        display->setFixedHeight(height);
}

// Tells which kinds keep their value in intValue. The int getter and both write checks rely on it,
// so a kind added here becomes readable and writable as an int at once.
bool HoldsInt(ControlKind kind)
{
    return kind == KIND_SWITCH || kind == KIND_SELECTION || kind == KIND_CHECKBOX ||
           kind == KIND_LED || kind == KIND_INT_DISPLAY || kind == KIND_RING;
}

}  // namespace

namespace ui_runtime {

// Puts the control's value on its widget without raising any event.
void ShowValue(Control *c)
{
    // The flag is cleared even when there is no widget. Left set, it would make MarkDirty return
    // early and the control would never be queued again.
    c->dirty = false;
    QWidget *w = c->widget;
    if (w == nullptr)
        return;
    const QSignalBlocker blocker(w);
    switch (c->kind) {
    case KIND_SWITCH:
    case KIND_SELECTION:
    case KIND_CHECKBOX:
        static_cast<QAbstractButton *>(w)->setChecked(c->intValue != 0);
        if (c->kind == KIND_SELECTION)
            UpdateGroupTabStop(c);
        break;
    case KIND_NUMERIC:
        // showValue also ends the box's edited state, which a plain setValue would leave set.
        if (auto *numeric = qobject_cast<NumericBox *>(w))
            numeric->showValue(double(c->numericValue));
        else
            static_cast<QDoubleSpinBox *>(w)->setValue(double(c->numericValue));
        break;
    case KIND_INT_DISPLAY:
    case KIND_REAL_DISPLAY:
    case KIND_TEXT_DISPLAY: {
        auto *display = static_cast<QLabel *>(w);
        // The text shown so far is kept for two uses: the height is measured again only if the
        // text really changed, and AnnounceDisplayText gets the old text to set against the new.
        const QString before = display->text();
        display->setText(Formatted(*c));
        if (display->text() != before)
            FitWrappedDisplay(display);
        AnnounceDisplayText(display, before);
        break;
    }
    case KIND_LED:
        static_cast<Led *>(w)->setLit(c->intValue != 0);
        break;
    case KIND_CHART:
        // A chart's text is shown as its accessible description; its traces, axes and note were
        // already handed to the chart, and showChanges brings them up.
        if (w->accessibleDescription() != c->text)
            w->setAccessibleDescription(c->text);
        static_cast<StripChart *>(w)->showChanges();
        break;
    case KIND_RING: {
        auto *ring = static_cast<QComboBox *>(w);
        // The record holds the ring's value, not its position: with ringValues {10, 20, 30},
        // intValue 20 selects index 1. The loop runs to the end, so of two equal values the later
        // one is selected.
        for (size_t i = 0; i < c->ringValues.size(); ++i)
            if (c->ringValues[i] == c->intValue)
                ring->setCurrentIndex(int(i));
        break;
    }
    default:
        break;
    }
}

void FlushDisplay()
{
    std::vector<std::pair<int, int>> pending;
    // The list is swapped out before the walk, so a control marked while another is being shown
    // goes into the new list and cannot upset this loop.
    pending.swap(runtime.dirty);
    for (auto [panel, id] : pending) {
        int error = 0;
        // Controls are found again by their ids, so one that no longer exists is passed over. The
        // dirty test skips a control that was shown directly in the meantime, and the second entry
        // of one that was then marked again.
        if (Control *c = FindControl(panel, id, &error); c != nullptr && c->dirty)
            ShowValue(c);
    }
}

// Marks a control whose value changed; the screen follows on the next
// display frame, however often the value is written in between.
void MarkDirty(Control *c)
{
    if (c->dirty)
        return;
    c->dirty = true;
    // The dirty flag keeps a control to one new entry until it is shown: ten writes between two
    // frames queue it once. A running timer is left alone, because starting it again would put the
    // frame off with each new change.
    runtime.dirty.emplace_back(c->owner, c->id);
    if (runtime.flushTimer != nullptr && !runtime.flushTimer->isActive())
        runtime.flushTimer->start();
}

void ApplyVisible(Control *c)
{
    // A timer's widget is only a carrier of zero size (TimerCtrl) and is not to be shown; a label,
    // if there is one, still follows the attribute.
    if (c->widget != nullptr && c->kind != KIND_TIMER)
        c->widget->setVisible(c->visible);
    if (c->label != nullptr)
        c->label->setVisible(c->visible);
}

void ApplyDimmed(Control *c)
{
    if (c->widget != nullptr)
        c->widget->setEnabled(!c->dimmed);
    if (c->label != nullptr)
        c->label->setEnabled(!c->dimmed);
}

float Coerced(const Control &c, double value)
{
    // NaN compares false with both limits and would pass through clamp, so it becomes the minimum.
    // With limits 0 and 100, 150 gives 100, -5 gives 0 and NaN gives 0. clamp needs a minimum no
    // greater than the maximum, an order the limit writes in SetCtrlAttribute keep.
    if (std::isnan(value))
        value = c.minimum;
    // Only a value outside the limits moves.  A limit such as 327.67 has no
    // exact single-precision form; the value held for it is float(327.67),
    // the same as the operator gets by typing it, even where that lies a
    // hair beyond the limit itself.
    return float(std::clamp(value, c.minimum, c.maximum));
}

}  // namespace ui_runtime

int GetCtrlVal(int panel, int control, int *value)
{
    if (value == nullptr)
        return UI_ERR_ARGUMENT;
    // The caller's variable is written only on success; after an error it holds what it held
    // before.
    return WithControl(panel, control, [&](Control *c) {
        if (!HoldsInt(c->kind))
            return int(UI_ERR_TYPE);
        *value = c->intValue;
        return 0;
    });
}

int GetCtrlVal(int panel, int control, float *value)
{
    if (value == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        // Real displays hold a double and answer UI_ERR_TYPE here; the double overload reads them.
        if (c->kind != KIND_NUMERIC)
            return int(UI_ERR_TYPE);
        *value = c->numericValue;
        return 0;
    });
}

int GetCtrlVal(int panel, int control, double *value)
{
    if (value == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        // A numeric's single-precision value is widened, and a real display gives its value in
        // full, not rounded to the decimals on the screen.
        if (c->kind == KIND_NUMERIC)
            *value = double(c->numericValue);
        else if (c->kind == KIND_REAL_DISPLAY)
            *value = c->realValue;
        else
            return int(UI_ERR_TYPE);
        return 0;
    });
}

int GetCtrlVal(int panel, int control, char *text, size_t size)
{
    if (text == nullptr || size == 0)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        if (c->kind != KIND_TEXT_DISPLAY && c->kind != KIND_CHART)
            return int(UI_ERR_TYPE);
        const QByteArray bytes = c->text.toUtf8();
        // One byte is kept for the terminator, and a text too long is cut without an error: a size
        // of 5 turns "ABCDEFG" into "ABCD". The count is in UTF-8 bytes, not characters.
        const size_t n = std::min(size - 1, size_t(bytes.size()));
        std::memcpy(text, bytes.constData(), n);
        text[n] = '\0';
        return 0;
    });
}

namespace {

// Whether a write of `value` to `c` (as SetCtrlVal with an int) is taken.
int CheckInt(const Control *c, int value)
{
    // SetCtrlVal passes these two kinds on to its double overload. A number outside a numeric's
    // limits is no error either; Coerced brings it to the nearer limit.
    if (c->kind == KIND_NUMERIC || c->kind == KIND_REAL_DISPLAY)
        return 0;
    if (!HoldsInt(c->kind))
        return UI_ERR_TYPE;
    // A ring takes only a value from its list, since ShowValue would find no entry to select for
    // another one.
    if (c->kind == KIND_RING &&
        std::find(c->ringValues.begin(), c->ringValues.end(), value) == c->ringValues.end())
        return UI_ERR_ARGUMENT;
    return 0;
}

// Whether a write of `value` to `c` (as SetCtrlVal with a double) is taken.
int CheckDouble(const Control *c, double value)
{
    if (c->kind == KIND_NUMERIC || c->kind == KIND_REAL_DISPLAY)
        return 0;
    // The bound keeps the later int(value) defined, as converting a double beyond the range of int
    // is not. A ring is left out, so even a listed value sent as a double gives UI_ERR_TYPE.
    if (HoldsInt(c->kind) && c->kind != KIND_RING && std::isfinite(value) && std::fabs(value) < 2147483647.0)
        return 0;
    return UI_ERR_TYPE;
}

// Whether SetCtrlAttribute with an int or a double suits `c`.
int CheckAttribute(const Control *c, int attribute, double value)
{
    switch (attribute) {
    case ATTR_VISIBLE:
    case ATTR_DIMMED:
        return std::isfinite(value) ? 0 : int(UI_ERR_ARGUMENT);
    case ATTR_ENABLED:
        if (!std::isfinite(value))
            return UI_ERR_ARGUMENT;
        return c->kind == KIND_TIMER ? 0 : int(UI_ERR_TYPE);
    case ATTR_MAX_VALUE:
    case ATTR_MIN_VALUE:
        if (c->kind != KIND_NUMERIC)
            return UI_ERR_TYPE;
        // An infinite limit is let through. NaN is not, because neither the ordering of the two
        // limits nor the clamp in Coerced would work with it.
        return std::isnan(value) ? int(UI_ERR_ARGUMENT) : 0;
    default:
        // For an attribute that takes no number, a value that is not finite is reported as a bad
        // argument before the type is.
        return std::isfinite(value) ? int(UI_ERR_TYPE) : int(UI_ERR_ARGUMENT);
    }
}

}  // namespace

int SetCtrlVal(int panel, int control, int value)
{
    return WriteControl(
        panel, control, [&](Control *c) { return CheckInt(c, value); },
        [&](Control *c) {
            // These kinds keep a floating value, so the write goes through the double overload,
            // where coercion and the test for a change are done.
            if (c->kind == KIND_NUMERIC || c->kind == KIND_REAL_DISPLAY)
                return SetCtrlVal(panel, control, double(value));
            int shown = value;
            // On/off kinds store 0 or 1 only: after a write of 7, GetCtrlVal reads 1, and a write
            // of 3 then changes nothing and queues nothing.
            if (c->kind == KIND_SWITCH || c->kind == KIND_SELECTION || c->kind == KIND_CHECKBOX ||
                c->kind == KIND_LED)
                shown = value != 0 ? 1 : 0;
            if (c->intValue != shown) {
                c->intValue = shown;
                MarkDirty(c);
            }
            return 0;
        },
        [=] { return std::function<void()>([=] { SetCtrlVal(panel, control, value); }); });
}

int SetCtrlVal(int panel, int control, double value)
{
    return WriteControl(
        panel, control, [&](Control *c) { return CheckDouble(c, value); },
        [&](Control *c) {
            if (c->kind == KIND_NUMERIC) {
                const float single = Coerced(*c, value);
                // The value is compared after coercion: a numeric at its maximum of 100 that is
                // sent 150 comes out at 100 again and is not queued. The comparison is of bytes,
                // so 0.0 and -0.0 count as different.
                if (std::memcmp(&single, &c->numericValue, sizeof single) != 0) {
                    c->numericValue = single;
                    MarkDirty(c);
                }
                return 0;
            }
            if (c->kind == KIND_REAL_DISPLAY) {
                // NaN is stored as it comes. Compared with != it would look changed at each write;
                // compared by bytes, the same NaN written again queues nothing.
                if (std::memcmp(&value, &c->realValue, sizeof value) != 0) {
                    c->realValue = value;
                    MarkDirty(c);
                }
                return 0;
            }
            // The fraction is dropped before the int rules apply: 1.9 turns a switch on, while 0.5
            // becomes 0 and turns it off.
            return SetCtrlVal(panel, control, int(value));
        },
        [=] { return std::function<void()>([=] { SetCtrlVal(panel, control, value); }); });
}

int SetCtrlVal(int panel, int control, const char *text)
{
    if (text == nullptr)
        return UI_ERR_ARGUMENT;
    return WriteControl(
        panel, control,
        [&](Control *c) { return c->kind == KIND_TEXT_DISPLAY || c->kind == KIND_CHART ? 0 : int(UI_ERR_TYPE); },
        [&](Control *c) {
            const QString value = QString::fromUtf8(text);
            if (c->text != value) {
                c->text = value;
                MarkDirty(c);
            }
            return 0;
        },
        [&] {
            // The text is copied into the call because the caller's buffer may be gone or changed
            // by the time it runs; capturing the pointer alone would not do.
            return std::function<void()>(
                [panel, control, copy = std::string(text)] { SetCtrlVal(panel, control, copy.c_str()); });
        });
}

int SetCtrlAttribute(int panel, int control, int attribute, int value)
{
    // Limits are kept as doubles, so both overloads share the one path that reorders the limits
    // and coerces the value.
    if (attribute == ATTR_MAX_VALUE || attribute == ATTR_MIN_VALUE)
        return SetCtrlAttribute(panel, control, attribute, double(value));
    return WriteControl(
        panel, control, [&](Control *c) { return CheckAttribute(c, attribute, value); },
        [&](Control *c) {
            const bool on = value != 0;
            if (attribute == ATTR_VISIBLE && c->visible != on) {
                c->visible = on;
                ApplyVisible(c);
            } else if (attribute == ATTR_DIMMED && c->dimmed != on) {
                c->dimmed = on;
                ApplyDimmed(c);
            } else if (attribute == ATTR_ENABLED && c->timerEnabled != on) {
                c->timerEnabled = on;
                // CheckAttribute lets ATTR_ENABLED through for KIND_TIMER alone, which is what
                // makes this cast to TimerCtrl hold. The comparison with timerEnabled matters too:
                // starting a running QTimer would begin its interval anew.
                QTimer *timer = static_cast<TimerCtrl *>(c->widget.data())->timer();
                if (on)
                    timer->start();
                else
                    timer->stop();
            }
            return 0;
        },
        [=] { return std::function<void()>([=] { SetCtrlAttribute(panel, control, attribute, value); }); });
}

int SetCtrlAttribute(int panel, int control, int attribute, double value)
{
    if (attribute != ATTR_MAX_VALUE && attribute != ATTR_MIN_VALUE) {
        // With the application up, a value that is not finite is refused here, ahead of the
        // conversion to int, which is undefined for it. An error in finding the control goes
        // before the one about the argument.
        if (runtime.application != nullptr && !std::isfinite(value)) {
            int error = 0;
            return FindControl(panel, control, &error) == nullptr ? error : int(UI_ERR_ARGUMENT);
        }
        return SetCtrlAttribute(panel, control, attribute, int(value));
    }
    return WriteControl(
        panel, control, [&](Control *c) { return CheckAttribute(c, attribute, value); },
        [&](Control *c) {
            auto *spin = static_cast<QDoubleSpinBox *>(c->widget.data());
            // setRange may move the spin box's value and would then signal a change, as if the
            // operator had made it.
            const QSignalBlocker blocker(spin);
            // A limit past the other one moves that one along, as the spin box does.
            if (attribute == ATTR_MAX_VALUE) {
                c->maximum = value;
                // With limits 0 and 100, a new maximum of -10 leaves both at -10, so the pair
                // stays in order for Coerced.
                c->minimum = std::min(c->minimum, value);
            } else {
                c->minimum = value;
                c->maximum = std::max(c->maximum, value);
            }
            spin->setRange(c->minimum, c->maximum);
            // The value is fitted to the new limits and shown at once, not at the next frame: 80
            // held under a new maximum of 50 becomes 50. ShowValue clears the dirty flag, so an
            // entry still queued is passed over later.
            c->numericValue = Coerced(*c, double(c->numericValue));
            ShowValue(c);
            DescribeRange(c);
            return 0;
        },
        [=] { return std::function<void()>([=] { SetCtrlAttribute(panel, control, attribute, value); }); });
}

int SetCtrlAttribute(int panel, int control, int attribute, const char *text)
{
    if (text == nullptr)
        return UI_ERR_ARGUMENT;
    return WriteControl(
        panel, control,
        [&](Control *) {
            // The attribute alone decides here; a control of another kind is not refused.
            return attribute == ATTR_MARK_TEXT || attribute == ATTR_TOOLTIP_TEXT || attribute == ATTR_LABEL_TEXT
                       ? 0
                       : int(UI_ERR_TYPE);
        },
        [&](Control *c) {
            const QString value = QString::fromUtf8(text);
            if (attribute == ATTR_MARK_TEXT) {
                SetMark(c, value);
            } else if (attribute == ATTR_TOOLTIP_TEXT) {
                // A mark keeps its tool tip; the control's own comes back after it.
                if (!c->markText.isEmpty())
                    c->ownToolTip = value;
                else if (c->widget->toolTip() != value)
                    c->widget->setToolTip(value);
            } else if (c->labelText != value) {
                c->labelText = value;
                // The text goes to the separate label if there is one, otherwise onto the button
                // itself. A control with neither keeps it in the record, where ATTR_LABEL_TEXT
                // reads it back.
                if (c->label != nullptr)
                    c->label->setText(value);
                else if (auto *button = qobject_cast<QAbstractButton *>(c->widget.data()))
                    button->setText(value);
            }
            return 0;
        },
        [&] {
            return std::function<void()>([panel, control, attribute, copy = std::string(text)] {
                SetCtrlAttribute(panel, control, attribute, copy.c_str());
            });
        });
}

int GetCtrlAttribute(int panel, int control, int attribute, int *value)
{
    if (value == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        switch (attribute) {
        case ATTR_VISIBLE: *value = c->visible; return 0;
        case ATTR_DIMMED: *value = c->dimmed; return 0;
        case ATTR_ENABLED:
            if (c->kind != KIND_TIMER)
                return int(UI_ERR_TYPE);
            *value = c->timerEnabled;
            return 0;
        default: return int(UI_ERR_TYPE);
        }
    });
}

int GetCtrlAttribute(int panel, int control, int attribute, double *value)
{
    if (value == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        if (c->kind != KIND_NUMERIC)
            return int(UI_ERR_TYPE);
        // Limits come back in the double precision they were set with, unlike the value, which is
        // held in single precision.
        if (attribute == ATTR_MAX_VALUE)
            *value = c->maximum;
        else if (attribute == ATTR_MIN_VALUE)
            *value = c->minimum;
        else
            return int(UI_ERR_TYPE);
        return 0;
    });
}

int GetCtrlAttribute(int panel, int control, int attribute, char *text, size_t size)
{
    if (text == nullptr || size == 0)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        QString value;
        auto *button = qobject_cast<QAbstractButton *>(c->widget.data());
        // The label and mark texts come from the record, the caption from the button as it stands.
        // The tool tip read is the control's own even under a mark: it is then in ownToolTip, and
        // otherwise on the widget.
        if (attribute == ATTR_LABEL_TEXT)
            value = c->labelText;
        else if (attribute == ATTR_CAPTION_TEXT && button != nullptr)
            value = button->text();
        else if (attribute == ATTR_MARK_TEXT)
            value = c->markText;
        else if (attribute == ATTR_TOOLTIP_TEXT)
            value = c->markText.isEmpty() ? c->widget->toolTip() : c->ownToolTip;
        else
            return int(UI_ERR_TYPE);
        const QByteArray bytes = value.toUtf8();
        const size_t n = std::min(size - 1, size_t(bytes.size()));
        std::memcpy(text, bytes.constData(), n);
        text[n] = '\0';
        return 0;
    });
}

int SetAirframeLayout(int panel, int control, const int pitch[8], const int roll[8],
                      const int yaw[8])
{
    if (pitch == nullptr || roll == nullptr || yaw == nullptr)
        return UI_ERR_ARGUMENT;
    return WriteControl(
        panel, control, [](Control *c) { return c->kind == KIND_AIRFRAME ? 0 : int(UI_ERR_TYPE); },
        [&](Control *c) {
            // The mixer goes straight to the view; the record keeps no copy and the control is not
            // marked dirty.
            static_cast<AirframeView *>(c->widget.data())->setMixer(pitch, roll, yaw);
            return 0;
        },
        [&] {
            // The arrays belong to the caller, so a repeated call needs its own copy: pitch in
            // places 0 to 7, roll in 8 to 15, yaw in 16 to 23.
            std::array<int, 24> mix{};
            std::copy(pitch, pitch + 8, mix.begin());
            std::copy(roll, roll + 8, mix.begin() + 8);
            std::copy(yaw, yaw + 8, mix.begin() + 16);
            return std::function<void()>(
                [panel, control, mix] { SetAirframeLayout(panel, control, &mix[0], &mix[8], &mix[16]); });
        });
}

namespace {

// Runs `fn` on the chart, or returns the error finding it gave.
template <typename Fn>
int WithChart(int panel, int control, Fn fn)
{
    return WithControl(panel, control, [&](Control *c) {
        auto *chart = qobject_cast<StripChart *>(c->widget.data());
        // The cast gives null for a missing widget as well as for one of another class, so fn
        // always gets a chart.
        if (c->kind != KIND_CHART || chart == nullptr)
            return int(UI_ERR_TYPE);
        const int result = fn(chart);
        MarkDirty(c);  // the chart repaints on the next display frame (ShowValue)
        return result;
    });
}

}  // namespace

int SetChartTrace(int panel, int control, int trace, const char *caption, unsigned rgb,
                  const double *x, const double *y, int n)
{
    // A null caption means the trace is not to be shown; x and y may then be null and no points
    // are read. With a caption, null arrays are accepted only for n = 0.
    if (trace < 0 || trace >= CHART_TRACE_COUNT || n < 0 ||
        (caption != nullptr && n > 0 && (x == nullptr || y == nullptr)))
        return UI_ERR_ARGUMENT;
    return WithChart(panel, control, [&](StripChart *chart) {
        QList<QPointF> points;
        if (caption != nullptr) {
            points.reserve(n);
            for (int i = 0; i < n; ++i)
                points.append(QPointF(x[i], y[i]));
        }
        // The mask drops the byte above the colour: 0xFF2040C0 becomes 0x2040C0.
        chart->setTrace(trace, caption != nullptr,
                        caption != nullptr ? QString::fromUtf8(caption) : QString(),
                        QRgb(rgb & 0xFFFFFF), points);
        return 0;
    });
}

int SetChartAxes(int panel, int control, double xMin, double xMax, double yMin, double yMax)
{
    // Written with a negation so that NaN is refused too: a comparison with NaN is false. An empty
    // range such as 5 to 5 is refused as well.
    if (!(xMin < xMax) || !(yMin < yMax))
        return UI_ERR_ARGUMENT;
    return WithChart(panel, control, [&](StripChart *chart) {
        chart->setAxes(xMin, xMax, yMin, yMax);
        return 0;
    });
}

int SetChartNote(int panel, int control, const char *text)
{
    if (text == nullptr)
        return UI_ERR_ARGUMENT;
    return WithChart(panel, control, [&](StripChart *chart) {
        chart->setNote(QString::fromUtf8(text));
        return 0;
    });
}

int GetChartColumns(int panel, int control, int *columns)
{
    if (columns == nullptr)
        return UI_ERR_ARGUMENT;
    return WithChart(panel, control, [&](StripChart *chart) {
        *columns = chart->columns();
        return 0;
    });
}

// Shows pending values now instead of at the next frame, for callers such as the test seam that
// read the widgets right after a write.
void UiFlushDisplay() { FlushDisplay(); }
