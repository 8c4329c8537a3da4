// Start-up of the runtime: a check that the window system can be reached,
// the application with one number format and fonts for both languages, and
// the lookup of panels and controls by handle and id that the runtime's
// other files share.
//
// The runtime is split by concern: loading.cpp (panels and resource
// files), values.cpp (control values and attributes), events.cpp (events,
// timers and the one-callback-at-a-time rule), popups.cpp (message boxes
// and file dialogs), fileio.cpp (low-level files).
#include "ui/runtime.h"

#include "ui/accessible.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ui_runtime {

Runtime runtime;

Panel *FindPanel(int handle)
{
    return handle > 0 && size_t(handle) < runtime.panelByHandle.size() ? runtime.panelByHandle[size_t(handle)]
                                                                         : nullptr;
}

void AddPanel(std::unique_ptr<Panel> panel)
{
    const size_t handle = size_t(panel->handle);
    if (handle >= runtime.panelByHandle.size())
        runtime.panelByHandle.resize(handle + 1, nullptr);
    runtime.panelByHandle[handle] = panel.get();
    runtime.panels[panel->handle] = std::move(panel);
}

void RemovePanel(int handle)
{
    if (handle > 0 && size_t(handle) < runtime.panelByHandle.size())
        runtime.panelByHandle[size_t(handle)] = nullptr;
    runtime.panels.erase(handle);
}

void AddControl(Panel *owner, std::unique_ptr<Control> control)
{
    const size_t id = size_t(control->id);
    if (id >= owner->controlById.size())
        owner->controlById.resize(id + 1, nullptr);
    owner->controlById[id] = control.get();
    owner->controls[control->id] = std::move(control);
}

void RemoveControl(Panel *owner, int id)
{
    if (id >= 0 && size_t(id) < owner->controlById.size())
        owner->controlById[size_t(id)] = nullptr;
    owner->controls.erase(id);
}

Control *FindControl(int panel, int control, int *error)
{
    Panel *p = FindPanel(panel);
    if (p == nullptr) {
        *error = UI_ERR_HANDLE;
        return nullptr;
    }
    Control *c = control >= 0 && size_t(control) < p->controlById.size() ? p->controlById[size_t(control)] : nullptr;
    // A control without its widget is one whose part is still to be built,
    // or one whose widget is gone.
    if (c == nullptr || (c->widget.isNull() && !Unbuilt(c))) {
        *error = UI_ERR_CONTROL;
        return nullptr;
    }
    return c;
}

Control *Live(int owner, int id)
{
    int error = 0;
    Control *c = FindControl(owner, id, &error);
    return c != nullptr && !Unbuilt(c) ? c : nullptr;
}

}  // namespace ui_runtime

using namespace ui_runtime;

namespace {

// How long the window system may take to let the application start: a
// display server that takes the connection and never answers must not
// hold start-up forever.  A server that answers at all does so far sooner.
enum { PLATFORM_CHECK_LIMIT_SECONDS = 5 };

// Ends start-up with the one line that says why the user interface cannot
// start, and the status of a main that returned -1.  Straight to the file
// and out with _exit: the main thread may be stuck inside the window
// system's library, and nothing of Qt's may run its clean-up from there.
[[noreturn]] void CannotStart(const std::string &reason)
{
    const std::string line = "rotordesk: cannot start the user interface: " + reason + "\n";
    for (size_t written = 0; written < line.size();) {
        const ssize_t n = write(STDERR_FILENO, line.data() + written, line.size() - written);
        if (n <= 0 && errno != EINTR)
            break;
        if (n > 0)
            written += size_t(n);
    }
    _exit(255);
}

// The check that the window system lets the application start, around the
// making of QApplication.  Qt aborts the process when its platform cannot
// start (no display server, no compositor, no such plugin) after saying why
// in one or more messages; while the check runs, the messages are held, and
// a fatal one ends start-up with the first of them as the reason instead of
// the abort.  A watch thread ends start-up when the platform has not
// started within PLATFORM_CHECK_LIMIT_SECONDS.  Once it has, the held
// messages go out as they would have.  Everything runs in this process, so
// nothing of the check can outlive the program.
struct HeldMessage {
    QtMsgType type;
    std::string category;
    QString text;
};

struct PlatformCheckRecord {
    std::mutex mutex;
    std::condition_variable started;
    bool checking = false;  // messages are held
    bool done = false;      // the platform started
    QtMessageHandler previous = nullptr;
    std::vector<HeldMessage> held;
};

PlatformCheckRecord platformCheck;

void HoldMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    std::unique_lock<std::mutex> lock(platformCheck.mutex);
    if (!platformCheck.checking) {
        lock.unlock();
        platformCheck.previous(type, context, message);
        return;
    }
    if (type == QtFatalMsg) {
        const QString &first = platformCheck.held.empty() ? message : platformCheck.held.front().text;
        std::string reason = first.toLocal8Bit().toStdString();
        reason = reason.substr(0, reason.find('\n'));
        while (!reason.empty() && std::isspace(static_cast<unsigned char>(reason.back())))
            reason.pop_back();
        CannotStart(reason.empty() ? "the window-system platform does not start" : reason);
    }
    platformCheck.held.push_back({type, context.category != nullptr ? context.category : "", message});
}

class PlatformCheck {
public:
    PlatformCheck()
    {
        {
            std::lock_guard<std::mutex> lock(platformCheck.mutex);
            platformCheck.checking = true;
            platformCheck.done = false;
        }
        platformCheck.previous = qInstallMessageHandler(HoldMessage);
        watch = std::thread([] {
            std::unique_lock<std::mutex> lock(platformCheck.mutex);
            if (!platformCheck.started.wait_for(lock, std::chrono::seconds(PLATFORM_CHECK_LIMIT_SECONDS),
                                                [] { return platformCheck.done; }))
                CannotStart("the window system did not answer within " +
                            std::to_string(int(PLATFORM_CHECK_LIMIT_SECONDS)) + " seconds");
        });
    }
    ~PlatformCheck()
    {
        std::vector<HeldMessage> held;
        {
            std::lock_guard<std::mutex> lock(platformCheck.mutex);
            platformCheck.done = true;
            platformCheck.checking = false;
            held.swap(platformCheck.held);
        }
        platformCheck.started.notify_one();
        watch.join();
        qInstallMessageHandler(platformCheck.previous);
        for (const HeldMessage &m : held) {
            const QMessageLogContext context(nullptr, 0, nullptr, m.category.c_str());
            platformCheck.previous(m.type, context, m.text);
        }
    }
    PlatformCheck(const PlatformCheck &) = delete;
    PlatformCheck &operator=(const PlatformCheck &) = delete;

private:
    std::thread watch;
};

// Makes the application, under the platform check unless the platform
// needs no window system (offscreen and minimal always start).
QApplication *MakeApplication(int &argc, char *argv[])
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal")
        return new QApplication(argc, argv);
    PlatformCheck check;
    return new QApplication(argc, argv);
}

// The screen follows the program's writes at the display's refresh rate but
// at most DISPLAY_UPDATES_PER_SECOND times a second: values streamed faster
// than the eye can follow need not repaint on every display frame, and each
// repaint of a page full of displays costs a millisecond or two.
enum { DISPLAY_UPDATES_PER_SECOND = 20 };

int FrameInterval()
{
    double rate = 60;
    if (QScreen *screen = QGuiApplication::primaryScreen(); screen != nullptr)
        rate = screen->refreshRate();
    if (!(rate >= 24 && rate <= 480))
        rate = 60;
    return std::max(1000 / DISPLAY_UPDATES_PER_SECOND, int(1000 / rate));
}

}  // namespace

int InitCVIRTE(void *, char *argv[], void *)
{
    if (runtime.application != nullptr)
        return 1;
    static char fallbackName[] = "rotordesk";
    static char *fallbackArgv[] = {fallbackName, nullptr};
    if (argv == nullptr || argv[0] == nullptr)
        argv = fallbackArgv;
    runtime.argc = 0;
    while (argv[runtime.argc] != nullptr)
        ++runtime.argc;
    runtime.application = MakeApplication(runtime.argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // One number format whatever the desktop's locale: 6553.5, not 6.553,5.
    QLocale numbers(QLocale::English, QLocale::UnitedStates);
    numbers.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(numbers);
    // Han characters in either language come from a Simplified Chinese face.
    QFont font = QApplication::font();
    font.setFamilies({font.family(), QStringLiteral("Noto Sans CJK SC"),
                      QStringLiteral("WenQuanYi Micro Hei")});
    QApplication::setFont(font);
    InstallAccessibility();
    runtime.eventFilter = CreatePanelEventFilter(runtime.application);
    runtime.flushTimer = new QTimer(runtime.application);
    runtime.flushTimer->setSingleShot(true);
    runtime.flushTimer->setInterval(FrameInterval());
    QObject::connect(runtime.flushTimer, &QTimer::timeout, FlushDisplay);
    return 1;
}
