// The windows' layout and keyboard: scroll areas around the pages, a place
// and size inside the screen that a window of the same panel resource
// takes over from the one before it (a language switch loads new windows),
// one Tab stop per group of selection buttons, the range of a numeric in
// its tool tip, the note in the window's status line when a typed value
// lies outside it, and the marks of the page tabs.
#include "ui/runtime.h"

#include "ui/reflow.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace ui_runtime {

namespace {

// Room the window manager's frame takes around a window, which is not
// known before the window is first shown.
const QSize FRAME_ALLOWANCE(16, 48);

// A scroll area holding `layout` and its widgets (taken from where they
// were) in a widget of its own named `name`_content.  The widget goes into
// the area while still empty, so that its content is measured once, when
// it is first laid out, rather than here as well, before the panel's texts
// and values are even in it.
QScrollArea *NewScrollArea(QLayout *layout, const QString &name)
{
    auto *content = new QWidget;
    content->setObjectName(name + QLatin1String("_content"));
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // No Tab stop of its own; it still brings a control that Tab reaches
    // into view.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(content);
    content->setAutoFillBackground(false);  // setWidget turned it on; the page paints as before
    scroll->viewport()->setAutoFillBackground(false);
    if (layout != nullptr)
        content->setLayout(layout);
    return scroll;
}

// Puts the content of a tab page into a scroll area that fills the page;
// with `later`, a page whose content comes later gets its empty area.
void ScrollPage(QWidget *page, bool later)
{
    QLayout *layout = page->layout();
    if (layout == nullptr && !later)
        return;
    QScrollArea *scroll = NewScrollArea(layout, page->objectName());
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(scroll);
}

// Puts the layout `name` of the window into a scroll area in its place,
// scrolling up and down only: it keeps the width its content needs.
void ScrollLayout(QWidget *top, const QString &name)
{
    QLayout *layout = top->findChild<QLayout *>(name);
    auto *box = layout == nullptr ? nullptr : qobject_cast<QBoxLayout *>(layout->parent());
    if (box == nullptr)
        return;
    const int index = box->indexOf(layout);
    const int stretch = box->stretch(index);
    box->takeAt(index);
    layout->setParent(nullptr);
    QScrollArea *scroll = NewScrollArea(layout, name);
    QWidget *content = scroll->widget();
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    content->ensurePolished();
    scroll->setMinimumWidth(content->minimumSizeHint().width() +
                            scroll->verticalScrollBar()->sizeHint().width());
    scroll->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    box->insertWidget(index, scroll, stretch);
}

// The selection buttons of the group that `button` belongs to: the
// selection controls beside it in the same parent, in form order.
std::vector<Control *> GroupOf(Control *button)
{
    std::vector<Control *> group;
    QWidget *parent = button->widget->parentWidget();
    Panel *owner = FindPanel(button->owner);
    if (parent == nullptr || owner == nullptr)
        return group;
    for (auto &[id, c] : owner->controls)
        if (c->kind == KIND_SELECTION && c->widget != nullptr && c->widget->parentWidget() == parent)
            group.push_back(c.get());
    const QObjectList &order = parent->children();
    std::sort(group.begin(), group.end(), [&order](Control *a, Control *b) {
        return order.indexOf(a->widget.data()) < order.indexOf(b->widget.data());
    });
    return group;
}

QString Property(QWidget *w, const char *name)
{
    const QVariant own = w->property(name);
    if (own.isValid())
        return own.toString();
    return w->window()->property(name).toString();
}

}  // namespace

void PrepareWindow(QWidget *top, const std::vector<QString> &laterPages)
{
    ReflowFormLayouts(top);
    for (QTabWidget *tabs : top->findChildren<QTabWidget *>())
        for (int index = 0; index < tabs->count(); ++index) {
            QWidget *page = tabs->widget(index);
            ScrollPage(page, std::find(laterPages.begin(), laterPages.end(), page->objectName()) !=
                                 laterPages.end());
        }
    const QStringList scrolled =
        top->property("scrolledLayouts").toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &name : scrolled)
        ScrollLayout(top, name.trimmed());
    // A window that the screen cannot hold at its minimum scrolls as a whole.
    if (top->property("scrolled").toBool() && top->layout() != nullptr) {
        QLayout *layout = top->layout();
        const QMargins margins = layout->contentsMargins();
        QScrollArea *scroll = NewScrollArea(WithoutHeightForWidth(layout), top->objectName());
        layout->setContentsMargins(margins);
        auto *windowLayout = new QVBoxLayout(top);
        windowLayout->setContentsMargins(0, 0, 0, 0);
        windowLayout->addWidget(scroll);
    }
}

void TakeTabOrderPlace(QWidget *content, const QWidgetList &built)
{
    // New widgets join the window's order of Tab stops at its end; those of
    // a page belong where the page's content lies, after the nearest widget
    // before it that takes the focus (the tab bar, at least, does).
    QWidget *before = content->previousInFocusChain();
    while (before != content->window() && (before->focusPolicy() == Qt::NoFocus || built.contains(before)))
        before = before->previousInFocusChain();
    if (before == content->window())
        return;
    for (QWidget *w : built)
        if (w->focusPolicy() != Qt::NoFocus) {
            QWidget::setTabOrder(before, w);
            before = w;
        }
}

void PlaceOnScreen(Panel *panel)
{
    QWidget *w = panel->widget;
    QScreen *screen = w->screen() != nullptr ? w->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    const QSize room = (available.size() - FRAME_ALLOWANCE).expandedTo(QSize(160, 120));
    w->setMinimumSize(w->minimumSize().boundedTo(room));
    const auto remembered = runtime.places.find(panel->resource);
    QRect place(QPoint(), w->size());
    if (remembered != runtime.places.end())
        place = remembered->second;
    place.setSize(place.size().boundedTo(room).expandedTo(w->minimumSize()));
    if (remembered == runtime.places.end() || !available.contains(place))
        place.moveCenter(available.center());
    place.moveTopLeft(QPoint(std::max(place.left(), available.left()),
                             std::max(place.top(), available.top())));
    w->resize(place.size());
    w->move(place.topLeft());
}

void RememberPlace(Panel *panel)
{
    if (panel->widget != nullptr && panel->widget->isVisible() && panel->resource > 0)
        runtime.places[panel->resource] = QRect(panel->widget->pos(), panel->widget->size());
}

void UpdateGroupTabStop(Control *button)
{
    const std::vector<Control *> group = GroupOf(button);
    if (group.empty())
        return;
    // The lit button is the group's stop (the first one while none is lit).
    Control *stop = group.front();
    for (Control *c : group)
        if (static_cast<QAbstractButton *>(c->widget.data())->isChecked()) {
            stop = c;
            break;
        }
    for (Control *c : group)
        c->widget->setFocusPolicy(c == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

bool MoveInGroup(Control *button, int step)
{
    const std::vector<Control *> group = GroupOf(button);
    const auto at = std::find(group.begin(), group.end(), button);
    if (at == group.end() || group.size() < 2)
        return false;
    const int count = int(group.size());
    int index = int(at - group.begin());
    // Dimmed buttons are passed over.
    for (int tries = 0; tries < count; ++tries) {
        index = (index + step + count) % count;
        Control *next = group[size_t(index)];
        if (next->widget->isEnabled()) {
            const int owner = next->owner, id = next->id;
            next->widget->setFocus(Qt::TabFocusReason);
            // Choosing with the arrows is a press of the button, as the
            // mouse gives; its callback keeps the group to one lit button.
            static_cast<QAbstractButton *>(next->widget.data())->click();
            if (Control *live = Live(owner, id))
                UpdateGroupTabStop(live);
            return true;
        }
    }
    return false;
}

void DescribeRange(Control *c)
{
    auto *numeric = qobject_cast<NumericBox *>(c->widget.data());
    if (numeric == nullptr)
        return;
    if (!numeric->property("baseToolTip").isValid())
        numeric->setProperty("baseToolTip", numeric->toolTip());
    const QString base = numeric->property("baseToolTip").toString();
    const QString range = Property(numeric, "rangeNote");
    if (base.isEmpty() || range.isEmpty())
        return;  // a numeric that sets nothing (the countdown) has no range to tell
    const QString described =
        base + QLatin1Char('\n') + range.arg(numeric->shortText(c->minimum), numeric->shortText(c->maximum));
    // A mark (the controller's value) stands in the tool tip while it is
    // there; the field's own text comes back with the range in force.
    if (c->markText.isEmpty())
        numeric->setToolTip(described);
    else
        c->ownToolTip = described;
}

void ShowRangeNote(Control *c, double typed)
{
    auto *numeric = qobject_cast<NumericBox *>(c->widget.data());
    if (numeric == nullptr)
        return;
    auto *line = numeric->window()->findChild<QLabel *>(QStringLiteral("statusLine"));
    if (line == nullptr)
        return;
    const bool below = typed < c->minimum;
    const QString note = Property(numeric, below ? "belowMinimumNote" : "aboveMaximumNote");
    line->setText(note.arg(numeric->shortText(typed),
                           numeric->shortText(below ? c->minimum : c->maximum)));
}

void ClearNote(QWidget *w)
{
    if (auto *line = w->window()->findChild<QLabel *>(QStringLiteral("statusLine")))
        line->clear();
}

}  // namespace ui_runtime

namespace {

// The tab control that holds `page` as one of its pages, or nullptr.
QTabWidget *TabsOf(QWidget *page)
{
    for (QWidget *w = page == nullptr ? nullptr : page->parentWidget(); w != nullptr; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w))
            return tabs->indexOf(page) >= 0 ? tabs : nullptr;
    return nullptr;
}

}  // namespace

int SetTabPageMark(int page, const char *mark, const char *description)
{
    using namespace ui_runtime;
    if (runtime.application == nullptr)
        return UI_ERR_NOT_STARTED;
    if (mark == nullptr || description == nullptr)
        return UI_ERR_ARGUMENT;
    Panel *p = FindPanel(page);
    QTabWidget *tabs = p == nullptr || p->top == p->handle ? nullptr : TabsOf(p->widget);
    if (tabs == nullptr)
        return UI_ERR_HANDLE;
    const QString newMark = QString::fromUtf8(mark), newDescription = QString::fromUtf8(description);
    if (newMark == p->tabMark && newDescription == p->tabDescription)
        return 0;
    const int index = tabs->indexOf(p->widget);
    if (p->tabMark.isEmpty() && p->tabDescription.isEmpty()) {
        p->ownTabText = tabs->tabText(index);
        p->ownTabToolTip = tabs->tabToolTip(index);
    }
    p->tabMark = newMark;
    p->tabDescription = newDescription;
    tabs->setTabText(index, p->ownTabText + newMark);
    tabs->setTabToolTip(index, newDescription.isEmpty() ? p->ownTabToolTip : newDescription);
    // A screen reader that shows the tab hears of its new name and description.
    for (QAccessible::Event change : {QAccessible::NameChanged, QAccessible::DescriptionChanged}) {
        QAccessibleEvent event(tabs->tabBar(), change);
        event.setChild(index);
        QAccessible::updateAccessibility(&event);
    }
    return 0;
}
