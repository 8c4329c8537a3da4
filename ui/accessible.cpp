// What the panels show to assistive technology: the accessible interfaces
// of the panels' own kinds of control, and a guard in front of Qt's AT-SPI
// adaptor that answers the requests the adaptor cannot take; see
// accessible.h.
#include "ui/accessible.h"

#include "ui/widgets.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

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
        if (name != showMenuAction() && name != pressAction())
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
        if (name == toggleAction() || name == pressAction()) {
            if (widget()->isEnabled())
                Button()->click();  // as the operator's click: the program hears of it
            return;
        }
        QAccessibleWidget::doAction(name);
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
            name == QLatin1String("StripChart"))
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

// ---- the guard in front of the AT-SPI adaptor --------------------------------
//
// Qt 6.4's AT-SPI adaptor reads every call of org.freedesktop.DBus.Properties
// as (interface, property): a GetAll, which carries the interface alone,
// makes it read an argument that is not there, and the program ends in a
// segmentation fault; so does any call whose arguments are short of what the
// adaptor expects.  The guard takes the adaptor's place on the bus: it
// checks every call's arguments against the adaptor's own description of
// the object, answers GetAll itself and hands everything else on.

const QString ACCESSIBLE_PATH = QStringLiteral("/org/a11y/atspi/accessible");
const QString ROOT_PATH = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString NULL_PATH = QStringLiteral("/org/a11y/atspi/null");
const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");
const QString APPLICATION = QStringLiteral("org.a11y.atspi.Application");

// An AT-SPI object reference: the bus name of the program and the object's path.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

}  // namespace

Q_DECLARE_METATYPE(ObjectReference)

namespace {

// One interface of an object as the adaptor describes it.
struct InterfaceDescription {
    std::map<QString, QString> methods;  // name -> signature of its arguments
    QStringList properties;
};

using ObjectDescription = std::map<QString, InterfaceDescription>;  // by interface name

ObjectDescription ParseIntrospection(const QString &xml)
{
    ObjectDescription description;
    // The adaptor describes an object as a row of interface elements.
    QXmlStreamReader reader(xml.contains(QLatin1String("<node"))
                                ? xml
                                : QStringLiteral("<node>%1</node>").arg(xml));
    InterfaceDescription *current = nullptr;
    QString method, signature;
    while (!reader.atEnd()) {
        reader.readNext();
        const auto attributes = reader.attributes();
        if (reader.isStartElement()) {
            if (reader.name() == QLatin1String("interface")) {
                current = &description[attributes.value(QLatin1String("name")).toString()];
            } else if (current != nullptr && reader.name() == QLatin1String("method")) {
                method = attributes.value(QLatin1String("name")).toString();
                signature.clear();
            } else if (current != nullptr && reader.name() == QLatin1String("arg") &&
                       !method.isEmpty() &&
                       attributes.value(QLatin1String("direction")) != QLatin1String("out")) {
                signature += attributes.value(QLatin1String("type"));
            } else if (current != nullptr && reader.name() == QLatin1String("property")) {
                current->properties << attributes.value(QLatin1String("name")).toString();
            }
        } else if (reader.isEndElement()) {
            if (reader.name() == QLatin1String("method") && current != nullptr) {
                current->methods[method] = signature;
                method.clear();
            } else if (reader.name() == QLatin1String("interface")) {
                current = nullptr;
            }
        }
    }
    return description;
}

// The accessible object at an AT-SPI path, as the adaptor finds it.
QAccessibleInterface *ObjectAt(const QString &path)
{
    QAccessibleInterface *object = nullptr;
    if (path == ROOT_PATH) {
        object = QAccessible::queryAccessibleInterface(QCoreApplication::instance());
    } else if (path.startsWith(ACCESSIBLE_PATH + QLatin1Char('/'))) {
        bool ok = false;
        const uint id = path.mid(ACCESSIBLE_PATH.size() + 1).toUInt(&ok);
        if (ok)
            object = QAccessible::accessibleInterface(id);
    }
    return object != nullptr && object->isValid() ? object : nullptr;
}

QVariant ReferenceTo(QAccessibleInterface *object, const QDBusConnection &connection)
{
    QString path = NULL_PATH;
    if (object != nullptr && object->isValid())
        path = object->role() == QAccessible::Application
                   ? ROOT_PATH
                   : ACCESSIBLE_PATH + QLatin1Char('/') + QString::number(QAccessible::uniqueId(object));
    return QVariant::fromValue(ObjectReference{connection.baseService(), QDBusObjectPath(path)});
}

// The actions the adaptor offers: the object's own, and a value's steps.
int ActionCount(QAccessibleInterface *object)
{
    QStringList names;
    if (QAccessibleActionInterface *actions = object->actionInterface())
        names = actions->actionNames();
    if (object->valueInterface() != nullptr) {
        for (const QString &step : {QAccessibleActionInterface::increaseAction(),
                                    QAccessibleActionInterface::decreaseAction()})
            if (!names.contains(step))
                names << step;
    }
    return int(names.size());
}

// ---- positions, in the screen's own pixels -----------------------------------
//
// The accessible interfaces give rectangles and take points in the toolkit's
// device-independent pixels; Qt 6.4's adaptor passes them on as they are,
// while an accessibility client counts in the screen's own pixels (X's), so
// under a scale factor every position and size comes out divided by it.
// Asked for a position in the window's coordinates, the adaptor moves a
// control's left and top edges by the window's position and leaves its right
// and bottom edges where they are, so the control grows by that much.  The
// adaptor sends its answer on the bus itself, out of the guard's reach: the
// guard answers these calls itself, from the same interfaces, in screen
// pixels.

const char *const COMPONENT = "org.a11y.atspi.Component";
const char *const TEXT = "org.a11y.atspi.Text";

// AT-SPI's coordinate types: from the screen's, the window's or the
// parent's top-left corner.
enum : uint { SCREEN_COORDS = 0, WINDOW_COORDS = 1, PARENT_COORDS = 2 };

// One screen's device-independent pixels against its own.  The toolkit
// scales from the screen's top-left corner, the same point in both.
struct ScreenScale {
    QPoint origin;
    qreal ratio = 1;

    QPoint ToScreen(QPoint p) const
    {
        return origin + QPoint(qRound((p.x() - origin.x()) * ratio),
                               qRound((p.y() - origin.y()) * ratio));
    }
    // The device-independent pixel a screen pixel lies in.
    QPoint FromScreen(QPoint p) const
    {
        return origin + QPoint(int(std::floor((p.x() - origin.x()) / ratio)),
                               int(std::floor((p.y() - origin.y()) / ratio)));
    }
    QRect ToScreen(const QRect &r) const
    {
        return {ToScreen(r.topLeft()), QSize(qRound(r.width() * ratio), qRound(r.height() * ratio))};
    }
};

// The window an object is shown in: its own, or else the nearest one of
// its ancestors' (a page tab, a list item know none of their own).
QWindow *WindowOf(QAccessibleInterface *object)
{
    for (; object != nullptr && object->isValid(); object = object->parent())
        if (QWindow *window = object->window())
            return window;
    return nullptr;
}

// The scale of the screen an object is shown on: its window's.
ScreenScale ScaleOf(QAccessibleInterface *object)
{
    QWindow *window = WindowOf(object);
    QScreen *screen = window != nullptr ? window->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return {};
    return {screen->geometry().topLeft(),
            window != nullptr ? window->devicePixelRatio() : screen->devicePixelRatio()};
}

// Where the coordinates of `type` count from for `object`, in screen
// pixels; nothing for a type AT-SPI does not know.
std::optional<QPoint> OriginFor(QAccessibleInterface *object, uint type, const ScreenScale &scale)
{
    switch (type) {
    case SCREEN_COORDS:
        return QPoint(0, 0);
    case WINDOW_COORDS:
        if (QWindow *window = WindowOf(object))
            return scale.ToScreen(window->mapToGlobal(QPoint(0, 0)));
        return QPoint(0, 0);
    case PARENT_COORDS:
        if (QAccessibleInterface *parent = object->parent();
            parent != nullptr && parent->isValid() && parent->rect() != QRect())
            return scale.ToScreen(parent->rect().topLeft());
        return QPoint(0, 0);
    default:
        return std::nullopt;
    }
}

// A rectangle of the interfaces (device-independent, on the screen) in
// screen pixels, counted from `origin`.  A rectangle that is nowhere (a
// hidden control's, an unknown character's) stays nowhere.
QRect Placed(const QRect &rect, const ScreenScale &scale, QPoint origin)
{
    return rect == QRect() ? QRect() : scale.ToScreen(rect).translated(-origin);
}

// The calls answered in screen pixels, with their arguments; the
// coordinate type is the last argument of each but GetSize.
struct PlacementCall {
    const char *interface;
    const char *member;
    const char *signature;
};
const PlacementCall PLACEMENT_CALLS[] = {
    {COMPONENT, "GetExtents", "u"},
    {COMPONENT, "GetPosition", "u"},
    {COMPONENT, "GetSize", ""},
    {COMPONENT, "Contains", "iiu"},
    {COMPONENT, "GetAccessibleAtPoint", "iiu"},
    {TEXT, "GetCharacterExtents", "iu"},
    {TEXT, "GetRangeExtents", "iiu"},
    {TEXT, "GetOffsetAtPoint", "iiu"},
};

class AtSpiGuard : public QDBusVirtualObject {
public:
    AtSpiGuard(QDBusVirtualObject *adaptor, QObject *parent)
        : QDBusVirtualObject(parent), adaptor_(adaptor) {}

    QString introspect(const QString &path) const override
    {
        return adaptor_ != nullptr ? adaptor_->introspect(path) : QString();
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (adaptor_ == nullptr)
            return false;
        const QString interface = message.interface();
        if (interface == PROPERTIES)
            return HandleProperties(message, connection);
        if (interface.startsWith(QLatin1String("org.freedesktop.DBus.")))
            return adaptor_->handleMessage(message, connection);  // introspection: the bus's own
        const InterfaceDescription *described = Described(message.path(), interface);
        if (described == nullptr)
            return Refuse(message, connection, QDBusError::UnknownInterface,
                          QStringLiteral("no interface %1 here").arg(interface));
        const auto method = described->methods.find(message.member());
        if (method != described->methods.end() && method->second != message.signature())
            return Refuse(message, connection, QDBusError::InvalidArgs,
                          QStringLiteral("%1.%2 takes (%3)")
                              .arg(interface, message.member(), method->second));
        if (const std::optional<bool> answered = AnswerPlacement(message, connection))
            return *answered;
        return adaptor_->handleMessage(message, connection);
    }

private:
    bool HandleProperties(const QDBusMessage &message, const QDBusConnection &connection)
    {
        const QString member = message.member();
        const QString wanted = member == QLatin1String("Get")      ? QStringLiteral("ss")
                               : member == QLatin1String("Set")    ? QStringLiteral("ssv")
                               : member == QLatin1String("GetAll") ? QStringLiteral("s")
                                                                   : QString();
        if (wanted.isEmpty())
            return Refuse(message, connection, QDBusError::UnknownMethod,
                          QStringLiteral("no method %1.%2").arg(PROPERTIES, member));
        if (message.signature() != wanted)
            return Refuse(message, connection, QDBusError::InvalidArgs,
                          QStringLiteral("%1.%2 takes (%3)").arg(PROPERTIES, member, wanted));
        const QList<QVariant> arguments = message.arguments();
        const QString interface = arguments[0].toString();
        const InterfaceDescription *described = Described(message.path(), interface);
        if (described == nullptr)
            return Refuse(message, connection, QDBusError::UnknownInterface,
                          QStringLiteral("no interface %1 here").arg(interface));
        if (member == QLatin1String("GetAll"))
            return AnswerGetAll(message, connection, interface, *described);
        if (!described->properties.contains(arguments[1].toString()))
            return Refuse(message, connection, QDBusError::UnknownProperty,
                          QStringLiteral("no property %1.%2").arg(interface, arguments[1].toString()));
        if (member == QLatin1String("Set") && interface == APPLICATION &&
            arguments[1].toString() == QLatin1String("Id")) {
            applicationId_ = qvariant_cast<QDBusVariant>(arguments[2]).variant().toInt();
            idLearnt_ = true;
        }
        return adaptor_->handleMessage(message, connection);
    }

    // Every property of one interface, computed as the adaptor computes
    // each one for Get.
    bool AnswerGetAll(const QDBusMessage &message, const QDBusConnection &connection,
                      const QString &interface, const InterfaceDescription &described)
    {
        QAccessibleInterface *object = ObjectAt(message.path());
        if (object == nullptr)
            return false;  // no such object: the bus says so
        QVariantMap values;
        for (const QString &property : described.properties) {
            const QVariant value = PropertyValue(object, interface, property, connection);
            if (value.isValid())
                values.insert(property, value);
        }
        return connection.send(message.createReply(QVariant::fromValue(values)));
    }

    QVariant PropertyValue(QAccessibleInterface *object, const QString &interface,
                           const QString &property, const QDBusConnection &connection) const
    {
        const auto is = [&](const char *name) { return property == QLatin1String(name); };
        if (interface == QLatin1String("org.a11y.atspi.Accessible")) {
            if (is("Name")) return object->text(QAccessible::Name);
            if (is("Description")) return object->text(QAccessible::Description);
            if (is("Parent")) return ReferenceTo(object->parent(), connection);
            if (is("ChildCount")) return object->childCount();
        } else if (interface == APPLICATION) {
            if (is("ToolkitName")) return QStringLiteral("Qt");
            if (is("Version")) return QString::fromLatin1(qVersion());
            if (is("Id")) return applicationId_;
        } else if (interface == QLatin1String("org.a11y.atspi.Action")) {
            if (is("NActions")) return ActionCount(object);
        } else if (QAccessibleTextInterface *text = object->textInterface();
                   text != nullptr && interface == QLatin1String("org.a11y.atspi.Text")) {
            if (is("CharacterCount")) return text->characterCount();
            if (is("CaretOffset")) return text->cursorPosition();
        } else if (QAccessibleValueInterface *value = object->valueInterface();
                   value != nullptr && interface == QLatin1String("org.a11y.atspi.Value")) {
            if (is("CurrentValue")) return value->currentValue().toDouble();
            if (is("MinimumValue")) return value->minimumValue().toDouble();
            if (is("MaximumValue")) return value->maximumValue().toDouble();
            if (is("MinimumIncrement")) return value->minimumStepSize().toDouble();
        } else if (QAccessibleTableInterface *table = object->tableInterface();
                   table != nullptr && interface == QLatin1String("org.a11y.atspi.Table")) {
            if (is("NRows")) return table->rowCount();
            if (is("NColumns")) return table->columnCount();
            if (is("NSelectedRows")) return table->selectedRowCount();
            if (is("NSelectedColumns")) return table->selectedColumnCount();
            if (is("Caption")) return ReferenceTo(table->caption(), connection);
            if (is("Summary")) return ReferenceTo(table->summary(), connection);
        }
        return {};
    }

    // The adaptor's description of one interface of the object at `path`;
    // nullptr when the object has no such interface (or there is no such
    // object).  An object keeps its interfaces for as long as it lives, and
    // the adaptor describes an interface alike for every object, so each
    // object's list of interfaces and each interface are learnt once.
    const InterfaceDescription *Described(const QString &path, const QString &interface)
    {
        auto object = interfacesAt_.find(path);
        if (object == interfacesAt_.end()) {
            if (interfacesAt_.size() >= MAX_OBJECTS_KNOWN)
                interfacesAt_.clear();  // objects of panels long discarded
            QStringList names;
            for (auto &[name, description] : ParseIntrospection(adaptor_->introspect(path))) {
                names << name;
                interfaces_.emplace(name, std::move(description));
            }
            object = interfacesAt_.emplace(path, names).first;
        }
        if (!object->second.contains(interface))
            return nullptr;
        const auto found = interfaces_.find(interface);
        return found == interfaces_.end() ? nullptr : &found->second;
    }

    // The answer to a call about positions, in screen pixels; nothing when
    // the call is none of those (the adaptor takes it).
    std::optional<bool> AnswerPlacement(const QDBusMessage &message, const QDBusConnection &connection)
    {
        const QString member = message.member();
        const auto call = std::find_if(std::begin(PLACEMENT_CALLS), std::end(PLACEMENT_CALLS),
                                       [&](const PlacementCall &known) {
                                           return message.interface() == QLatin1String(known.interface) &&
                                                  member == QLatin1String(known.member);
                                       });
        if (call == std::end(PLACEMENT_CALLS) || message.signature() != QLatin1String(call->signature))
            return std::nullopt;
        QAccessibleInterface *object = ObjectAt(message.path());
        if (object == nullptr)
            return false;  // no such object: the bus says so
        QAccessibleTextInterface *text = object->textInterface();
        if (message.interface() == QLatin1String(TEXT) && text == nullptr)
            return std::nullopt;
        const QList<QVariant> arguments = message.arguments();
        const uint type = arguments.isEmpty() ? SCREEN_COORDS : arguments.last().toUInt();
        const ScreenScale scale = ScaleOf(object);
        const std::optional<QPoint> origin = OriginFor(object, type, scale);
        if (!origin.has_value())
            return Refuse(message, connection, QDBusError::InvalidArgs,
                          QStringLiteral("no coordinate type %1").arg(type));
        const auto reply = [&](const auto &answer) {
            return connection.send(message.createReply(answer));
        };
        const auto numbers = [](const QRect &rect) {
            return QVariantList{rect.x(), rect.y(), rect.width(), rect.height()};
        };
        // the point asked about, in device-independent pixels on the screen
        const auto point = [&] {
            return scale.FromScreen(QPoint(arguments[0].toInt(), arguments[1].toInt()) + *origin);
        };
        const QRect extents = Placed(object->rect(), scale, *origin);

        if (member == QLatin1String("GetExtents"))
            return reply(QVariant::fromValue(extents));  // one structure of four numbers
        if (member == QLatin1String("GetPosition"))
            return reply(QVariantList{extents.x(), extents.y()});
        if (member == QLatin1String("GetSize"))
            return reply(QVariantList{extents.width(), extents.height()});
        if (member == QLatin1String("Contains"))
            return reply(QVariant(extents.contains(arguments[0].toInt(), arguments[1].toInt())));
        if (member == QLatin1String("GetAccessibleAtPoint")) {
            // the innermost object there, as the adaptor looks for it
            const QPoint at = point();
            QAccessibleInterface *found = nullptr;
            for (QAccessibleInterface *inner = object->childAt(at.x(), at.y()); inner != nullptr;
                 inner = inner->childAt(at.x(), at.y()))
                found = inner;
            return reply(ReferenceTo(found, connection));
        }
        if (member == QLatin1String("GetCharacterExtents"))
            return reply(numbers(Placed(text->characterRect(arguments[0].toInt()), scale, *origin)));
        if (member == QLatin1String("GetRangeExtents")) {
            // the characters from the start up to the end, which is not one
            // of them (-1: the end of the text)
            const int count = text->characterCount();
            const int start = std::max(arguments[0].toInt(), 0);
            const int end = arguments[1].toInt() == -1 ? count : std::min(arguments[1].toInt(), count);
            QRect range;
            for (int offset = start; offset < end; ++offset)
                range |= text->characterRect(offset);
            return reply(numbers(Placed(range, scale, *origin)));
        }
        return reply(QVariant(text->offsetAtPoint(point())));  // GetOffsetAtPoint
    }

    static bool Refuse(const QDBusMessage &message, const QDBusConnection &connection,
                       QDBusError::ErrorType error, const QString &text)
    {
        return connection.send(message.createErrorReply(error, text));
    }

public:
    // The id the registry gave the program, as the adaptor holds it; the
    // registry sets it while the adaptor registers, before the guard stands
    // in its place.  An id the registry sets later stands.
    void TakeApplicationId(int id)
    {
        if (!idLearnt_)
            applicationId_ = id;
        idLearnt_ = true;
    }

private:
    enum { MAX_OBJECTS_KNOWN = 4096 };
    QPointer<QDBusVirtualObject> adaptor_;
    ObjectDescription interfaces_;                 // every interface met, by name
    std::map<QString, QStringList> interfacesAt_;  // the interfaces of each object, by path
    int applicationId_ = 0;  // what the registry set; the adaptor answers Get with the same
    bool idLearnt_ = false;
};

QPointer<AtSpiGuard> guard;

// Asks the adaptor, over the bus and from a connection of its own (a call
// to the program's own name on its own connection would be answered inside
// the call), which id the registry gave the program, for the guard.
void AskApplicationId(const QString &program)
{
    const auto ask = [program](const QString &address) {
        const QString name = QStringLiteral("rotordesk-a11y-id");
        QDBusConnection probe = QDBusConnection::connectToBus(address, name);
        QDBusMessage get = QDBusMessage::createMethodCall(program, ROOT_PATH, PROPERTIES,
                                                          QStringLiteral("Get"));
        get << APPLICATION << QStringLiteral("Id");
        auto *watcher = new QDBusPendingCallWatcher(probe.asyncCall(get), guard.data());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                         [name](QDBusPendingCallWatcher *call) {
                             const QDBusMessage reply = call->reply();
                             if (guard != nullptr && reply.type() == QDBusMessage::ReplyMessage &&
                                 !reply.arguments().isEmpty())
                                 guard->TakeApplicationId(
                                     qvariant_cast<QDBusVariant>(reply.arguments()[0]).variant().toInt());
                             call->deleteLater();
                             QDBusConnection::disconnectFromBus(name);
                         });
    };
    // The accessibility bus's address, where the toolkit finds it too.
    if (const QByteArray address = qgetenv("AT_SPI_BUS_ADDRESS"); !address.isEmpty()) {
        ask(QString::fromLocal8Bit(address));
        return;
    }
    QDBusMessage getAddress = QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
        QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress"));
    auto *watcher = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(getAddress), guard.data());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                     [ask](QDBusPendingCallWatcher *call) {
                         const QDBusMessage reply = call->reply();
                         call->deleteLater();
                         if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
                             ask(reply.arguments()[0].toString());
                     });
}

// Puts the guard in the adaptor's place, once Qt's bridge has put the
// adaptor on the accessibility bus.
void GuardAtSpiBus()
{
    if (guard != nullptr)
        return;
    QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected())
        return;
    auto *adaptor = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(ACCESSIBLE_PATH));
    if (adaptor == nullptr)
        return;
    auto *fresh = new AtSpiGuard(adaptor, adaptor);
    bus.unregisterObject(ACCESSIBLE_PATH, QDBusConnection::UnregisterNode);
    if (!bus.registerVirtualObject(ACCESSIBLE_PATH, fresh, QDBusConnection::SubPath)) {
        bus.registerVirtualObject(ACCESSIBLE_PATH, adaptor, QDBusConnection::SubPath);
        delete fresh;
        return;
    }
    guard = fresh;
    AskApplicationId(bus.baseService());
}

// Qt's bridge becomes active before it registers its adaptor, in the same
// call: the guard follows once that call has returned.
class BridgeWatcher : public QAccessible::ActivationObserver {
public:
    void accessibilityActiveChanged(bool active) override
    {
        if (active)
            QTimer::singleShot(0, GuardAtSpiBus);
    }
};

}  // namespace

namespace ui_runtime {

void InstallAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(PanelAccessibleFactory);
    qDBusRegisterMetaType<ObjectReference>();
    static BridgeWatcher watcher;
    QAccessible::installActivationObserver(&watcher);
    if (QAccessible::isActive())
        QTimer::singleShot(0, GuardAtSpiBus);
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
