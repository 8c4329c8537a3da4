// Calls handed to the window's thread: from another thread (a worker's
// result), or once a window has been painted for the first time.  Such a
// call runs as a callback does, never while a callback or a pop-up opened
// by one is running: it waits for that to end.
#include "ui/runtime.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

using namespace ui_runtime;

namespace {

// How long a call that found a callback running waits before it tries
// again: a pop-up stays open for as long as the operator reads it.
constexpr int BUSY_RETRY_MS = 20;

// A window that shows no paint within this time (a screen that never
// exposes it) gets its call all the same.
constexpr int FIRST_PAINT_AT_THE_LATEST_MS = 3000;

void RunWhenNoCallbackRuns(void (*call)(void))
{
    if (runtime.busy > 0) {
        QTimer::singleShot(BUSY_RETRY_MS, runtime.application, [call] { RunWhenNoCallbackRuns(call); });
        return;
    }
    ++runtime.busy;
    call();
    --runtime.busy;
}

// Waits for the first paint of one window, then hands its call on to the
// event loop's next turn, after the paint has been put on the screen.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget *window, void (*call)(void)) : QObject(window), call_(call)
    {
        QTimer::singleShot(FIRST_PAINT_AT_THE_LATEST_MS, this, [this] { Fire(); });
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            Fire();
        return false;
    }

private:
    void Fire()
    {
        if (call_ == nullptr)
            return;
        void (*call)(void) = call_;
        call_ = nullptr;
        QTimer::singleShot(0, runtime.application, [call] { RunWhenNoCallbackRuns(call); });
        deleteLater();
    }

    void (*call_)(void);
};

}  // namespace

int PostToWindowThread(void (*call)(void))
{
    if (call == nullptr)
        return UI_ERR_ARGUMENT;
    // Written once by InitCVIRTE, before any thread that posts was started.
    QApplication *app = runtime.application;
    if (app == nullptr)
        return UI_ERR_NOT_STARTED;
    QMetaObject::invokeMethod(app, [call] { RunWhenNoCallbackRuns(call); }, Qt::QueuedConnection);
    return 0;
}

int CallAfterFirstPaint(int panel, void (*call)(void))
{
    if (call == nullptr)
        return UI_ERR_ARGUMENT;
    auto found = runtime.panels.find(panel);
    if (found == runtime.panels.end() || found->second->widget == nullptr ||
        found->second->top != panel)
        return UI_ERR_HANDLE;
    QWidget *window = found->second->widget;
    window->installEventFilter(new FirstPaintWatch(window, call));
    return 0;
}
