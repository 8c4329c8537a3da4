// What the files of the AT-SPI guard share (atspi_guard.cpp, the guard on
// the bus and the properties; atspi_checks.cpp, what it checks before each
// method; atspi_places.cpp, its answers about positions): AT-SPI's names
// and paths, object references, the object at a path, and the guard's
// ways of answering.  Private to the guard.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

class QAccessibleInterface;

namespace ui_atspi {

inline const QString ACCESSIBLE_PATH = QStringLiteral("/org/a11y/atspi/accessible");
inline const QString ROOT_PATH = QStringLiteral("/org/a11y/atspi/accessible/root");
inline const QString NULL_PATH = QStringLiteral("/org/a11y/atspi/null");
inline const QString PROPERTIES = QStringLiteral("org.freedesktop.DBus.Properties");

// The AT-SPI interfaces the adaptor offers.
inline const QString ACCESSIBLE = QStringLiteral("org.a11y.atspi.Accessible");
inline const QString APPLICATION = QStringLiteral("org.a11y.atspi.Application");
inline const QString COMPONENT = QStringLiteral("org.a11y.atspi.Component");
inline const QString ACTION = QStringLiteral("org.a11y.atspi.Action");
inline const QString TEXT = QStringLiteral("org.a11y.atspi.Text");
inline const QString EDITABLE_TEXT = QStringLiteral("org.a11y.atspi.EditableText");
inline const QString VALUE = QStringLiteral("org.a11y.atspi.Value");
inline const QString TABLE = QStringLiteral("org.a11y.atspi.Table");

// An AT-SPI object reference: the bus name of the program and the object's path.
struct ObjectReference {
    QString service;
    QDBusObjectPath path;
};
QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &reference);
const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &reference);

// The accessible object at an AT-SPI path, as the adaptor finds it; nullptr
// when there is none or it is no longer valid.
QAccessibleInterface *ObjectAt(const QString &path);

// The reference to `object` on `connection`; the null reference for none.
QVariant ReferenceTo(QAccessibleInterface *object, const QDBusConnection &connection);

// Sends the answer `value` (a list: each item one argument), or the error
// `error` with `text`; both return whether it went out.
bool Reply(const QDBusMessage &message, const QDBusConnection &connection, const QVariant &value);
bool ReplyList(const QDBusMessage &message, const QDBusConnection &connection,
               const QList<QVariant> &values);
bool Refuse(const QDBusMessage &message, const QDBusConnection &connection,
            QDBusError::ErrorType error, const QString &text);

// What the guard did with a call: nothing (the adaptor takes it), or
// answered it, with whether the answer went out.
using Answered = std::optional<bool>;

// One call to one object, as a check sees it.
struct Call {
    const QDBusMessage &message;
    const QDBusConnection &connection;
    QAccessibleInterface *object;  // the object at the message's path
    QList<QVariant> arguments;     // of the types the method takes

    int Int(int k) const { return arguments[k].toInt(); }
    uint UInt(int k) const { return arguments[k].toUInt(); }
    bool Answer(const QVariant &value) const { return Reply(message, connection, value); }
    bool Answer(const QList<QVariant> &values) const { return ReplyList(message, connection, values); }
    // Refuses the call with InvalidArgs, saying `why`.
    bool Refused(const QString &why) const
    {
        return Refuse(message, connection, QDBusError::InvalidArgs,
                      QStringLiteral("%1.%2: %3").arg(message.interface(), message.member(), why));
    }
};

// A method's check: nothing when the adaptor may take the call as it is,
// else the guard's own answer (an error, or what the adaptor would have
// answered had it been able to).
using Judge = Answered (*)(const Call &);

// One method the guard hands on: its interface, name and check.
struct Rule {
    const QString &interface;
    const char *member;
    Judge judge;
    const char *undescribed = nullptr;  // the signature of a method the
                                        // adaptor takes but does not describe
};

// The rule for a method; nullptr for one the guard does not hand on.
const Rule *RuleFor(const QString &interface, const QString &member);

// The actions the adaptor offers an object: its own and a value's steps.
int ActionCount(QAccessibleInterface *object);

// Sets the value of the call's object to `value` as the operator's entry
// would, and answers: refused (InvalidArgs) unless `value` is a finite
// double within the object's limits and the control takes input now.
bool SetValue(const Call &call, const QVariant &value);

// Registers the D-Bus types the guard's answers carry.
void RegisterAtSpiTypes();

// The answer to a call about positions (Component's extents, position,
// size, Contains and GetAccessibleAtPoint; Text's character and range
// extents and offset at a point), in the screen's own pixels, to `object`
// at the message's path; nothing when the call is none of those.
Answered AnswerPlacement(QAccessibleInterface *object, const QDBusMessage &message,
                         const QDBusConnection &connection);

}  // namespace ui_atspi

Q_DECLARE_METATYPE(ui_atspi::ObjectReference)
