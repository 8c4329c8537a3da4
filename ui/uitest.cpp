// The ui layer's test seam; see uitest.h.
#include "ui/uitest.h"

#include "ui/chart.h"
#include "ui/seam_hooks.h"
#include "ui/table.h"
#include "ui/ui.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QMetaEnum>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QImage>
#include <QEventLoop>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// One scripted reply to a file dialog. The path is handed over even when `cancel` is set; only the
// false result tells the runtime that nothing was chosen.
struct FileAnswer {
    std::string path;
    bool cancel;
};

struct PromptAnswer {
    std::string text;
    bool cancel;
};

// All state of the seam, shared by the recorder below and the UiTest functions. The vectors are
// logs that grow until cleared; the deques are scripted answers, each used once, in the order
// given.
struct Seam {
    std::vector<UiTestPopup> popups;
    // Runs synchronously inside every recorded pop-up. Neither clear function resets it, so it
    // stays in force until UiTestWhilePopupOpen replaces it; an empty function turns it off.
    std::function<void()> whilePopupOpen;
    std::deque<FileAnswer> fileAnswers;
    std::deque<int> confirmAnswers;
    std::deque<PromptAnswer> promptAnswers;
    std::vector<UiTestPrompt> prompts;
    std::vector<UiTestFileDialog> fileDialogs;
};

Seam seam;

// Delivers one left-button event to the widget's centre, and returns after the handlers have run.
// The last-but-one argument of the event is the set of buttons still down afterwards, hence none
// for a release.
void SendMouse(QWidget *w, QEvent::Type type)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    QMouseEvent event(type, at, w->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

// Records the runtime's pop-ups while the seam is on.
struct SeamRecorder : PopupRecorder {
    void MessageShown(const std::string &title, const std::string &text) override
    {
        // Logged before the hook runs, so the hook already finds this pop-up at the end of
        // UiTestPopups.
        seam.popups.push_back({title, text});
        if (seam.whilePopupOpen)
            seam.whilePopupOpen();
    }

    bool AnswerFileDialog(const FileDialogRequest &dialog, std::string *path) override
    {
        seam.fileDialogs.push_back({dialog.directory, dialog.fileSpec, dialog.filter, dialog.title,
                                    dialog.buttonLabel, dialog.restrictDirectory,
                                    dialog.restrictExtension, dialog.allowCancel,
                                    dialog.allowMakeDirectory});
        // The hook comes before the look at the queue, so it may itself queue the answer to the
        // dialog that is open.
        if (seam.whilePopupOpen)
            seam.whilePopupOpen();
        // With no answer queued the dialog counts as cancelled, and `*path` keeps what it held.
        if (seam.fileAnswers.empty())
            return false;
        // A copy, because pop_front destroys the queued element before its path and cancel flag
        // are read.
        FileAnswer answer = seam.fileAnswers.front();
        seam.fileAnswers.pop_front();
        *path = answer.path;
        return !answer.cancel;
    }

    bool AnswerConfirm(const std::string &title, const std::string &text) override
    {
        // Questions share the log of the message boxes, so the order in which the two kinds
        // appeared is kept.
        seam.popups.push_back({title, text});
        if (seam.whilePopupOpen)
            seam.whilePopupOpen();
        // An unscripted question is answered No.
        if (seam.confirmAnswers.empty())
            return false;
        const int yes = seam.confirmAnswers.front();
        seam.confirmAnswers.pop_front();
        return yes != 0;
    }

    bool AnswerPrompt(const std::string &title, const std::string &message,
                      const std::string &proposed, std::string *answer) override
    {
        // A prompt goes into both logs: `popups` keeps its place among the other boxes, `prompts`
        // adds the text proposed in the field.
        seam.popups.push_back({title, message});
        seam.prompts.push_back({title, message, proposed});
        if (seam.whilePopupOpen)
            seam.whilePopupOpen();
        if (seam.promptAnswers.empty())
            return false;
        const PromptAnswer given = seam.promptAnswers.front();
        seam.promptAnswers.pop_front();
        *answer = given.text;
        return !given.cancel;
    }
};

SeamRecorder recorder;

}  // namespace

// Switching the seam off only removes the recorder: logs, queued answers and the hook stay in
// `seam` and are there again when it is switched on.
void UiTestEnable(int on) { InstallPopupRecorder(on != 0 ? &recorder : nullptr); }

// A reference to the live log. A further pop-up may move its elements, so copy an entry before
// doing anything that can open one.
const std::vector<UiTestPopup> &UiTestPopups() { return seam.popups; }
// Drops the message, question and prompt logs with their unused answers. File dialogs have their
// own clear function, UiTestClearFileDialogs.
void UiTestClearPopups()
{
    seam.popups.clear();
    seam.confirmAnswers.clear();
    seam.prompts.clear();
    seam.promptAnswers.clear();
}
void UiTestAnswerNextConfirm(int yes) { seam.confirmAnswers.push_back(yes); }
void UiTestAnswerNextPrompt(const std::string &text, bool cancel)
{
    seam.promptAnswers.push_back({text, cancel});
}
const std::vector<UiTestPrompt> &UiTestPrompts() { return seam.prompts; }
void UiTestWhilePopupOpen(std::function<void()> whileOpen) { seam.whilePopupOpen = std::move(whileOpen); }

void UiTestAnswerNextFileDialog(const std::string &path, bool cancel)
{
    seam.fileAnswers.push_back({path, cancel});
}

const std::vector<UiTestFileDialog> &UiTestFileDialogs() { return seam.fileDialogs; }

void UiTestClearFileDialogs()
{
    seam.fileDialogs.clear();
    seam.fileAnswers.clear();
}

int UiTestClick(int panel, int control)
{
    auto *button = qobject_cast<QAbstractButton *>(UiWidgetOf(panel, control));
    if (button == nullptr || !button->isEnabled())
        return -1;
    button->click();  // emits clicked, as a mouse press and release would
    return 0;
}

// Sends the sequence Qt gives for a real double click: press, release, double click in place of
// the second press, release. A handler of single clicks therefore sees the first click too.
int UiTestDoubleClick(int panel, int control)
{
    QWidget *w = UiWidgetOf(panel, control);
    if (w == nullptr)
        return -1;
    SendMouse(w, QEvent::MouseButtonPress);
    SendMouse(w, QEvent::MouseButtonRelease);
    SendMouse(w, QEvent::MouseButtonDblClick);
    SendMouse(w, QEvent::MouseButtonRelease);
    return 0;
}

int UiTestSingleClick(int panel, int control)
{
    QWidget *w = UiWidgetOf(panel, control);
    if (w == nullptr)
        return -1;
    SendMouse(w, QEvent::MouseButtonPress);
    SendMouse(w, QEvent::MouseButtonRelease);
    return 0;
}

// The spin box coerces the value into its range and rounds it to its decimals first: with a
// maximum of 10, entering 12 gives 10. If that equals the value already held, Qt emits no
// valueChanged.
int UiTestEnterValue(int panel, int control, double value)
{
    auto *spin = qobject_cast<QDoubleSpinBox *>(UiWidgetOf(panel, control));
    if (spin == nullptr || !spin->isEnabled())
        return -1;
    spin->setValue(value);  // emits valueChanged as a finished entry would
    return 0;
}

namespace {

// The numeric's line edit, its window active and the focus in it; nullptr
// when the control is no enabled numeric.
QWidget *FocusNumeric(int panel, int control)
{
    // The widget returned is the spin box itself, which passes key events on to its line edit. One
    // on a covered tab page or a hidden panel is refused, since it could not take the focus.
    auto *spin = qobject_cast<QDoubleSpinBox *>(UiWidgetOf(panel, control));
    if (spin == nullptr || !spin->isEnabled() || !spin->isVisible())
        return nullptr;
    // The window must be active first: in an inactive window setFocus only notes which widget gets
    // the focus later.
    QApplication::setActiveWindow(spin->window());
    spin->setFocus(Qt::MouseFocusReason);
    return spin;
}

}  // namespace

int UiTestTypeText(int panel, int control, const std::string &text)
{
    QWidget *spin = FocusNumeric(panel, control);
    if (spin == nullptr)
        return -1;
    // An empty text only puts the focus into the field. Otherwise Ctrl+A selects the old entry so
    // that the first character replaces it. No Enter follows; UiTestPressEnter or UiTestLeaveField
    // finishes the entry.
    if (!text.empty()) {
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QString::fromStdString(text));
    }
    return 0;
}

int UiTestPressEnter(int panel, int control)
{
    QWidget *spin = FocusNumeric(panel, control);
    if (spin == nullptr)
        return -1;
    QTest::keyClick(spin, Qt::Key_Return);
    return 0;
}

// Needs the control to hold the focus already, for instance after UiTestTypeText. A spin box takes
// the loss of focus as the end of the entry.
int UiTestLeaveField(int panel, int control)
{
    QWidget *w = UiWidgetOf(panel, control);
    if (w == nullptr || !w->hasFocus())
        return -1;
    w->clearFocus();
    return 0;
}

int UiTestChooseItem(int panel, int control, int index)
{
    auto *ring = qobject_cast<QComboBox *>(UiWidgetOf(panel, control));
    if (ring == nullptr || index < 0 || index >= ring->count() || !ring->isEnabled())
        return -1;
    // setCurrentIndex does not emit `activated`, which Qt keeps for the user's choices, so it is
    // emitted by hand. It comes second so that its handlers read the new item, and it comes even
    // when the item was already current.
    ring->setCurrentIndex(index);
    emit ring->activated(index);
    return 0;
}

int UiTestShowTabPage(int panel, int tabControl, int index)
{
    auto *tabs = qobject_cast<QTabWidget *>(UiWidgetOf(panel, tabControl));
    if (tabs == nullptr || index < 0 || index >= tabs->count())
        return -1;
    tabs->setCurrentIndex(index);
    return 0;
}

int UiTestTick(int panel, int control) { return UiTimerTick(panel, control) ? 1 : 0; }

std::string UiTestShownText(int panel, int control)
{
    // Written values reach the widgets at the display's pace, so without the flush an older text
    // could be read.
    UiFlushDisplay();
    QWidget *w = UiWidgetOf(panel, control);
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text().toStdString();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text().toStdString();
    // The text as shown, with any prefix and suffix, not the bare number.
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(w))
        return spin->text().toStdString();
    if (auto *ring = qobject_cast<QComboBox *>(w))
        return ring->currentText().toStdString();
    return {};
}

bool UiTestPanelVisible(int panel)
{
    QWidget *w = UiPanelWidget(panel);
    return w != nullptr && w->isVisible();
}

bool UiTestControlShown(int panel, int control)
{
    QWidget *w = UiWidgetOf(panel, control);
    // isHidden looks at the control's own state, not its ancestors', so a control on a covered tab
    // page still counts as shown. UiTestPanelVisible uses isVisible, which does need the window on
    // screen.
    return w != nullptr && !w->isHidden();
}

std::vector<std::string> UiTestRingItems(int panel, int control)
{
    std::vector<std::string> items;
    if (auto *ring = qobject_cast<QComboBox *>(UiWidgetOf(panel, control)))
        for (int i = 0; i < ring->count(); ++i)
            items.push_back(ring->itemText(i).toStdString());
    return items;
}
UiTestChartTrace UiTestChartTraceOf(int panel, int control, int trace)
{
    UiTestChartTrace shown;
    auto *chart = qobject_cast<StripChart *>(UiWidgetOf(panel, control));
    if (chart == nullptr)
        return shown;
    shown.shown = chart->traceShown(trace);
    shown.caption = chart->traceCaption(trace).toStdString();
    shown.colour = chart->traceColour(trace);
    for (const QPointF &point : chart->tracePoints(trace))
        shown.points.emplace_back(point.x(), point.y());
    for (const ChartEdgeRun &run : chart->traceEdgeRuns(trace))
        shown.edgeMarks.push_back({run.edge, run.xFrom, run.xTo});
    return shown;
}

std::vector<double> UiTestChartAxes(int panel, int control)
{
    // Four elements in every case; all are 0 when the control is no chart.
    std::vector<double> axes(4, 0.0);
    if (auto *chart = qobject_cast<StripChart *>(UiWidgetOf(panel, control)))
        chart->axes(&axes[0], &axes[1], &axes[2], &axes[3]);
    return axes;
}

std::string UiTestChartNote(int panel, int control)
{
    auto *chart = qobject_cast<StripChart *>(UiWidgetOf(panel, control));
    return chart == nullptr ? std::string() : chart->note().toStdString();
}

UiTestChartTicks UiTestChartTickLabels(int panel, int control)
{
    UiTestChartTicks ticks;
    if (auto *chart = qobject_cast<StripChart *>(UiWidgetOf(panel, control))) {
        for (const QString &label : chart->timeTicks().labels)
            ticks.time.push_back(label.toStdString());
        for (const QString &label : chart->valueTicks().labels)
            ticks.value.push_back(label.toStdString());
    }
    return ticks;
}

UiTestChartPaints UiTestChartPaintTimes(int panel, int control)
{
    UiTestChartPaints times;
    if (auto *chart = qobject_cast<StripChart *>(UiWidgetOf(panel, control))) {
        times.paints = chart->paints();
        times.totalMs = chart->paintTotalMs();
        times.longestMs = chart->paintLongestMs();
        times.longestCpuMs = chart->paintLongestCpuMs();
    }
    return times;
}

void UiTestChartResetPaintTimes(int panel, int control)
{
    if (auto *chart = qobject_cast<StripChart *>(UiWidgetOf(panel, control)))
        chart->resetLongestPaint();
}

bool UiTestChartPaintOnce(int panel, int control)
{
    auto *chart = qobject_cast<StripChart *>(UiWidgetOf(panel, control));
    if (chart == nullptr)
        return false;
    // At least one pixel each way, because an image without area is null and cannot be painted on:
    // 300 by 0 becomes 300 by 1. Rendering into it runs the paint code at once, without the
    // screen.
    QImage picture(chart->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    chart->render(&picture);
    return true;
}

std::string UiTestToolTip(int panel, int control)
{
    QWidget *w = UiWidgetOf(panel, control);
    return w == nullptr ? std::string() : w->toolTip().toStdString();
}

bool UiTestMarked(int panel, int control)
{
    QWidget *w = UiWidgetOf(panel, control);
    if (w == nullptr || w->parentWidget() == nullptr)
        return false;
    // The mark is a sibling of the control, named after it: a control named `GAIN` has the frame
    // `GAIN_MARK`. Only direct children of the parent are searched, so a like-named frame deeper
    // down is not taken for it. A hidden frame means unmarked.
    auto *frame = w->parentWidget()->findChild<QWidget *>(w->objectName() + QStringLiteral("_MARK"),
                                                           Qt::FindDirectChildrenOnly);
    return frame != nullptr && !frame->isHidden();
}

void UiTestFlush() { UiFlushDisplay(); }

bool UiTestRunUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one met during the last turn still succeeds,
    // and one already true succeeds even with a timeout of 0. A slow handler can make the wait
    // overrun the timeout.
    while (!done()) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool UiTestGrab(int panel, const std::string &path)
{
    QWidget *w = UiPanelWidget(panel);
    if (w == nullptr)
        return false;
    UiFlushDisplay();
    // Lets pending work such as layout changes caused by the flushed texts finish before the
    // picture is taken.
    QApplication::processEvents();
    return w->grab().save(QString::fromStdString(path), "PNG");
}

void UiTestRunInsideEventLoop(std::function<void()> fn)
{
    // `fn` does not run within this call but on a later turn, so an event loop has to run
    // afterwards.
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn));
}

void UiTestSendPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    // The general call can leave deleteLater requests waiting for control to return to the event
    // loop, so they are asked for by type. Coming second, it also catches objects released by the
    // handlers just run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void UiTestRunFor(int ms)
{
    QEventLoop loop;
    // The loop is the timer's receiver, so the timer cannot fire into it once it is gone. The
    // precise type matters for measured spans, as Qt's default timer may be off by 5 percent.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

std::vector<std::string> UiTestPanelTexts(int panel)
{
    std::vector<std::string> texts;
    QWidget *top = UiPanelWidget(panel);
    if (top == nullptr)
        return texts;
    auto add = [&texts](const QString &text) {
        if (!text.isEmpty())
            texts.push_back(text.toStdString());
    };
    add(top->windowTitle());
    // Takes in widgets at every depth, those on covered tab pages included. Repeated texts are not
    // removed.
    for (QWidget *w : top->findChildren<QWidget *>()) {
        add(w->toolTip());
        add(w->accessibleName());
        // A label that carries the `display` property, whatever its value, is left out: its text
        // is a shown value, not a fixed caption. Its tool tip and accessible name are still
        // collected.
        if (auto *label = qobject_cast<QLabel *>(w); label != nullptr && !w->property("display").isValid())
            add(label->text());
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            add(button->text());
        else if (auto *group = qobject_cast<QGroupBox *>(w))
            add(group->title());
        else if (auto *tabs = qobject_cast<QTabWidget *>(w))
            for (int i = 0; i < tabs->count(); ++i)
                add(tabs->tabText(i));
        else if (auto *ring = qobject_cast<QComboBox *>(w))
            for (int i = 0; i < ring->count(); ++i)
                add(ring->itemText(i));
        else if (auto *spin = qobject_cast<QDoubleSpinBox *>(w))
            add(spin->suffix());
        for (const char *name : {"clockwiseText", "counterClockwiseText"})
            if (w->property(name).isValid())
                add(w->property(name).toString());
    }
    return texts;
}

int UiTestPressKey(int panel, int control, const std::string &key)
{
    static const std::pair<const char *, Qt::Key> keys[] = {
        {"Tab", Qt::Key_Tab},     {"Enter", Qt::Key_Return}, {"Space", Qt::Key_Space},
        {"Escape", Qt::Key_Escape}, {"Up", Qt::Key_Up},      {"Down", Qt::Key_Down},
        {"Left", Qt::Key_Left},   {"Right", Qt::Key_Right}};
    // The match is exact, so "enter" is refused. An unknown key fails before the focus or active
    // window is touched.
    const auto found = std::find_if(std::begin(keys), std::end(keys),
                                    [&key](const auto &k) { return key == k.first; });
    QWidget *top = UiPanelWidget(panel);
    if (found == std::end(keys) || top == nullptr)
        return -1;
    QApplication::setActiveWindow(top->window());
    QWidget *target = nullptr;
    if (control != 0) {
        target = UiWidgetOf(panel, control);
        if (target == nullptr)
            return -1;
        target->setFocus(Qt::OtherFocusReason);
        // A widget with a focus proxy hands the focus on, so the key must go to the proxy, as a
        // real one would.
        if (target->focusProxy() != nullptr)
            target = target->focusProxy();
    } else {
        // Control 0 means whichever widget has the focus now, or the window itself when none has.
        target = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : top->window();
    }
    QTest::keyClick(target, found->second);
    UiFlushDisplay();
    return 0;
}

std::vector<std::string> UiTestTabWalk(int panel)
{
    std::vector<std::string> reached;
    QWidget *top = UiPanelWidget(panel);
    if (top == nullptr)
        return reached;
    QApplication::setActiveWindow(top->window());
    QWidget *start = QApplication::focusWidget();
    // With the focus outside this window, one Tab from the window itself finds the first stop.
    if (start == nullptr || start->window() != top->window()) {
        top->window()->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(top->window(), Qt::Key_Tab);
        start = QApplication::focusWidget();
    }
    QWidget *at = start;
    // Ends on return to `start`, which is listed once: stops A, B, C and A again give A, B, C. The
    // limit of 400 covers a walk that never returns, such as one stuck on a later widget that
    // keeps the Tab key.
    for (int step = 0; step < 400 && at != nullptr; ++step) {
        // Unnamed inner widgets are reported under their nearest named ancestor, or as an empty
        // text if there is none. Tab bars are treated apart below because Qt gives them a name of
        // its own, where this climb would stop.
        QWidget *named = at;
        while (named != nullptr && named->objectName().isEmpty())
            named = named->parentWidget();
        // The tab bar and its scroll buttons belong to their tab control.
        if (auto *tabBar = qobject_cast<QTabBar *>(at))
            named = tabBar->parentWidget();
        else if (auto *inBar = qobject_cast<QTabBar *>(at->parentWidget()))
            named = inBar->parentWidget();
        reached.push_back(named != nullptr ? named->objectName().toStdString() : "");
        QTest::keyClick(at, Qt::Key_Tab);
        UiFlushDisplay();
        at = QApplication::focusWidget();
        if (at == start)
            break;
    }
    return reached;
}

int UiTestWheel(int panel, int control, int steps)
{
    QWidget *w = UiWidgetOf(panel, control);
    if (w == nullptr)
        return -1;
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    // 120 units are one notch of a common wheel: `steps` 2 sends 240, and a negative count turns
    // it towards the user. The focus is not moved first, so this also shows how an unfocused
    // control reacts.
    QWheelEvent wheel(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    return 0;
}

std::string UiTestStatusLine(int panel)
{
    QWidget *top = UiPanelWidget(panel);
    // Searched from the window rather than the panel's widget, so a line placed outside that
    // widget is found too.
    auto *line = top == nullptr ? nullptr : top->window()->findChild<QLabel *>(QStringLiteral("statusLine"));
    return line == nullptr ? std::string() : line->text().toStdString();
}

std::string UiTestQtText(const char *context, const char *text)
{
    // Qt returns `text` itself when no translation is installed for it.
    return QCoreApplication::translate(context, text).toStdString();
}
