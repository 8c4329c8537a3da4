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
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace ui_runtime {

Runtime runtime;

Panel *FindPanel(int handle)
{
    auto it = runtime.panels.find(handle);
    return it == runtime.panels.end() ? nullptr : it->second.get();
}

Control *FindControl(int panel, int control, int *error)
{
    Panel *p = FindPanel(panel);
    if (p == nullptr) {
        *error = UI_ERR_HANDLE;
        return nullptr;
    }
    auto it = p->controls.find(control);
    if (it == p->controls.end() || it->second->widget.isNull()) {
        *error = UI_ERR_CONTROL;
        return nullptr;
    }
    return it->second.get();
}

// The control (owner, id) if it still exists: a callback may discard the
// panel whose control raised it, and the next event of the same action
// must then find nothing rather than a freed record.
Control *Live(int owner, int id)
{
    int error = 0;
    return FindControl(owner, id, &error);
}

}  // namespace ui_runtime

using namespace ui_runtime;

namespace {

// Where the platform probe's messages go, in the probing child.
int probeOutput = -1;

void ProbeMessage(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const QByteArray line = message.toLocal8Bit() + '\n';
    if (probeOutput >= 0 && write(probeOutput, line.constData(), size_t(line.size())) < 0)
        probeOutput = -1;
    if (type == QtFatalMsg)
        _exit(1);  // instead of Qt's abort
}

// Whether Qt's window-system platform starts.  Qt aborts the process when it
// cannot (no display server, no compositor, no such plugin), so a child
// process tries first and reports its first message as the reason.
bool PlatformStarts(int argc, char *argv[], std::string *reason)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal")
        return true;  // these need no window system and always start
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        *reason = "no pipe for the platform check";
        return false;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        *reason = "no process for the platform check";
        return false;
    }
    if (child == 0) {
        close(pipeEnds[0]);
        probeOutput = pipeEnds[1];
        qInstallMessageHandler(ProbeMessage);
        unsetenv("SESSION_MANAGER");  // the probe is no session client
        int probeArgc = argc;
        QGuiApplication probe(probeArgc, argv);
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string output;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            output.append(buffer, size_t(n));
        else if (errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    pid_t waited = 0;
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (waited == child && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return true;
    const size_t lineEnd = output.find('\n');
    *reason = output.substr(0, lineEnd);
    while (!reason->empty() && std::isspace(static_cast<unsigned char>(reason->back())))
        reason->pop_back();
    if (reason->empty())
        *reason = "the window-system platform does not start";
    return false;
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
    if (std::string reason; !PlatformStarts(runtime.argc, argv, &reason)) {
        std::fprintf(stderr, "rotordesk: cannot start the user interface: %s\n", reason.c_str());
        return 0;
    }
    runtime.application = new QApplication(runtime.argc, argv);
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
