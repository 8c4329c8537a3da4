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
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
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

// How long the window system may take to accept the probe: a display
// server that takes the connection and never answers must not hold
// start-up forever.  A server that answers at all does so far sooner.
enum { PLATFORM_CHECK_LIMIT_SECONDS = 5 };

// Whether Qt's window-system platform starts.  Qt aborts the process when it
// cannot (no display server, no compositor, no such plugin), so a child
// process tries first and reports its first message as the reason.  The
// child dies with the program (it is killed when its parent goes, however
// the parent ends) and is killed when it has not finished within
// PLATFORM_CHECK_LIMIT_SECONDS.
bool PlatformStarts(int argc, char *argv[], std::string *reason)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform == "offscreen" || platform == "minimal")
        return true;  // these need no window system and always start
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        *reason = "no pipe for the platform check";
        return false;
    }
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child < 0) {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        *reason = "no process for the platform check";
        return false;
    }
    if (child == 0) {
        // Killed when the parent ends; a parent already gone before this
        // took effect is seen as a new parent.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(1);
        close(pipeEnds[0]);
        probeOutput = pipeEnds[1];
        qInstallMessageHandler(ProbeMessage);
        unsetenv("SESSION_MANAGER");  // the probe is no session client
        int probeArgc = argc;
        QGuiApplication probe(probeArgc, argv);
        _exit(0);
    }
    close(pipeEnds[1]);
    fcntl(pipeEnds[0], F_SETFL, fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);

    // Collect the child's messages until it ends or the time is up, looking
    // in on it every few milliseconds: its end, not the pipe's, decides.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(PLATFORM_CHECK_LIMIT_SECONDS);
    std::string output;
    bool pipeOpen = true, ended = false;
    int status = 0;
    auto readOutput = [&] {
        char buffer[512];
        for (ssize_t n; pipeOpen;) {
            n = read(pipeEnds[0], buffer, sizeof buffer);
            if (n > 0)
                output.append(buffer, size_t(n));
            else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                pipeOpen = false;
            else if (errno == EAGAIN)
                break;
        }
    };
    while (!ended && Clock::now() < deadline) {
        pollfd ready = {pipeEnds[0], POLLIN, 0};
        poll(&ready, pipeOpen ? 1 : 0, 20);
        readOutput();
        ended = waitpid(child, &status, WNOHANG) == child;
    }
    if (!ended) {
        kill(child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    readOutput();
    close(pipeEnds[0]);
    if (!ended) {
        *reason = "the window system did not answer within " +
                  std::to_string(int(PLATFORM_CHECK_LIMIT_SECONDS)) + " seconds";
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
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
