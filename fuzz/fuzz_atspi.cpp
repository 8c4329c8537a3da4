// Calls from the accessibility bus at the real window: the main panel and an
// airframe window, shown on a private X server (Xvfb) with Qt's AT-SPI
// bridge on a private bus, the guard in front of its adaptor.  The input is
// a script of calls; each goes to the guard as a call from the bus does,
// through the bus library's own loop for calls to the program's own name
// (so the guard and the adaptor answer it inside the call), and must be
// answered.
//
// Script: up to MAX_CALLS calls, each
//   path byte      an object of the window: below 0x80 one of those that
//                  offer the call's interface, from 0x80 on any; the last
//                  three the null path or a path naming no object
//   interface byte one of AT-SPI's interfaces, the bus's own, or one no
//                  object has
//   member byte    one of the methods and properties the adaptor knows,
//                  described or not: below 0x80 one of the interface's
//                  own (byte % their count), from 0x80 on any (byte - 0x80
//                  in MEMBERS), past them a made-up name
//   shape byte     low bits: how many arguments to leave out; next bits:
//                  how many to add; high bits: whether to give one the
//                  wrong type
//   the arguments, each read by the type the member takes: a byte picks a
//                  boundary value (0, 1, -1, the object's child count and
//                  one past it, INT_MIN, INT_MAX, ...) or four bytes
//                  follow with the value itself; strings and variants alike
// Reading past the end gives zeros, so every input is a valid script.
//
// A call that ends the program (a segmentation fault in Qt) is a finding,
// as is any sanitizer report, and so is a call left unanswered: the bus
// library says so when its loop for local calls finds no reply.
#include "fuzz/fuzz_support.h"
#include "ui/panels.h"
#include "ui/ui.h"
#include "ui/uitest.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QString>
#include <QStringList>

#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

enum { MAX_CALLS = 32, AIRFRAME_RESOURCE = 3 };

const QString ACCESSIBLE_PATH = QStringLiteral("/org/a11y/atspi/accessible");

// The interfaces a call may name: AT-SPI's, the bus's own, and two no
// object has.
const char *const INTERFACES[] = {
    "org.a11y.atspi.Accessible",    "org.a11y.atspi.Application",  "org.a11y.atspi.Component",
    "org.a11y.atspi.Action",        "org.a11y.atspi.Text",         "org.a11y.atspi.EditableText",
    "org.a11y.atspi.Value",         "org.a11y.atspi.Table",        "org.a11y.atspi.Selection",
    "org.a11y.atspi.Image",         "org.a11y.atspi.Collection",   "org.a11y.atspi.TableCell",
    "org.freedesktop.DBus.Properties", "org.freedesktop.DBus.Introspectable",
    "org.freedesktop.DBus.Peer",    "org.a11y.atspi.Hypertext",    "",
};

// The methods the adaptor knows, with the arguments each takes: those it
// describes, those it answers without describing them (the properties as
// methods, GetInterfaces, SetId, ...), and the bus's own.  The member byte
// picks one of the interface's own rows while its high bit is clear, else
// any row, so that calls of one interface's method to another come too.
struct Member {
    const char *name;
    const char *signature;
    int interface;  // its row in INTERFACES
};
const Member MEMBERS[] = {
    // Accessible
    {"GetChildAtIndex", "i", 0}, {"GetChildren", "", 0}, {"GetIndexInParent", "", 0},
    {"GetRelationSet", "", 0}, {"GetRole", "", 0}, {"GetRoleName", "", 0}, {"GetLocalizedRoleName", "", 0},
    {"GetState", "", 0}, {"GetAttributes", "", 0}, {"GetApplication", "", 0}, {"GetInterfaces", "", 0},
    {"GetName", "", 0}, {"GetDescription", "", 0}, {"GetParent", "", 0}, {"GetChildCount", "", 0},
    // Application
    {"GetLocale", "u", 1}, {"GetApplicationBusAddress", "", 1}, {"SetId", "ssv", 1}, {"GetId", "", 1},
    {"GetToolkitName", "", 1}, {"GetVersion", "", 1},
    // Component
    {"Contains", "iiu", 2}, {"GetAccessibleAtPoint", "iiu", 2}, {"GetExtents", "u", 2},
    {"GetPosition", "u", 2}, {"GetSize", "", 2}, {"GetLayer", "", 2}, {"GetMDIZOrder", "", 2},
    {"GrabFocus", "", 2}, {"GetAlpha", "", 2}, {"SetExtents", "iiiiu", 2}, {"SetPosition", "iiu", 2},
    {"SetSize", "ii", 2},
    // Action
    {"GetDescription", "i", 3}, {"GetName", "i", 3}, {"GetKeyBinding", "i", 3}, {"GetActions", "", 3},
    {"DoAction", "i", 3}, {"GetNActions", "", 3},
    // Text
    {"GetText", "ii", 4}, {"SetCaretOffset", "i", 4}, {"GetTextBeforeOffset", "iu", 4},
    {"GetTextAtOffset", "iu", 4}, {"GetTextAfterOffset", "iu", 4}, {"GetCharacterAtOffset", "i", 4},
    {"GetAttributeValue", "is", 4}, {"GetAttributes", "i", 4}, {"GetDefaultAttributes", "", 4},
    {"GetCharacterExtents", "iu", 4}, {"GetOffsetAtPoint", "iiu", 4}, {"GetNSelections", "", 4},
    {"GetSelection", "i", 4}, {"AddSelection", "ii", 4}, {"RemoveSelection", "i", 4},
    {"SetSelection", "iii", 4}, {"GetRangeExtents", "iiu", 4}, {"GetBoundedRanges", "iiiiuuu", 4},
    {"GetAttributeRun", "ib", 4}, {"GetDefaultAttributeSet", "", 4}, {"GetCaretOffset", "", 4},
    {"GetCharacterCount", "", 4},
    // EditableText
    {"SetTextContents", "s", 5}, {"InsertText", "isi", 5}, {"CopyText", "ii", 5}, {"CutText", "ii", 5},
    {"DeleteText", "ii", 5}, {"PasteText", "i", 5},
    // Value
    {"SetCurrentValue", "d", 6}, {"GetCurrentValue", "", 6}, {"GetMinimumValue", "", 6},
    {"GetMaximumValue", "", 6}, {"GetMinimumIncrement", "", 6},
    // Table
    {"GetAccessibleAt", "ii", 7}, {"GetIndexAt", "ii", 7}, {"GetRowAtIndex", "i", 7},
    {"GetColumnAtIndex", "i", 7}, {"GetRowDescription", "i", 7}, {"GetColumnDescription", "i", 7},
    {"GetRowExtentAt", "ii", 7}, {"GetColumnExtentAt", "ii", 7}, {"GetRowHeader", "i", 7},
    {"GetColumnHeader", "i", 7}, {"GetSelectedRows", "", 7}, {"GetSelectedColumns", "", 7},
    {"IsRowSelected", "i", 7}, {"IsColumnSelected", "i", 7}, {"IsSelected", "ii", 7},
    {"AddRowSelection", "i", 7}, {"AddColumnSelection", "i", 7}, {"RemoveRowSelection", "i", 7},
    {"RemoveColumnSelection", "i", 7}, {"GetRowColumnExtentsAtIndex", "i", 7}, {"GetNRows", "", 7},
    {"GetCaption", "", 7}, {"GetSummary", "", 7},
    // Properties, with a property name the string argument picks
    {"Get", "ss", 12}, {"Set", "ssv", 12}, {"GetAll", "s", 12},
    // the bus's own
    {"Introspect", "", 13}, {"Ping", "", 14}, {"GetMachineId", "", 14},
};

// Property names the string arguments of the properties' calls pick from.
const char *const PROPERTIES[] = {
    "Name", "Description", "Parent", "ChildCount", "ToolkitName", "Version", "Id",
    "NActions", "CharacterCount", "CaretOffset", "CurrentValue", "MinimumValue",
    "MaximumValue", "MinimumIncrement", "NRows", "NColumns", "Caption", "Summary",
    "NSelectedRows", "NSelectedColumns", "Position", "Table", "", "NoSuchProperty",
};

// The input, read byte by byte; zeros past its end.
struct Script {
    const uint8_t *data;
    size_t size;
    size_t at = 0;

    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Word()
    {
        uint32_t word = 0;
        for (int k = 0; k < 4; ++k)
            word = word << 8 | Byte();
        return word;
    }
};

// What the arguments of one call are made for: the object it is about.
struct Target {
    QString path;
    int children = 0;     // its child count, for indices about the end
    unsigned kinds = 0;   // bit k: it has the interface of INTERFACES row k
};

// The AT-SPI interfaces (rows of INTERFACES) an object offers.
unsigned KindsOf(QAccessibleInterface *object)
{
    unsigned kinds = 1u << 0 | 1u << 2 | 1u << 12 | 1u << 13;  // Accessible, Component, ...
    if (object->role() == QAccessible::Application)
        kinds |= 1u << 1;
    if (object->actionInterface() != nullptr || object->valueInterface() != nullptr)
        kinds |= 1u << 3;
    if (object->textInterface() != nullptr)
        kinds |= 1u << 4;
    if (object->editableTextInterface() != nullptr)
        kinds |= 1u << 5;
    if (object->valueInterface() != nullptr)
        kinds |= 1u << 6;
    if (object->tableInterface() != nullptr)
        kinds |= 1u << 7;
    return kinds;
}

int32_t IntArgument(Script &script, const Target &target)
{
    const uint8_t pick = script.Byte();
    const int32_t boundary[] = {0, 1, -1, 2, 5, target.children, target.children + 1,
                                target.children - 1, INT_MIN, INT_MAX, INT_MAX - 1, 1 << 20,
                                -(1 << 20), 0x7fff, 100};
    const size_t count = sizeof boundary / sizeof boundary[0];
    return pick < count ? boundary[pick] : int32_t(script.Word());
}

double DoubleArgument(Script &script)
{
    const uint8_t pick = script.Byte();
    const double boundary[] = {0, 1, -1, 0.5, 1e9, -1e9, DBL_MAX, -DBL_MAX, DBL_MIN,
                               NAN, INFINITY, -INFINITY, 14.9, 100};
    const size_t count = sizeof boundary / sizeof boundary[0];
    if (pick < count)
        return boundary[pick];
    uint64_t bits = uint64_t(script.Word()) << 32 | script.Word();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QString StringArgument(Script &script)
{
    const uint8_t pick = script.Byte();
    const size_t interfaces = sizeof INTERFACES / sizeof INTERFACES[0];
    const size_t properties = sizeof PROPERTIES / sizeof PROPERTIES[0];
    if (pick < interfaces)
        return QString::fromLatin1(INTERFACES[pick]);
    if (pick < interfaces + properties)
        return QString::fromLatin1(PROPERTIES[pick - interfaces]);
    // text of the input's own: up to 15 bytes, as UTF-8
    QByteArray bytes;
    for (int n = pick % 16; n > 0; --n)
        bytes.append(char(script.Byte()));
    return QString::fromUtf8(bytes);
}

QVariant Argument(char type, Script &script, const Target &target);

QVariant VariantArgument(Script &script, const Target &target)
{
    const char inner[] = {'i', 'd', 's', 'b', 'u'};
    return QVariant::fromValue(QDBusVariant(Argument(inner[script.Byte() % 5], script, target)));
}

QVariant Argument(char type, Script &script, const Target &target)
{
    switch (type) {
    case 'i':
        return IntArgument(script, target);
    case 'u':
        return uint32_t(IntArgument(script, target));
    case 'd':
        return DoubleArgument(script);
    case 'b':
        return (script.Byte() & 1) != 0;
    case 's':
        return StringArgument(script);
    case 'v':
        return VariantArgument(script, target);
    default:
        return QVariant::fromValue(QDBusObjectPath(target.path));  // 'o'
    }
}

// ---- the window and its objects ---------------------------------------------

// Starts a child process that dies with this one, its standard output to
// `output` (-1: nowhere), its other standard streams nowhere.
void StartChild(char *const argv[], int output)
{
    if (fork() == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        dup2(output >= 0 ? output : null, 1);
        execvp(argv[0], argv);
        _exit(127);
    }
}

// Reads one line the child writes to `fd`.
std::string ReadLine(int fd)
{
    std::string line;
    char c = 0;
    while (read(fd, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// The accessibility bus's address, as the desktop's org.a11y.Bus service
// gives it; here one private bus is the session bus and the accessibility
// bus alike.  (Qt's bridge looks for the service when it starts and when
// the service appears; told the address by AT_SPI_BUS_ADDRESS instead, Qt
// 6.4 connects before its bridge listens and never becomes active.)
class AccessibilityBusService : public QDBusVirtualObject {
public:
    explicit AccessibilityBusService(const QString &address) : address_(address) {}
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        if (message.member() == QLatin1String("GetAddress"))
            return connection.send(message.createReply(address_));
        // org.a11y.Status: enabled, a screen reader listening
        if (message.member() == QLatin1String("Get"))
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(true))));
        return connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
    }

private:
    QString address_;
};

std::string busAddress;

// A private X server and a private session bus, for this process alone;
// the program finds them through DISPLAY and DBUS_SESSION_BUS_ADDRESS.
void StartScreenAndBus()
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        std::perror("rotordesk fuzz: pipe");
        std::abort();
    }
    const std::string fd = std::to_string(pipeFds[1]);
    char *xvfb[] = {const_cast<char *>("Xvfb"), const_cast<char *>("-displayfd"), const_cast<char *>(fd.c_str()),
                    const_cast<char *>("-screen"), const_cast<char *>("0"),
                    const_cast<char *>("1280x1024x24"), const_cast<char *>("-nolisten"),
                    const_cast<char *>("tcp"), nullptr};
    StartChild(xvfb, -1);  // it writes its display to the pipe it is given
    close(pipeFds[1]);  // the child's copy alone: a failed start ends the line
    const std::string display = ReadLine(pipeFds[0]);
    close(pipeFds[0]);
    if (display.empty()) {
        std::fprintf(stderr, "rotordesk fuzz: Xvfb did not start (scripts/setup.sh installs it)\n");
        std::abort();
    }
    setenv("DISPLAY", (":" + display).c_str(), 1);

    if (pipe(pipeFds) != 0)
        std::abort();
    char *bus[] = {const_cast<char *>("dbus-daemon"), const_cast<char *>("--session"),
                   const_cast<char *>("--nofork"), const_cast<char *>("--print-address=1"), nullptr};
    StartChild(bus, pipeFds[1]);
    close(pipeFds[1]);
    const std::string address = ReadLine(pipeFds[0]);
    close(pipeFds[0]);
    if (address.empty()) {
        std::fprintf(stderr, "rotordesk fuzz: dbus-daemon did not start\n");
        std::abort();
    }
    busAddress = address;
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
    setenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1", 1);
}

// Offers org.a11y.Bus on the private bus, from a connection of its own,
// once the program runs: its bridge sees the service appear.
void OfferAccessibilityBus()
{
    const QString address = QString::fromStdString(busAddress);
    QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("rotordesk-fuzz-a11y-bus"));
    static AccessibilityBusService object(address);
    if (!service.registerVirtualObject(QStringLiteral("/org/a11y/bus"), &object) ||
        !service.registerService(QStringLiteral("org.a11y.Bus"))) {
        std::fprintf(stderr, "rotordesk fuzz: cannot offer org.a11y.Bus on the private bus\n");
        std::abort();
    }
}

std::vector<Target> objects;

// Every object of the accessible tree, from the application down.
void GatherObjects()
{
    objects.clear();
    std::vector<QAccessibleInterface *> level = {
        QAccessible::queryAccessibleInterface(QCoreApplication::instance())};
    objects.push_back({QStringLiteral("/org/a11y/atspi/accessible/root"), level[0]->childCount(),
                       KindsOf(level[0])});
    for (int depth = 0; depth < 40 && !level.empty(); ++depth) {
        std::vector<QAccessibleInterface *> next;
        for (QAccessibleInterface *object : level)
            for (int k = 0; k < object->childCount(); ++k)
                if (QAccessibleInterface *child = object->child(k); child != nullptr && child->isValid()) {
                    next.push_back(child);
                    objects.push_back({ACCESSIBLE_PATH + QLatin1Char('/') +
                                           QString::number(QAccessible::uniqueId(child)),
                                       child->childCount(), KindsOf(child)});
                }
        level = std::move(next);
    }
}

bool Alive(const Target &target)
{
    if (!target.path.startsWith(ACCESSIBLE_PATH + QLatin1Char('/')) || target.path.endsWith(QLatin1String("root")))
        return true;
    QAccessibleInterface *object =
        QAccessible::accessibleInterface(target.path.mid(ACCESSIBLE_PATH.size() + 1).toUInt());
    return object != nullptr && object->isValid();
}

// The object byte: below 0x80 one of the objects that offer the call's
// interface (byte % their count), from 0x80 on any object, and the last
// three a path that names none.
Target PickTarget(uint8_t pick, int interface)
{
    if (pick == 255)
        return {QStringLiteral("/org/a11y/atspi/null")};
    if (pick == 254)
        return {ACCESSIBLE_PATH + QStringLiteral("/2147483647")};  // no such object
    if (pick == 253)
        return {ACCESSIBLE_PATH};
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::vector<const Target *> offering;
        if (pick < 0x80)
            for (const Target &target : objects)
                if ((target.kinds >> interface & 1u) != 0)
                    offering.push_back(&target);
        const Target &target = offering.empty() ? objects[pick % objects.size()]
                                                : *offering[pick % offering.size()];
        if (Alive(target))
            return target;
        GatherObjects();  // the window changed (a page, a list): look again
    }
    return objects.front();
}

QString PickMember(Script &script, int interface, QString *signature)
{
    const uint8_t pick = script.Byte();
    const size_t known = sizeof MEMBERS / sizeof MEMBERS[0];
    std::vector<const Member *> own;
    for (const Member &member : MEMBERS)
        if (member.interface == interface)
            own.push_back(&member);
    const Member *chosen = nullptr;
    if (pick < 0x80 && !own.empty())
        chosen = own[pick % own.size()];
    else if (pick - 0x80u < known)
        chosen = &MEMBERS[pick - 0x80];
    if (chosen == nullptr) {
        *signature = QStringLiteral("i");
        return QStringLiteral("NoSuchMethod%1").arg(pick);
    }
    *signature = QString::fromLatin1(chosen->signature);
    return QString::fromLatin1(chosen->name);
}

void Call(Script &script)
{
    const uint8_t objectByte = script.Byte();
    const int interfaceRow = script.Byte() % int(sizeof INTERFACES / sizeof INTERFACES[0]);
    const Target target = PickTarget(objectByte, interfaceRow);
    const QString interface = QString::fromLatin1(INTERFACES[interfaceRow]);
    QString signature;
    const QString member = PickMember(script, interfaceRow, &signature);
    const uint8_t shape = script.Byte();
    const int missing = shape & 3, extra = (shape >> 2) & 3;
    const bool wrongType = (shape & 0x80) != 0;
    QList<QVariant> arguments;
    const int given = std::max<int>(0, int(signature.size()) - missing);
    for (int k = 0; k < given; ++k) {
        char type = signature[k].toLatin1();
        if (wrongType && k == (shape >> 4) % std::max(given, 1))
            type = type == 's' ? 'i' : 's';
        arguments << Argument(type, script, target);
    }
    for (int k = 0; k < extra; ++k)
        arguments << Argument("isvd"[k], script, target);

    QDBusConnection bus(QStringLiteral("a11y"));
    QDBusMessage call = QDBusMessage::createMethodCall(bus.baseService(), target.path, interface, member);
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    // The loop for local calls says so when a handled call left no reply.
    if (reply.type() == QDBusMessage::ErrorMessage &&
        reply.errorMessage().contains(QLatin1String("delayed replies"))) {
        std::fprintf(stderr, "rotordesk fuzz: %s.%s(%s) at %s was not answered\n",
                     qPrintable(interface), qPrintable(member), qPrintable(call.signature()),
                     qPrintable(target.path));
        std::abort();
    }
    if (reply.type() != QDBusMessage::ReplyMessage && reply.type() != QDBusMessage::ErrorMessage) {
        std::fprintf(stderr, "rotordesk fuzz: %s.%s at %s: no reply at all\n", qPrintable(interface),
                     qPrintable(member), qPrintable(target.path));
        std::abort();
    }
}

void StartWindow()
{
    StartScreenAndBus();
    FuzzStartProgramOn("xcb");
    OfferAccessibilityBus();
    if (!UiTestRunUntil(UiTestAtSpiGuarded, 20000)) {
        std::fprintf(stderr, "rotordesk fuzz: the guard did not take its place on the bus\n");
        std::abort();
    }
    // An airframe window beside the main window, as the operator opens one.
    const int airframe = LoadPanel(0, "ue.u", AIRFRAME_RESOURCE);
    if (airframe <= 0 || DisplayPanel(airframe) != 0) {
        std::fprintf(stderr, "rotordesk fuzz: the airframe window did not load\n");
        std::abort();
    }
    UiTestFlush();
    GatherObjects();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool started = (StartWindow(), true);
    (void)started;
    Script script{data, size};
    for (int n = 0; n < MAX_CALLS && script.at < size; ++n)
        Call(script);
    // What the calls left to be deleted later goes now, as the event loop
    // would let it (the loop itself is not run: its timers would tick).
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UiTestClearPopups();
    UiTestClearFileDialogs();
    return 0;
}
