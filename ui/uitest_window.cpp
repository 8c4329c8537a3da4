// The test seam's view of the window as laid out: which scroll areas
// scroll sideways and whether a control is on view without scrolling; see
// uitest.h.
#include "ui/uitest.h"

#include "ui/seam_hooks.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The window laid out as it stands after every pending change.
void Settle()
{
    UiFlushDisplay();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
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
