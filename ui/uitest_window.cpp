// The test seam's view of the window as laid out: which scroll areas
// scroll sideways, whether a control is on view without scrolling, and
// where a mark's frame stands against what a click on the control
// reaches, and what a page tab shows and tells; see uitest.h.
#include "ui/uitest.h"

#include "ui/seam_hooks.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The window laid out as it stands after every pending change.
void Settle()
{
    UiFlushDisplay();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
}

void PutRect(const QRect &r, int *x, int *y, int *width, int *height)
{
    *x = r.x();
    *y = r.y();
    *width = r.width();
    *height = r.height();
}

}  // namespace

std::vector<std::string> UiTestSidewaysScrolling(int panel)
{
    std::vector<std::string> scrolling;
    QWidget *top = UiPanelWidget(panel);
    if (top == nullptr)
        return {"no such panel"};
    Settle();
    for (QScrollArea *area : top->findChildren<QScrollArea *>()) {
        if (!area->isVisibleTo(top) || !area->horizontalScrollBar()->isVisibleTo(top))
            continue;
        QWidget *content = area->widget();
        scrolling.push_back((content != nullptr ? content->objectName() : area->objectName()).toStdString());
    }
    return scrolling;
}

bool UiTestInView(int panel, int control)
{
    QWidget *top = UiPanelWidget(panel) == nullptr ? nullptr : UiPanelWidget(panel)->window();
    QWidget *w = UiWidgetOf(panel, control);
    if (top == nullptr || w == nullptr)
        return false;
    Settle();
    if (!w->isVisibleTo(top) || w->size().isEmpty())
        return false;
    // Inside the window and inside the view of every scroll area around it.
    const QRect whole(w->mapTo(top, QPoint(0, 0)), w->size());
    if (!top->rect().contains(whole))
        return false;
    for (QWidget *p = w->parentWidget(); p != nullptr && p != top; p = p->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget());
        if (area != nullptr && area->viewport() == p &&
            !QRect(p->mapTo(top, QPoint(0, 0)), p->size()).contains(whole))
            return false;
    }
    return true;
}

void UiTestMarkGeometry(int panel, int control, int *x, int *y, int *width, int *height)
{
    QWidget *w = UiWidgetOf(panel, control);
    auto *frame = w == nullptr || w->parentWidget() == nullptr
                      ? nullptr
                      : w->parentWidget()->findChild<MarkFrame *>(w->objectName() + QStringLiteral("_MARK"),
                                                                   Qt::FindDirectChildrenOnly);
    Settle();
    PutRect(frame == nullptr || frame->isHidden()
                ? QRect()
                : frame->drawnRect().translated(frame->mapTo(frame->window(), QPoint(0, 0))),
            x, y, width, height);
}

namespace {

// Whether a press of the left button at `at` reaches the button (it goes
// down), undone at once by a release far away; no signal gets out.
bool PressReaches(QAbstractButton *button, QPoint at)
{
    const QSignalBlocker blocker(button);
    auto send = [button](QEvent::Type type, QPoint where) {
        QMouseEvent event(type, QPointF(where), button->mapToGlobal(QPointF(where)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(button, &event);
    };
    send(QEvent::MouseButtonPress, at);
    const bool down = button->isDown();
    send(QEvent::MouseButtonRelease, QPoint(-10000, -10000));
    button->setDown(false);
    return down;
}

}  // namespace

void UiTestClickableGeometry(int panel, int control, int *x, int *y, int *width, int *height)
{
    auto *button = qobject_cast<QAbstractButton *>(UiWidgetOf(panel, control));
    Settle();
    QRect reached;
    if (button != nullptr && button->isEnabled()) {
        // A press moves the keyboard focus; it goes back where it was.
        QPointer<QWidget> focus = QApplication::focusWidget();
        // Across the middle, then up and down through the middle of what
        // was reached across.
        const int middle = button->height() / 2;
        for (int across = 0; across < button->width(); ++across)
            if (PressReaches(button, QPoint(across, middle)))
                reached |= QRect(across, middle, 1, 1);
        const int centre = reached.isEmpty() ? button->width() / 2 : reached.center().x();
        for (int down = 0; down < button->height(); ++down)
            if (PressReaches(button, QPoint(centre, down)))
                reached |= QRect(centre, down, 1, 1);
        reached.translate(button->mapTo(button->window(), QPoint(0, 0)));
        if (focus != nullptr)
            focus->setFocus(Qt::OtherFocusReason);
        else if (QWidget *now = QApplication::focusWidget())
            now->clearFocus();
    }
    PutRect(reached, x, y, width, height);
}

UiTestTabView UiTestTabOf(int panel, int tabControl, int index)
{
    UiTestTabView view;
    auto *tabs = qobject_cast<QTabWidget *>(UiWidgetOf(panel, tabControl));
    if (tabs == nullptr || index < 0 || index >= tabs->count())
        return view;
    view.text = tabs->tabText(index).toStdString();
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(tabs->tabBar());
    if (QAccessibleInterface *tab = bar == nullptr ? nullptr : bar->child(index)) {
        view.name = tab->text(QAccessible::Name).toStdString();
        view.description = tab->text(QAccessible::Description).toStdString();
    }
    return view;
}
