// Calls from the accessibility bus at the real window: the main panel and an
// airframe window, shown on a private X server (Xvfb) with Qt's AT-SPI
// bridge on a private bus, the guard in front of its adaptor.  The input is
// a script of calls; each goes to the guard as a call from the bus does,
// through the bus library's own loop for calls to the program's own name
// (so the guard and the adaptor answer it inside the call), and must be
// answered.
//
// Script: up to MAX_CALLS calls, each
//   path byte      an object of the window (byte % objects), the
//                  application, the null path or a path naming no object
//   interface byte one of AT-SPI's interfaces, the bus's own, or one no
//                  object has
//   member byte    one of the methods and properties the adaptor knows,
//                  described or not (byte % MEMBERS), or a made-up name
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
// picks a row whatever the interface byte picked, so calls of one
// interface's method to another come too.
struct Member {
    const char *name;
    const char *signature;
};
const Member MEMBERS[] = {
    // Accessible
    {"GetChildAtIndex", "i"}, {"GetChildren", ""}, {"GetIndexInParent", ""},
    {"GetRelationSet", ""}, {"GetRole", ""}, {"GetRoleName", ""}, {"GetLocalizedRoleName", ""},
    {"GetState", ""}, {"GetAttributes", ""}, {"GetApplication", ""}, {"GetInterfaces", ""},
    {"GetName", ""}, {"GetDescription", ""}, {"GetParent", ""}, {"GetChildCount", ""},
    // Application
    {"GetLocale", "u"}, {"GetApplicationBusAddress", ""}, {"SetId", "ssv"}, {"GetId", ""},
    {"GetToolkitName", ""}, {"GetVersion", ""},
    // Component
    {"Contains", "iiu"}, {"GetAccessibleAtPoint", "iiu"}, {"GetExtents", "u"},
    {"GetPosition", "u"}, {"GetSize", ""}, {"GetLayer", ""}, {"GetMDIZOrder", ""},
    {"GrabFocus", ""}, {"GetAlpha", ""}, {"SetExtents", "iiiiu"}, {"SetPosition", "iiu"},
    {"SetSize", "ii"},
    // Action
    {"GetDescription", "i"}, {"GetName", "i"}, {"GetKeyBinding", "i"}, {"GetActions", ""},
    {"DoAction", "i"}, {"GetNActions", ""},
    // Text
    {"GetText", "ii"}, {"SetCaretOffset", "i"}, {"GetTextBeforeOffset", "iu"},
    {"GetTextAtOffset", "iu"}, {"GetTextAfterOffset", "iu"}, {"GetCharacterAtOffset", "i"},
    {"GetAttributeValue", "is"}, {"GetAttributes", "i"}, {"GetDefaultAttributes", ""},
    {"GetCharacterExtents", "iu"}, {"GetOffsetAtPoint", "iiu"}, {"GetNSelections", ""},
    {"GetSelection", "i"}, {"AddSelection", "ii"}, {"RemoveSelection", "i"},
    {"SetSelection", "iii"}, {"GetRangeExtents", "iiu"}, {"GetBoundedRanges", "iiiiuuu"},
    {"GetAttributeRun", "ib"}, {"GetDefaultAttributeSet", ""}, {"GetCaretOffset", ""},
    {"GetCharacterCount", ""},
    // EditableText
    {"SetTextContents", "s"}, {"InsertText", "isi"}, {"CopyText", "ii"}, {"CutText", "ii"},
    {"DeleteText", "ii"}, {"PasteText", "i"},
    // Value
    {"SetCurrentValue", "d"}, {"GetCurrentValue", ""}, {"GetMinimumValue", ""},
    {"GetMaximumValue", ""}, {"GetMinimumIncrement", ""},
    // Table
    {"GetAccessibleAt", "ii"}, {"GetIndexAt", "ii"}, {"GetRowAtIndex", "i"},
    {"GetColumnAtIndex", "i"}, {"GetRowDescription", "i"}, {"GetColumnDescription", "i"},
    {"GetRowExtentAt", "ii"}, {"GetColumnExtentAt", "ii"}, {"GetRowHeader", "i"},
    {"GetColumnHeader", "i"}, {"GetSelectedRows", ""}, {"GetSelectedColumns", ""},
    {"IsRowSelected", "i"}, {"IsColumnSelected", "i"}, {"IsSelected", "ii"},
    {"AddRowSelection", "i"}, {"AddColumnSelection", "i"}, {"RemoveRowSelection", "i"},
    {"RemoveColumnSelection", "i"}, {"GetRowColumnExtentsAtIndex", "i"}, {"GetNRows", ""},
    {"GetCaption", ""}, {"GetSummary", ""},
    // Properties, with a property name the string argument picks
    {"Get", "ss"}, {"Set", "ssv"}, {"GetAll", "s"},
    // the bus's own
    {"Introspect", ""}, {"Ping", ""}, {"GetMachineId", ""},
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
    int children = 0;  // its child count, for indices about the end
};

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
    objects.push_back({QStringLiteral("/org/a11y/atspi/accessible/root"), level[0]->childCount()});
    for (int depth = 0; depth < 40 && !level.empty(); ++depth) {
        std::vector<QAccessibleInterface *> next;
        for (QAccessibleInterface *object : level)
            for (int k = 0; k < object->childCount(); ++k)
                if (QAccessibleInterface *child = object->child(k); child != nullptr && child->isValid()) {
                    next.push_back(child);
                    objects.push_back({ACCESSIBLE_PATH + QLatin1Char('/') +
                                           QString::number(QAccessible::uniqueId(child)),
                                       child->childCount()});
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

Target PickTarget(Script &script)
{
    const uint8_t pick = script.Byte();
    const size_t known = objects.size();
    if (pick == 255)
        return {QStringLiteral("/org/a11y/atspi/null"), 0};
    if (pick == 254)
        return {ACCESSIBLE_PATH + QStringLiteral("/2147483647"), 0};  // no such object
    if (pick == 253)
        return {ACCESSIBLE_PATH, 0};
    Target target = objects[pick % known];
    if (!Alive(target)) {  // the window changed (a page, a list): look again
        GatherObjects();
        target = objects[pick % objects.size()];
    }
    return target;
}

QString PickMember(Script &script, QString *signature)
{
    const uint8_t pick = script.Byte();
    const size_t known = sizeof MEMBERS / sizeof MEMBERS[0];
    if (pick < known) {
        *signature = QString::fromLatin1(MEMBERS[pick].signature);
        return QString::fromLatin1(MEMBERS[pick].name);
    }
    *signature = QStringLiteral("i");
    return QStringLiteral("NoSuchMethod%1").arg(pick);
}

void Call(Script &script)
{
    const Target target = PickTarget(script);
    const QString interface = QString::fromLatin1(
        INTERFACES[script.Byte() % (sizeof INTERFACES / sizeof INTERFACES[0])]);
    QString signature;
    const QString member = PickMember(script, &signature);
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
