// The guard in front of Qt 6.4's AT-SPI adaptor; see atspi_guard.h.
//
// The adaptor reads every call of org.freedesktop.DBus.Properties as
// (interface, property): a GetAll, which carries the interface alone, makes
// it read an argument that is not there, and the program ends in a
// segmentation fault; so does any call whose arguments are short of what
// the adaptor expects, and any index it hands to the toolkit unchecked (a
// child past the last, a table cell outside the table).  The guard takes
// the adaptor's place on the bus: it checks every call against the
// adaptor's own description of the object and against the object itself,
// answers what the adaptor cannot and hands on only what it can.
#include "ui/atspi_guard.h"

#include "ui/atspi_bus.h"
#include "ui/seam_hooks.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QTimer>
#include <QXmlStreamReader>

#include <map>

namespace ui_atspi {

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

bool Reply(const QDBusMessage &message, const QDBusConnection &connection, const QVariant &value)
{
    return connection.send(message.createReply(value));
}

bool ReplyList(const QDBusMessage &message, const QDBusConnection &connection,
               const QList<QVariant> &values)
{
    return connection.send(message.createReply(values));
}

bool Refuse(const QDBusMessage &message, const QDBusConnection &connection,
            QDBusError::ErrorType error, const QString &text)
{
    return connection.send(message.createErrorReply(error, text));
}

}  // namespace ui_atspi

namespace ui_atspi {
namespace {

// One interface of an object as the adaptor describes it.
struct InterfaceDescription {
    std::map<QString, QString> methods;  // name -> signature of its arguments
    QStringList properties;              // in the order described
    QStringList writable;                // those of access "readwrite"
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
                const QString name = attributes.value(QLatin1String("name")).toString();
                current->properties << name;
                if (attributes.value(QLatin1String("access")) == QLatin1String("readwrite"))
                    current->writable << name;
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

// The actions the adaptor offers: the object's own, and a value's steps.
// ---- the guard ------------------------------------------------------------------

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
            return Refuse(message, connection, QDBusError::UnknownObject,
                          QStringLiteral("accessibility is gone"));
        const QString interface = message.interface();
        if (interface == PROPERTIES)
            return HandleProperties(message, connection);
        if (interface == QLatin1String("org.freedesktop.DBus.Introspectable") &&
            message.member() == QLatin1String("Introspect") && message.signature().isEmpty())
            return false;  // the bus library describes the object from introspect()
        if (interface == QLatin1String("org.freedesktop.DBus.Peer"))
            return AnswerPeer(message, connection);
        QAccessibleInterface *object = ObjectAt(message.path());
        if (object == nullptr)
            return Refuse(message, connection, QDBusError::UnknownObject,
                          QStringLiteral("no object at %1").arg(message.path()));
        const InterfaceDescription *described = Described(message.path(), interface);
        if (described == nullptr)
            return Refuse(message, connection, QDBusError::UnknownInterface,
                          QStringLiteral("no interface %1 here").arg(interface));
        const auto method = described->methods.find(message.member());
        const Rule *rule = RuleFor(interface, message.member());
        if (rule == nullptr || (method == described->methods.end() && rule->undescribed == nullptr))
            return Refuse(message, connection, QDBusError::UnknownMethod,
                          QStringLiteral("no method %1.%2 here").arg(interface, message.member()));
        const QString signature = method != described->methods.end()
                                      ? method->second
                                      : QString::fromLatin1(rule->undescribed);
        if (signature != message.signature())
            return Refuse(message, connection, QDBusError::InvalidArgs,
                          QStringLiteral("%1.%2 takes (%3)").arg(interface, message.member(), signature));
        if (const Answered answered = rule->judge({message, connection, object, message.arguments()}))
            return true;  // answered here, whether or not the answer could go out
        return PassToAdaptor(message, connection);
    }

private:
    // The adaptor answers what it takes; should it take none after all, the
    // caller is still told.
    bool PassToAdaptor(const QDBusMessage &message, const QDBusConnection &connection)
    {
        if (!adaptor_->handleMessage(message, connection))
            Refuse(message, connection, QDBusError::Failed,
                   QStringLiteral("%1.%2 was not answered").arg(message.interface(), message.member()));
        return true;
    }

    // The peer interface, which the bus library answers for calls that come
    // over the bus; calls that do not come that way get the same answers.
    static bool AnswerPeer(const QDBusMessage &message, const QDBusConnection &connection)
    {
        if (message.member() == QLatin1String("Ping") && message.signature().isEmpty())
            return ReplyList(message, connection, {});
        if (message.member() == QLatin1String("GetMachineId") && message.signature().isEmpty())
            return Reply(message, connection, QString::fromLatin1(QDBusConnection::localMachineId()));
        return Refuse(message, connection, QDBusError::UnknownMethod,
                      QStringLiteral("no method %1 of the peer interface").arg(message.member()));
    }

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
        QAccessibleInterface *object = ObjectAt(message.path());
        if (object == nullptr)
            return Refuse(message, connection, QDBusError::UnknownObject,
                          QStringLiteral("no object at %1").arg(message.path()));
        const QList<QVariant> arguments = message.arguments();
        const QString interface = arguments[0].toString();
        const InterfaceDescription *described = Described(message.path(), interface);
        if (described == nullptr)
            return Refuse(message, connection, QDBusError::UnknownInterface,
                          QStringLiteral("no interface %1 here").arg(interface));
        if (member == QLatin1String("GetAll"))
            return AnswerGetAll(object, message, connection, interface, *described);
        const QString property = arguments[1].toString();
        if (!described->properties.contains(property))
            return Refuse(message, connection, QDBusError::UnknownProperty,
                          QStringLiteral("no property %1.%2").arg(interface, property));
        const bool id = interface == APPLICATION && property == QLatin1String("Id");
        if (member == QLatin1String("Get")) {
            if (id)
                return Reply(message, connection, QVariant::fromValue(QDBusVariant(applicationId_)));
            return PassToAdaptor(message, connection);
        }
        // Set
        if (!described->writable.contains(property))
            return Refuse(message, connection, QDBusError::PropertyReadOnly,
                          QStringLiteral("%1.%2 is read-only").arg(interface, property));
        const QVariant value = qvariant_cast<QDBusVariant>(arguments[2]).variant();
        if (id) {
            // The adaptor keeps the id without answering; the guard keeps
            // it and answers.
            if (value.metaType().id() != QMetaType::Int)
                return Refuse(message, connection, QDBusError::InvalidArgs,
                              QStringLiteral("the application's id is an int"));
            applicationId_ = value.toInt();
            idLearnt_ = true;
            return ReplyList(message, connection, {});
        }
        if (interface == VALUE && property == QLatin1String("CurrentValue"))
            return SetValue({message, connection, object, arguments}, value);
        return Refuse(message, connection, QDBusError::NotSupported,
                      QStringLiteral("%1.%2 is not set here").arg(interface, property));
    }

    // Every property of one interface, computed as the adaptor computes
    // each one for Get.
    bool AnswerGetAll(QAccessibleInterface *object, const QDBusMessage &message,
                      const QDBusConnection &connection, const QString &interface,
                      const InterfaceDescription &described)
    {
        QVariantMap values;
        for (const QString &property : described.properties) {
            const QVariant value = PropertyValue(object, interface, property, connection);
            if (value.isValid())
                values.insert(property, value);
        }
        return Reply(message, connection, QVariant::fromValue(values));
    }

    QVariant PropertyValue(QAccessibleInterface *object, const QString &interface,
                           const QString &property, const QDBusConnection &connection) const
    {
        const auto is = [&](const char *name) { return property == QLatin1String(name); };
        if (interface == ACCESSIBLE) {
            if (is("Name")) return object->text(QAccessible::Name);
            if (is("Description")) return object->text(QAccessible::Description);
            if (is("Parent")) return ReferenceTo(object->parent(), connection);
            if (is("ChildCount")) return object->childCount();
        } else if (interface == APPLICATION) {
            if (is("ToolkitName")) return QStringLiteral("Qt");
            if (is("Version")) return QString::fromLatin1(qVersion());
            if (is("Id")) return applicationId_;
        } else if (interface == ACTION) {
            if (is("NActions")) return ActionCount(object);
        } else if (QAccessibleTextInterface *text = object->textInterface();
                   text != nullptr && interface == TEXT) {
            if (is("CharacterCount")) return text->characterCount();
            if (is("CaretOffset")) return text->cursorPosition();
        } else if (QAccessibleValueInterface *value = object->valueInterface();
                   value != nullptr && interface == VALUE) {
            if (is("CurrentValue")) return value->currentValue().toDouble();
            if (is("MinimumValue")) return value->minimumValue().toDouble();
            if (is("MaximumValue")) return value->maximumValue().toDouble();
            if (is("MinimumIncrement")) return value->minimumStepSize().toDouble();
        } else if (QAccessibleTableInterface *table = object->tableInterface();
                   table != nullptr && interface == TABLE) {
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
    // nullptr when the object has no such interface.  An object keeps its
    // interfaces for as long as it lives, and the adaptor describes an
    // interface alike for every object, so each object's list of interfaces
    // and each interface are learnt once.  Only paths of objects that
    // exist are called for.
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
    int applicationId_ = 0;  // what the registry set; Get Id answers it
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
}  // namespace ui_atspi

namespace ui_runtime {

void InstallAtSpiGuard()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    ui_atspi::RegisterAtSpiTypes();
    static ui_atspi::BridgeWatcher watcher;
    QAccessible::installActivationObserver(&watcher);
    if (QAccessible::isActive())
        QTimer::singleShot(0, ui_atspi::GuardAtSpiBus);
}

}  // namespace ui_runtime

bool UiAtSpiGuardStanding() { return ui_atspi::guard != nullptr; }