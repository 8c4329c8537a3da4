// What the panels show to assistive technology: the accessible interfaces
// of the panels' own kinds of control, and the operator's actions they
// take; see accessible.h.  The guard in front of Qt's AT-SPI adaptor is
// atspi_guard.cpp.
#include "ui/accessible.h"

#include "ui/atspi_guard.h"
#include "ui/runtime.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// ---- the controls' interfaces ----------------------------------------------

// The caption a control names in its form (`labelWidget`), if any.
QLabel *CaptionOf(QWidget *w)
{
    const QString name = w->property("labelWidget").toString();
    return name.isEmpty() ? nullptr : w->window()->findChild<QLabel *>(name);
}

// A label's text as read aloud: without the mnemonic marks.
QString SpokenText(const QString &text)
{
    QString spoken;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        spoken += text[i];
    }
    return spoken;
}

using Relations = QList<QPair<QAccessibleInterface *, QAccessible::Relation>>;

// An accessible action on a button of any kind: the click the operator
// would give it, where a click could reach it (see TakesOperatorInput); a
// click raises the control's events as the mouse's does.
void ClickAsOperator(QAbstractButton *button)
{
    if (ui_runtime::TakesOperatorInput(button))
        button->click();
}

// Marks the interfaces made here, to tell them from the toolkit's own.
class OwnAccessible {
public:
    virtual ~OwnAccessible() = default;
};

// A widget that is no control of its own (a timer control, never seen; a
// mark's frame, drawn over the control it marks): in the tree for want of
// a way out, but nameless and invisible, so that it is not taken for one.
class HiddenAccessible : public QAccessibleWidget, public OwnAccessible {
public:
    explicit HiddenAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Whitespace) {}
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
    QStringList actionNames() const override { return {}; }
};

// A panel's window; the toolkit would show a plain widget as a mere filler.
class WindowAccessible : public QAccessibleWidget, public OwnAccessible {
public:
    explicit WindowAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Window) {}
};

// A control named by its caption, or else by its accessibleName, and
// labelled by its caption.
class CaptionedAccessible : public QAccessibleWidget, public OwnAccessible {
public:
    CaptionedAccessible(QWidget *w, QAccessible::Role role)
        : QAccessibleWidget(w, role) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            if (QLabel *caption = Caption(); caption != nullptr && !caption->text().isEmpty())
                return SpokenText(caption->text());
            if (!widget()->accessibleName().isEmpty())
                return widget()->accessibleName();
        }
        return QAccessibleWidget::text(t);
    }

    Relations relations(QAccessible::Relation match) const override
    {
        Relations found = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Label) == 0 || Caption() == nullptr)
            return found;
        QAccessibleInterface *caption = QAccessible::queryAccessibleInterface(Caption());
        for (const auto &relation : found)
            if (relation.first == caption && relation.second == QAccessible::Label)
                return found;
        if (caption != nullptr)
            found.append({caption, QAccessible::Label});
        return found;
    }

private:
    // The caption, looked for when first needed: the interface may be made
    // while the form is being built, before the caption exists.
    QLabel *Caption() const
    {
        if (caption_ == nullptr)
            caption_ = CaptionOf(widget());
        return caption_;
    }

    mutable QPointer<QLabel> caption_;
};

// The monitor's strip chart: a chart named like its group, whose value is
// the latest value of each series it plots (its description, which the
// program keeps up to date).
class ChartAccessible : public CaptionedAccessible {
public:
    explicit ChartAccessible(QWidget *w) : CaptionedAccessible(w, QAccessible::Chart) {}
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || t == QAccessible::Description)
            return widget()->accessibleDescription();
        return CaptionedAccessible::text(t);
    }
};

// An LED: a check box the operator cannot change, checked while lit.
class LampAccessible : public CaptionedAccessible {
public:
    explicit LampAccessible(QWidget *w) : CaptionedAccessible(w, QAccessible::CheckBox) {}

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = static_cast<Led *>(widget())->isLit();
        state.readOnly = true;
        return state;
    }
    QStringList actionNames() const override { return {}; }
    void doAction(const QString &) override {}
};

// A display: a label whose text is what it shows; a numeric display also
// offers that as a value.  The read-only numeric of the countdown is shown
// the same way: its inner text field is part of the display, not a child.
class DisplayAccessible : public CaptionedAccessible,
                          public QAccessibleTextInterface,
                          public QAccessibleValueInterface {
public:
    DisplayAccessible(QWidget *w, bool numeric)
        : CaptionedAccessible(w, QAccessible::StaticText), numeric_(numeric) {}

    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (t == QAccessible::ValueInterface && numeric_)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? Shown() : CaptionedAccessible::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.editable = false;
        return state;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QStringList actionNames() const override { return {}; }
    void doAction(const QString &) override {}

    // text: the whole of what the display shows, nothing selectable
    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString shown = Shown();
        const qsizetype start = std::clamp<qsizetype>(startOffset, 0, shown.size());
        const qsizetype end = endOffset < 0 ? shown.size()
                                            : std::clamp<qsizetype>(endOffset, start, shown.size());
        return shown.mid(start, end - start);
    }
    int characterCount() const override { return int(Shown().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // value: what the display shows; a display knows no limits, so the
    // range is the value itself
    QVariant currentValue() const override
    {
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget()))
            return spin->value();
        // the number the text starts with: a unit may follow it
        static const QRegularExpression number(QStringLiteral("^\\s*[-+]?\\d+(\\.\\d*)?"));
        return number.match(Shown()).captured(0).toDouble();
    }
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override
    {
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget()))
            return spin->maximum();
        return currentValue();
    }
    QVariant minimumValue() const override
    {
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget()))
            return spin->minimum();
        return currentValue();
    }
    QVariant minimumStepSize() const override
    {
        if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget()))
            return spin->singleStep();
        const int decimals = widget()->property("decimals").toInt();
        return std::pow(10.0, -std::clamp(decimals, 0, 12));
    }

private:
    QString Shown() const
    {
        if (auto *label = qobject_cast<QLabel *>(widget()))
            return label->text();
        if (auto *spin = qobject_cast<QAbstractSpinBox *>(widget()))
            return spin->text();
        return {};
    }

    bool numeric_;
};

// A ring: a combo box named by its caption, its value the item shown; its
// child is the list the items drop down in.
class RingAccessible : public CaptionedAccessible {
public:
    explicit RingAccessible(QWidget *w) : CaptionedAccessible(w, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return Ring()->currentText();
        QString text = CaptionedAccessible::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = Ring()->currentText();
        return text;
    }
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(Ring()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child != nullptr && child->object() == Ring()->view() ? 0 : -1;
    }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.hasPopup = true;
        state.expanded = Ring()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }
    QStringList actionNames() const override
    {
        return {showMenuAction(), pressAction()};
    }
    void doAction(const QString &name) override
    {
        if ((name != showMenuAction() && name != pressAction()) ||
            !ui_runtime::TakesOperatorInput(Ring()))
            return;
        if (Ring()->view()->isVisible())
            Ring()->hidePopup();
        else
            Ring()->showPopup();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QComboBox *Ring() const { return static_cast<QComboBox *>(widget()); }
};

// A selection button: one of a group of radio buttons, checked while lit.
class SelectionAccessible : public QAccessibleWidget, public OwnAccessible {
public:
    explicit SelectionAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::RadioButton) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return SpokenText(Button()->text());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = Button()->isChecked();
        return state;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << toggleAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == toggleAction() || name == pressAction())
            ClickAsOperator(Button());
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton *Button() const { return static_cast<QAbstractButton *>(widget()); }
};

// The letter a label's mnemonic mark (&) underlines, as a key: "Alt+R".
QString MnemonicKey(const QString &text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(text[i + 1].toUpper().unicode())))
                .toString(QKeySequence::NativeText);
        ++i;  // "&&" is an ampersand shown
    }
    return {};
}

// A command button, an on/off switch or a check box, as the toolkit's own
// button tells it (a check box while it can be checked, else a button),
// whose action presses it as the operator's click does: the control's
// callback hears of it, or, where a click could not reach it, nothing
// happens.  (The toolkit's own toggles a check box without a click, so that
// the program never hears of it: a switch shown on over a link that stays
// closed.)
class ButtonAccessible : public QAccessibleWidget, public OwnAccessible {
public:
    explicit ButtonAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::Button) {}

    QAccessible::Role role() const override
    {
        if (auto *push = qobject_cast<QPushButton *>(widget()); push != nullptr && push->menu() != nullptr)
            return QAccessible::ButtonMenu;
        return Button()->isCheckable() ? QAccessible::CheckBox : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override
    {
        QString text;
        if (t == QAccessible::Name) {
            text = widget()->accessibleName();
            if (text.isEmpty())
                text = SpokenText(Button()->text());
        } else if (t == QAccessible::Accelerator) {
            if (auto *push = qobject_cast<QPushButton *>(widget()); push != nullptr && push->isDefault())
                text = QKeySequence(Qt::Key_Enter).toString(QKeySequence::NativeText);
            else
                text = MnemonicKey(Button()->text());
        }
        return text.isEmpty() ? QAccessibleWidget::text(t) : text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = Button()->isCheckable();
        state.checked = Button()->isChecked();
        if (auto *box = qobject_cast<QCheckBox *>(widget()))
            state.checkStateMixed = box->checkState() == Qt::PartiallyChecked;
        state.pressed = Button()->isDown();
        if (auto *push = qobject_cast<QPushButton *>(widget())) {
            state.defaultButton = push->isDefault();
            state.hasPopup = push->menu() != nullptr;
        }
        return state;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << (role() == QAccessible::ButtonMenu ? showMenuAction()
                      : Button()->isCheckable()        ? toggleAction()
                                                       : pressAction());
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() || name == toggleAction() || name == showMenuAction())
            ClickAsOperator(Button());
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name == pressAction() && !Button()->shortcut().isEmpty())
            return {Button()->shortcut().toString(QKeySequence::NativeText)};
        return {};
    }

private:
    QAbstractButton *Button() const { return static_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *PanelAccessibleFactory(const QString &className, QObject *object)
{
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto *w = static_cast<QWidget *>(object);
    if (className == QLatin1String("Led"))
        return new LampAccessible(w);
    // A mark's frame only draws: its text is the marked control's description.
    if (className == QLatin1String("TimerCtrl") || className == QLatin1String("MarkFrame"))
        return new HiddenAccessible(w);
    if (className == QLatin1String("AirframeView"))
        return new CaptionedAccessible(w, QAccessible::Graphic);
    if (className == QLatin1String("StripChart"))
        return new ChartAccessible(w);
    if (className == QLatin1String("QLabel")) {
        const QString display = w->property("display").toString();
        if (display == QLatin1String("int") || display == QLatin1String("real"))
            return new DisplayAccessible(w, true);
        if (display == QLatin1String("text"))
            return new DisplayAccessible(w, false);
        return nullptr;
    }
    if (className == QLatin1String("NumericBox"))
        return static_cast<QAbstractSpinBox *>(w)->isReadOnly() ? new DisplayAccessible(w, true)
                                                                : nullptr;
    if (className == QLatin1String("QComboBox"))
        return static_cast<QComboBox *>(w)->isEditable() ? nullptr : new RingAccessible(w);
    if (className == QLatin1String("QRadioButton"))
        return new SelectionAccessible(w);
    if (className == QLatin1String("QPushButton") || className == QLatin1String("QCheckBox") ||
        className == QLatin1String("OnOffSwitch"))
        return new ButtonAccessible(w);
    if (className == QLatin1String("QWidget") && w->isWindow() &&
        w->metaObject() == &QWidget::staticMetaObject)
        return new WindowAccessible(w);
    return nullptr;
}

// Whether the factory above gives `w` an interface of its own, judged by
// the widget as it stands now.
bool HasOwnInterface(QWidget *w)
{
    for (const QMetaObject *meta = w->metaObject(); meta != nullptr; meta = meta->superClass()) {
        const QLatin1String name(meta->className());
        if (name == QLatin1String("Led") || name == QLatin1String("TimerCtrl") ||
            name == QLatin1String("MarkFrame") ||
            name == QLatin1String("AirframeView") || name == QLatin1String("QRadioButton") ||
            name == QLatin1String("StripChart") || name == QLatin1String("QPushButton") ||
            name == QLatin1String("QCheckBox") || name == QLatin1String("OnOffSwitch"))
            return true;
        if (name == QLatin1String("QLabel"))
            return w->property("display").isValid();
        if (name == QLatin1String("NumericBox"))
            return static_cast<QAbstractSpinBox *>(w)->isReadOnly();
        if (name == QLatin1String("QComboBox"))
            return !static_cast<QComboBox *>(w)->isEditable();
        if (name == QLatin1String("QWidget"))
            return w->isWindow() && w->metaObject() == &QWidget::staticMetaObject;
    }
    return false;
}

}  // namespace

namespace ui_runtime {

void InstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(PanelAccessibleFactory);
    InstallAtSpiGuard();
}

bool TakesOperatorInput(QWidget *w)
{
    if (w == nullptr || !w->isEnabled() || !w->isVisible())
        return false;
    // A modal window lets no click through to the windows behind it.
    if (QWidget *modal = QApplication::activeModalWidget();
        modal != nullptr && modal != w->window() && !modal->isAncestorOf(w))
        return false;
    // One callback at a time: a panel's control waits for none.
    if (runtime.busy > 0)
        for (auto &[handle, panel] : runtime.panels)
            for (auto &[id, control] : panel->controls)
                if (control->widget == w)
                    return false;
    return true;
}

void AdoptAccessibleInterfaces(QWidget *top)
{
    // The toolkit makes a widget's interface as soon as the widget
    // announces a change, which it does while the form is still being
    // built, before the properties that decide the interface are set; such
    // an early interface is dropped so that the next question makes the
    // right one.
    QList<QWidget *> widgets = top->findChildren<QWidget *>();
    widgets.prepend(top);
    for (QWidget *w : widgets) {
        if (!HasOwnInterface(w))
            continue;
        QAccessibleInterface *made = QAccessible::queryAccessibleInterface(w);
        if (made != nullptr && dynamic_cast<OwnAccessible *>(made) == nullptr)
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

void AnnounceDisplayText(QLabel *display, const QString &before)
{
    if (!QAccessible::isActive() || display->text() == before)
        return;
    // One event for the text; a client reads the value anew when it asks.
    QAccessibleTextUpdateEvent text(display, 0, before, display->text());
    QAccessible::updateAccessibility(&text);
}

void AnnounceLampState(QWidget *led)
{
    if (!QAccessible::isActive())
        return;
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(led, changed);
    QAccessible::updateAccessibility(&event);
}

}  // namespace ui_runtime
