// Start-up of the runtime: the application with one number format and
// fonts for both languages, and the lookup of panels and controls by
// handle and id that the runtime's other files share.
//
// The runtime is split by concern: loading.cpp (panels and resource
// files), values.cpp (control values and attributes), events.cpp (events,
// timers and the one-callback-at-a-time rule), popups.cpp (message boxes
// and file dialogs), fileio.cpp (low-level files).
#include "ui/runtime.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QScreen>
#include <QTimer>

#include <algorithm>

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

// The screen follows the program's writes at the display's refresh rate but
// at most DISPLAY_UPDATES_PER_SECOND times a second: values streamed faster
// than the eye can follow need not repaint on every display frame, and each
// repaint of a page full of displays costs a millisecond or two.
enum { DISPLAY_UPDATES_PER_SECOND = 25 };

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
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform.startsWith("xcb")) && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return 0;  // Qt would abort without a display to connect to
    static char fallbackName[] = "rotordesk";
    static char *fallbackArgv[] = {fallbackName, nullptr};
    if (argv == nullptr || argv[0] == nullptr)
        argv = fallbackArgv;
    runtime.argc = 0;
    while (argv[runtime.argc] != nullptr)
        ++runtime.argc;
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
    runtime.eventFilter = CreatePanelEventFilter(runtime.application);
    runtime.flushTimer = new QTimer(runtime.application);
    runtime.flushTimer->setSingleShot(true);
    runtime.flushTimer->setInterval(FrameInterval());
    QObject::connect(runtime.flushTimer, &QTimer::timeout, FlushDisplay);
    return 1;
}
