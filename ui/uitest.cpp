// The ui layer's test seam; see uitest.h.
#include "ui/uitest.h"

#include "ui/chart.h"
#include "ui/seam_hooks.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QEventLoop>
#include <QLabel>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <deque>

namespace {

struct FileAnswer {
    std::string path;
    bool cancel;
};

struct Seam {
    std::vector<UiTestPopup> popups;
    std::function<void()> whilePopupOpen;
    std::deque<FileAnswer> fileAnswers;
    std::deque<int> confirmAnswers;
    std::vector<UiTestFileDialog> fileDialogs;
};

Seam seam;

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
        if (seam.whilePopupOpen)
            seam.whilePopupOpen();
        if (seam.fileAnswers.empty())
            return false;
        FileAnswer answer = seam.fileAnswers.front();
        seam.fileAnswers.pop_front();
        *path = answer.path;
        return !answer.cancel;
    }

    bool AnswerConfirm(const std::string &title, const std::string &text) override
    {
        seam.popups.push_back({title, text});
        if (seam.whilePopupOpen)
            seam.whilePopupOpen();
        if (seam.confirmAnswers.empty())
            return false;
        const int yes = seam.confirmAnswers.front();
        seam.confirmAnswers.pop_front();
        return yes != 0;
    }
};

SeamRecorder recorder;

}  // namespace

void UiTestEnable(int on) { InstallPopupRecorder(on != 0 ? &recorder : nullptr); }

const std::vector<UiTestPopup> &UiTestPopups() { return seam.popups; }
void UiTestClearPopups()
{
    seam.popups.clear();
    seam.confirmAnswers.clear();
}
void UiTestAnswerNextConfirm(int yes) { seam.confirmAnswers.push_back(yes); }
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
    auto *spin = qobject_cast<QDoubleSpinBox *>(UiWidgetOf(panel, control));
    if (spin == nullptr || !spin->isEnabled() || !spin->isVisible())
        return nullptr;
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
    UiFlushDisplay();
    QWidget *w = UiWidgetOf(panel, control);
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text().toStdString();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text().toStdString();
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
    return w != nullptr && !w->isHidden();
}

std::string UiTestAccessibleName(int panel, int control)
{
    QWidget *w = UiWidgetOf(panel, control);
    return w == nullptr ? std::string() : w->accessibleName().toStdString();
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
    return shown;
}

std::vector<double> UiTestChartAxes(int panel, int control)
{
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

UiTestChartPaints UiTestChartPaintTimes(int panel, int control)
{
    UiTestChartPaints times;
    if (auto *chart = qobject_cast<StripChart *>(UiWidgetOf(panel, control))) {
        times.paints = chart->paints();
        times.totalMs = chart->paintTotalMs();
        times.longestMs = chart->paintLongestMs();
    }
    return times;
}

std::string UiTestAccessibleDescription(int panel, int control)
{
    QWidget *w = UiWidgetOf(panel, control);
    return w == nullptr ? std::string() : w->accessibleDescription().toStdString();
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
    auto *frame = w->parentWidget()->findChild<QWidget *>(w->objectName() + QStringLiteral("_MARK"),
                                                           Qt::FindDirectChildrenOnly);
    return frame != nullptr && !frame->isHidden();
}

void UiTestFlush() { UiFlushDisplay(); }

bool UiTestRunUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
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
    QApplication::processEvents();
    return w->grab().save(QString::fromStdString(path), "PNG");
}

void UiTestRunInsideEventLoop(std::function<void()> fn)
{
    QTimer::singleShot(0, QCoreApplication::instance(), std::move(fn));
}

void UiTestRunFor(int ms)
{
    QEventLoop loop;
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
    for (QWidget *w : top->findChildren<QWidget *>()) {
        add(w->toolTip());
        add(w->accessibleName());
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
