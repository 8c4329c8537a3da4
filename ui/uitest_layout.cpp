// The test seam's look at a window as laid out: what is cut or overlaps,
// where windows and controls stand, and what touches in an airframe
// diagram at a size; see uitest.h.
#include "ui/uitest.h"

#include "ui/airframe_view.h"
#include "ui/seam_hooks.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QTabBar>

#include <algorithm>
#include <cmath>

namespace {

// Widgets whose inner parts (a spin box's line edit, a combo box's view,
// a tab bar's scroll buttons) belong to them and are not looked at apart.
bool IsWhole(QWidget *w)
{
    return qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) ||
           qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w) ||
           qobject_cast<QTabBar *>(w) || qobject_cast<AirframeView *>(w) ||
           qobject_cast<Led *>(w);
}

// Starts at the parent, so a widget never counts as inside itself, and stops before `top`. The
// line edit of a spin box gives true and is left out of the layout check; the spin box itself,
// lying in plain frames, gives false and is looked at.
bool InsideWhole(QWidget *w, QWidget *top)
{
    for (QWidget *p = w->parentWidget(); p != nullptr && p != top; p = p->parentWidget())
        if (IsWhole(p))
            return true;
    return false;
}

// The name used in fault lines: the objectName, else a label's text, else the class name, so that
// a widget without an objectName can still be found.
QString NameOf(QWidget *w)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (auto *label = qobject_cast<QLabel *>(w))
        return QStringLiteral("label \"%1\"").arg(label->text());
    return QString::fromLatin1(w->metaObject()->className());
}

// The part of `w` on view, in window coordinates; `cut` tells whether a
// frame other than a scroll area's viewport cuts it.
QRect OnView(QWidget *w, QWidget *top, bool *cut)
{
    const QRect whole(w->mapTo(top, QPoint(0, 0)), w->size());
    QRect shown = whole;
    *cut = false;
    // Clips the rectangle by each ancestor in turn, up to and including `top`. A label at y 180,
    // 40 high, in a frame 200 high keeps 20 rows and counts as cut; in a viewport of that height
    // it keeps the same 20 rows but does not. Once scrolled wholly out, the rectangle is null and
    // stays so, and the outer frames find nothing more to cut.
    for (QWidget *p = w->parentWidget(); p != nullptr; p = p->parentWidget()) {
        const QRect area = p == top ? top->rect() : QRect(p->mapTo(top, QPoint(0, 0)), p->size());
        const QRect inside = shown.intersected(area);
        // A viewport is known by its parent: a scroll area whose viewport() is this very widget.
        // Other children of a scroll area clip like ordinary frames.
        const bool viewport = qobject_cast<QAbstractScrollArea *>(p->parentWidget()) != nullptr &&
                              static_cast<QAbstractScrollArea *>(p->parentWidget())->viewport() == p;
        if (inside != shown && !viewport)
            *cut = true;
        shown = inside;
        if (p == top)
            break;
    }
    return shown;
}

}  // namespace

std::vector<std::string> UiTestLayoutFaults(int panel)
{
    std::vector<std::string> faults;
    QWidget *top = UiPanelWidget(panel);
    if (top == nullptr)
        return {"no such panel"};
    UiFlushDisplay();
    // Pending layout requests are carried out before anything is measured; otherwise the sizes
    // could be those from before the last change of text or visibility.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    struct Seen {
        QWidget *widget;
        QRect shown;
    };
    std::vector<Seen> seen;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        // isVisibleTo(top) asks whether the widget would show if the window did, so the check does
        // not depend on the window itself being on the screen, while hidden pages still drop out.
        if (!IsWhole(w) || !w->isVisibleTo(top) || InsideWhole(w, top) || w->size().isEmpty())
            continue;
        if (qobject_cast<QLabel *>(w) && static_cast<QLabel *>(w)->text().isEmpty() &&
            static_cast<QLabel *>(w)->frameShape() == QFrame::NoFrame)
            continue;  // an empty status line shows nothing
        bool cut = false;
        const QRect shown = OnView(w, top, &cut);
        if (cut)
            faults.push_back((NameOf(w) + QStringLiteral(" is cut off")).toStdString());
        // (A tab bar's minimum counts the scroll buttons it shows only
        // when its tabs do not fit; its tabs are looked at as labels are.)
        const QSize need = w->minimumSizeHint();
        auto *label = qobject_cast<QLabel *>(w);
        if (label != nullptr && label->wordWrap()) {
            // The height a wrapped label needs depends on the width it was given, so it is asked
            // for that width instead of being held to its minimum size hint.
            if (label->heightForWidth(w->width()) > w->height())
                faults.push_back((NameOf(w) + QStringLiteral(" is too low for its text")).toStdString());
        } else if (qobject_cast<QTabBar *>(w) == nullptr && need.isValid() && (w->width() < need.width() || w->height() < need.height())) {
            faults.push_back(QStringLiteral("%1 is %2x%3, needs %4x%5")
                                 .arg(NameOf(w)).arg(w->width()).arg(w->height())
                                 .arg(need.width()).arg(need.height()).toStdString());
        }
        // Only the part on view is kept for the overlap check; a control scrolled wholly out of
        // sight cannot overlap another.
        if (!shown.isEmpty())
            seen.push_back({w, shown});
    }
    // Compares each pair once. Rectangles that merely adjoin do not intersect: one covering x 0 to
    // 9 and one covering 10 to 19 pass.
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 1; j < seen.size(); ++j) {
            QWidget *a = seen[i].widget, *b = seen[j].widget;
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            if (seen[i].shown.intersects(seen[j].shown))
                faults.push_back((NameOf(a) + QStringLiteral(" overlaps ") + NameOf(b)).toStdString());
        }
    return faults;
}

void UiTestResizeWindow(int panel, int width, int height)
{
    if (QWidget *w = UiPanelWidget(panel)) {
        w->resize(width, height);
        // Lays the window out at once, so that a geometry or fault check called next sees the new
        // size.
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
    }
}

void UiTestWindowGeometry(int panel, int *x, int *y, int *width, int *height)
{
    QWidget *w = UiPanelWidget(panel);
    // For a top-level window pos() includes the window manager's frame while size() leaves it out.
    // An unknown panel gives four zeros.
    const QRect r = w == nullptr ? QRect() : QRect(w->pos(), w->size());
    *x = r.x();
    *y = r.y();
    *width = r.width();
    *height = r.height();
}

void UiTestScreenArea(int *x, int *y, int *width, int *height)
{
    const QRect r = QGuiApplication::primaryScreen()->availableGeometry();
    *x = r.x();
    *y = r.y();
    *width = r.width();
    *height = r.height();
}

std::vector<std::string> UiTestDiagramFaults(int panel, int control, int width, int height)
{
    auto *view = qobject_cast<AirframeView *>(UiWidgetOf(panel, control));
    if (view == nullptr)
        return {"no diagram"};
    // The diagram is resized only to read its places and gets its old size back before they are
    // judged. Width and height are read back because the widget's limits may have changed them,
    // and the bounds below must match the size really used.
    const QSize kept = view->size();
    view->resize(width, height);  // within the diagram's minimum and maximum
    width = view->width();
    height = view->height();
    const std::vector<AirframeView::MotorPlace> motors = view->motorPlaces();
    const QRectF marker = view->frontMarker(), legend = view->legendBand();
    view->resize(kept);
    std::vector<std::string> faults;
    // Clamping the centre into the box gives the box's point nearest to it; the circle touches
    // when that point is closer than the radius. With centre (50, 50), radius 10 and a box from x
    // 55 to 80, y 40 to 60, the nearest point is (55, 50) at distance 5, so it touches. With the
    // box starting at x 60 the distance is 10 and it does not. An empty box touches nothing.
    auto touches = [](const AirframeView::MotorPlace &m, const QRectF &box) {
        if (box.isEmpty())
            return false;
        const double x = std::clamp(m.centre.x(), box.left(), box.right());
        const double y = std::clamp(m.centre.y(), box.top(), box.bottom());
        return std::hypot(m.centre.x() - x, m.centre.y() - y) < m.radius;
    };
    for (size_t i = 0; i < motors.size(); ++i) {
        const auto &a = motors[i];
        // A radius of zero or less is reported as outside as well, since the distance tests below
        // could not catch such a motor properly.
        if (a.radius <= 0 || a.centre.x() - a.radius < 0 || a.centre.y() - a.radius < 0 ||
            a.centre.x() + a.radius > width || a.centre.y() + a.radius > height)
            faults.push_back("motor " + std::to_string(a.number) + " outside the diagram");
        if (touches(a, marker))
            faults.push_back("motor " + std::to_string(a.number) + " touches the front marker");
        if (touches(a, legend))
            faults.push_back("motor " + std::to_string(a.number) + " touches the legend");
        for (size_t j = i + 1; j < motors.size(); ++j) {
            const auto &b = motors[j];
            // Circles that just meet pass: two of radius 10 overlap at 19 between centres, but not
            // at 20.
            if (std::hypot(a.centre.x() - b.centre.x(), a.centre.y() - b.centre.y()) < a.radius + b.radius)
                faults.push_back("motors " + std::to_string(a.number) + " and " +
                                 std::to_string(b.number) + " overlap");
        }
    }
    return faults;
}

void UiTestControlGeometry(int panel, int control, int *x, int *y, int *width, int *height)
{
    UiFlushDisplay();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *w = UiWidgetOf(panel, control);
    // Relative to the top-level window, not to the direct parent, so controls in different frames
    // can be compared. An unknown control gives four zeros.
    const QRect r = w == nullptr ? QRect() : QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
    *x = r.x();
    *y = r.y();
    *width = r.width();
    *height = r.height();
}

int UiTestLabelTextWidth(int panel, int control, const std::string &text)
{
    QWidget *w = UiWidgetOf(panel, control);
    if (w == nullptr)
        return -1;
    // The control's "labelWidget" property holds the objectName of its label, which is looked up
    // in the whole window. Without the property, or with no label of that name, the control's own
    // font is measured instead. The result is in pixels for the text on one line, or -1 for an
    // unknown control.
    const QString name = w->property("labelWidget").toString();
    QWidget *label = name.isEmpty() ? nullptr : w->window()->findChild<QLabel *>(name);
    return QFontMetrics((label != nullptr ? label : w)->font())
        .horizontalAdvance(QString::fromStdString(text));
}
