// Layouts that reflow into as many columns as the width allows, and the
// loader's step that puts them in the place of the form layouts named in
// `reflowLayouts`; see reflow.h.
#include "ui/reflow.h"

#include <QAbstractScrollArea>
#include <QBoxLayout>
#include <QFormLayout>
#include <QGridLayout>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// The cache of arrangements keeps this many widths: a parent layout asks
// for a few widths in turn while it lays out.
const size_t CACHED_WIDTHS = 4;

// Shares `extra` out among the columns `chosen`, as evenly as it goes.
void ShareOut(std::vector<int> *widths, const std::vector<int> &chosen, int extra)
{
    if (chosen.empty() || extra <= 0)
        return;
    const int each = extra / int(chosen.size());
    int rest = extra % int(chosen.size());
    for (int column : chosen) {
        (*widths)[size_t(column)] += each + (rest > 0 ? 1 : 0);
        rest = std::max(0, rest - 1);
    }
}

}  // namespace

ReflowLayout::ReflowLayout(int columns, int parts, bool aligned, bool fillWidth, bool fillHeight)
    : columns_(std::max(1, columns)), parts_(std::max(1, parts)), aligned_(aligned), fillWidth_(fillWidth),
      fillHeight_(fillHeight)
{
}

ReflowLayout::~ReflowLayout()
{
    // Out of the list first: a layout among them leaves its parent layout
    // as it goes.
    std::vector<Entry> entries;
    entries.swap(entries_);
    for (Entry &entry : entries)
        delete entry.item;
}

void ReflowLayout::addCellItem(QLayoutItem *item, int cell, int part)
{
    if (item == nullptr)
        return;
    if (QLayout *layout = item->layout())
        addChildLayout(layout);
    entries_.push_back({item, cell, std::clamp(part, -1, parts_ - 1)});
    invalidate();
}

void ReflowLayout::setSpacings(int horizontal, int vertical)
{
    horizontalSpacing_ = std::max(0, horizontal);
    verticalSpacing_ = std::max(0, vertical);
    invalidate();
}

void ReflowLayout::addItem(QLayoutItem *item)
{
    addCellItem(item, entries_.empty() ? 0 : entries_.back().cell + 1, 0);
}

int ReflowLayout::count() const { return int(entries_.size()); }

QLayoutItem *ReflowLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? entries_[size_t(index)].item : nullptr;
}

QLayoutItem *ReflowLayout::takeAt(int index)
{
    if (index < 0 || index >= count())
        return nullptr;
    QLayoutItem *item = entries_[size_t(index)].item;
    entries_.erase(entries_.begin() + index);
    if (QLayout *layout = item->layout(); layout != nullptr && layout->parent() == this)
        layout->setParent(nullptr);
    invalidate();
    return item;
}

void ReflowLayout::invalidate()
{
    cache_.clear();
    QLayout::invalidate();
}

std::vector<std::vector<size_t>> ReflowLayout::shownCells() const
{
    std::vector<std::vector<size_t>> cells;
    int last = -1;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry &entry = entries_[i];
        if (entry.item->isEmpty())
            continue;
        if (cells.empty() || entry.part < 0 || entries_[cells.back().front()].part < 0 || entry.cell != last)
            cells.emplace_back();
        cells.back().push_back(i);
        last = entry.cell;
    }
    return cells;
}

bool ReflowLayout::whole(const std::vector<size_t> &cell) const
{
    return entries_[cell.front()].part < 0;
}

int ReflowLayout::cellWidth(const std::vector<size_t> &cell, bool asked) const
{
    int width = 0;
    for (size_t i : cell) {
        const QSize least = entries_[i].item->minimumSize();
        width += (asked ? entries_[i].item->sizeHint().expandedTo(least) : least).width();
    }
    return width + int(cell.size() - 1) * horizontalSpacing_;
}

ReflowLayout::Plan ReflowLayout::inColumns(const std::vector<std::vector<size_t>> &cells, int columns) const
{
    Plan plan;
    int slot = columns;
    for (const std::vector<size_t> &cell : cells) {
        if (whole(cell)) {
            plan.rowOfCell.push_back(plan.rows++);
            plan.slotOfCell.push_back(-1);
            slot = columns;
            continue;
        }
        if (slot >= columns) {
            slot = 0;
            ++plan.rows;
        }
        plan.rowOfCell.push_back(plan.rows - 1);
        plan.slotOfCell.push_back(slot++);
    }
    return plan;
}

ReflowLayout::Plan ReflowLayout::flowing(const std::vector<std::vector<size_t>> &cells, int width) const
{
    Plan plan;
    int slot = 0, used = 0;
    bool open = false;  // a row takes more cells
    for (const std::vector<size_t> &cell : cells) {
        if (whole(cell)) {
            plan.rowOfCell.push_back(plan.rows++);
            plan.slotOfCell.push_back(-1);
            open = false;
            continue;
        }
        const int least = cellWidth(cell, false);
        if (!open || slot >= columns_ || used + horizontalSpacing_ + least > width) {
            ++plan.rows;
            slot = 0;
            used = least;
            open = true;
        } else {
            used += horizontalSpacing_ + least;
        }
        plan.rowOfCell.push_back(plan.rows - 1);
        plan.slotOfCell.push_back(slot++);
    }
    return plan;
}

std::vector<ReflowLayout::Columns> ReflowLayout::measure(const std::vector<std::vector<size_t>> &cells,
                                                         const Plan &plan) const
{
    // A grid's rows share their columns; a row's cells flow on their own.
    std::vector<Columns> columns(aligned_ ? 1 : size_t(plan.rows));
    for (size_t c = 0; c < cells.size(); ++c) {
        const int slot = plan.slotOfCell[c];
        Columns &row = columns[aligned_ ? 0 : size_t(plan.rowOfCell[c])];
        for (size_t i : cells[c]) {
            QLayoutItem *item = entries_[i].item;
            const QSize least = item->minimumSize(), asked = item->sizeHint().expandedTo(least);
            if (slot < 0) {
                row.wholeLeast = std::max(row.wholeLeast, least.width());
                row.wholeAsked = std::max(row.wholeAsked, asked.width());
                continue;
            }
            const size_t column = size_t(slot * parts_ + entries_[i].part);
            if (row.least.size() <= column) {
                row.least.resize(column + 1, 0);
                row.asked.resize(column + 1, 0);
                row.used.resize(column + 1, false);
                row.expanding.resize(column + 1, false);
            }
            row.least[column] = std::max(row.least[column], least.width());
            row.asked[column] = std::max(row.asked[column], asked.width());
            row.used[column] = true;
            if (item->expandingDirections() & Qt::Horizontal)
                row.expanding[column] = true;
        }
    }
    for (Columns &row : columns) {
        int shown = 0;
        for (size_t column = 0; column < row.least.size(); ++column)
            if (row.used[column]) {
                ++shown;
                row.leastWidth += row.least[column];
                row.askedWidth += row.asked[column];
            }
        row.leastWidth += std::max(0, shown - 1) * horizontalSpacing_;
        row.askedWidth += std::max(0, shown - 1) * horizontalSpacing_;
    }
    return columns;
}

std::vector<int> ReflowLayout::spread(const Columns &c, int width) const
{
    // Each column from its least width towards the width it asks for, in
    // proportion, as far as the room goes.
    std::vector<int> widths = c.least;
    const int wanted = c.askedWidth - c.leastWidth;
    const int room = std::max(0, width - c.leastWidth);
    for (size_t column = 0; column < widths.size(); ++column)
        if (c.used[column] && wanted > 0)
            widths[column] += int(qint64(c.asked[column] - c.least[column]) * std::min(room, wanted) / wanted);
    if (!fillWidth_ || room <= wanted)
        return widths;
    // What is left over goes to the columns of items that grow as wide as
    // they can; failing those, to the last column of every cell, so that
    // it falls between the cells rather than between a label and its value.
    std::vector<int> expanding, lasts;
    for (size_t column = 0; column < widths.size(); ++column)
        if (c.used[column] && c.expanding[column])
            expanding.push_back(int(column));
    for (size_t slot = 0; slot * size_t(parts_) < widths.size(); ++slot)
        for (size_t column = std::min(widths.size(), (slot + 1) * size_t(parts_)); column-- > slot * size_t(parts_);)
            if (c.used[column]) {
                lasts.push_back(int(column));
                break;
            }
    ShareOut(&widths, expanding.empty() ? lasts : expanding, room - wanted);
    return widths;
}

int ReflowLayout::mostColumns(const std::vector<std::vector<size_t>> &cells) const
{
    int shown = 0;
    for (const std::vector<size_t> &cell : cells)
        shown += whole(cell) ? 0 : 1;
    return std::clamp(shown, 1, columns_);
}

ReflowLayout::Arrangement ReflowLayout::arrange(int width) const
{
    Arrangement a;
    a.width = width;
    a.places.assign(entries_.size(), QRect());
    a.rowOf.assign(entries_.size(), -1);
    const std::vector<std::vector<size_t>> cells = shownCells();
    // A grid: the most columns whose items fit at their least width, one
    // at last.  A row: as many cells on each line as fit.
    Plan plan;
    std::vector<Columns> columns;
    if (aligned_) {
        int count = mostColumns(cells);
        plan = inColumns(cells, count);
        columns = measure(cells, plan);
        while (count > 1 && columns.front().leastWidth > width) {
            plan = inColumns(cells, --count);
            columns = measure(cells, plan);
        }
    } else {
        plan = flowing(cells, width);
        columns = measure(cells, plan);
    }
    std::vector<std::vector<int>> widths, lefts;
    for (const Columns &c : columns) {
        widths.push_back(spread(c, width));
        lefts.emplace_back(widths.back().size(), 0);
        for (size_t column = 0, x = 0; column < widths.back().size(); ++column) {
            lefts.back()[column] = int(x);
            if (c.used[column])
                x += size_t(widths.back()[column] + horizontalSpacing_);
        }
    }

    // Every row as high as its highest item needs at the width it is given:
    // the least height that shows it whole (a spacer's wish for room inside
    // a group is no need of the group's).
    a.rowHeights.assign(size_t(plan.rows), 0);
    for (size_t c = 0; c < cells.size(); ++c) {
        const int row = plan.rowOfCell[c], slot = plan.slotOfCell[c];
        const size_t shared = aligned_ ? 0 : size_t(row);
        for (size_t i : cells[c]) {
            QLayoutItem *item = entries_[i].item;
            const size_t column = slot < 0 ? 0 : size_t(slot * parts_ + entries_[i].part);
            const int room = slot < 0 ? std::max(width, columns[shared].wholeLeast) : widths[shared][column];
            // Without fillWidth an item keeps the width it asks for; an item
            // narrower than its room stands at its left, unless the form
            // aligns it otherwise.
            int itemWidth = room;
            if (!(item->alignment() & Qt::AlignHorizontal_Mask)) {
                if (!fillWidth_ && slot >= 0)
                    itemWidth = std::min(itemWidth, item->sizeHint().expandedTo(item->minimumSize()).width());
                itemWidth = std::min(itemWidth, std::max(item->maximumSize().width(), 0));
            }
            int height = item->hasHeightForWidth() ? item->heightForWidth(itemWidth) : -1;
            height = std::max(height, item->minimumSize().height());
            a.rowHeights[size_t(row)] = std::max(a.rowHeights[size_t(row)], height);
            a.rowOf[i] = row;
            a.places[i] = QRect(slot < 0 ? 0 : lefts[shared][column], 0, itemWidth, 0);
        }
    }
    for (int row = 0; row < plan.rows; ++row)
        a.height += a.rowHeights[size_t(row)] + (row > 0 ? verticalSpacing_ : 0);
    return a;
}

const ReflowLayout::Arrangement &ReflowLayout::arranged(int width) const
{
    for (const Arrangement &a : cache_)
        if (a.width == width)
            return a;
    if (cache_.size() >= CACHED_WIDTHS)
        cache_.erase(cache_.begin());
    cache_.push_back(arrange(width));
    return cache_.back();
}

int ReflowLayout::contentWidth(bool asked) const
{
    // The least: one cell a row.  Asked for: as many side by side as the
    // form drew.
    const std::vector<std::vector<size_t>> cells = shownCells();
    const Plan plan = inColumns(cells, asked ? columns_ : 1);
    int width = 0;
    for (const Columns &c : measure(cells, plan))
        width = std::max({width, asked ? c.askedWidth : c.leastWidth, asked ? c.wholeAsked : c.wholeLeast});
    return width;
}

QSize ReflowLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    // As low as the widest arrangement: a scroll area asks the height for
    // the width it has.
    return {contentWidth(false) + m.left() + m.right(), sizeHint().height()};
}

QSize ReflowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int width = contentWidth(true) + m.left() + m.right();
    return {width, heightForWidth(width)};
}

Qt::Orientations ReflowLayout::expandingDirections() const
{
    Qt::Orientations directions;
    for (const Entry &entry : entries_)
        if (!entry.item->isEmpty())
            directions |= entry.item->expandingDirections();
    if (!fillWidth_)
        directions &= ~Qt::Horizontal;
    if (!fillHeight_)
        directions &= ~Qt::Vertical;
    return directions;
}

int ReflowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return arranged(width - m.left() - m.right()).height + m.top() + m.bottom();
}

void ReflowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    const QRect content = rect.marginsRemoved(contentsMargins());
    // A copy: placing an item may ask this layout for another width.
    const Arrangement a = arranged(content.width());
    // Height to spare goes to the rows whose items grow upwards.
    std::vector<int> heights = a.rowHeights;
    std::vector<int> growing;
    for (size_t i = 0; i < entries_.size() && fillHeight_; ++i)
        if (a.rowOf[i] >= 0 && (entries_[i].item->expandingDirections() & Qt::Vertical))
            growing.push_back(a.rowOf[i]);
    std::sort(growing.begin(), growing.end());
    growing.erase(std::unique(growing.begin(), growing.end()), growing.end());
    ShareOut(&heights, growing, content.height() - a.height);
    std::vector<int> tops(heights.size(), 0);
    for (size_t row = 0, y = 0; row < heights.size(); ++row) {
        tops[row] = int(y);
        y += size_t(heights[row] + verticalSpacing_);
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        const int row = a.rowOf[i];
        if (row < 0)
            continue;
        QRect place = a.places[i];
        place.setTop(tops[size_t(row)]);
        place.setHeight(heights[size_t(row)]);
        entries_[i].item->setGeometry(place.translated(content.topLeft()));
    }
}

namespace {

// One item of the form's layout on its way into a reflow: its cell in
// reading order and its part of the cell (-1: a row of its own).
struct Taken {
    QLayoutItem *item;
    int row, cell, part;
};

// Takes the items out of a grid or a horizontal row; spacers are deleted.
// False (nothing taken) for any other layout.
bool TakeItems(QLayout *layout, int parts, std::vector<Taken> *taken, int *columns, bool *fillWidth,
               bool *fillHeight)
{
    *fillWidth = *fillHeight = true;
    *columns = 1;
    auto *grid = qobject_cast<QGridLayout *>(layout);
    auto *box = qobject_cast<QBoxLayout *>(layout);
    if (grid == nullptr && (box == nullptr || (box->direction() != QBoxLayout::LeftToRight &&
                                               box->direction() != QBoxLayout::RightToLeft)))
        return false;
    int kept = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (QSpacerItem *spacer = item->spacerItem()) {
            // The form keeps these items to the left, or up.
            if (spacer->expandingDirections() & Qt::Horizontal)
                *fillWidth = false;
            if (spacer->expandingDirections() & Qt::Vertical)
                *fillHeight = false;
            continue;
        }
        int row = 0, column = kept, rowSpan = 1, columnSpan = 1;
        if (grid != nullptr)
            grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        ++kept;
        const bool whole = columnSpan > parts;
        taken->push_back({item, row, column / parts, whole ? -1 : column % parts});
        if (!whole)
            *columns = std::max(*columns, column / parts + 1);
    }
    // Reading order: row by row, cell by cell, part by part.
    std::stable_sort(taken->begin(), taken->end(), [](const Taken &a, const Taken &b) {
        if (a.row != b.row)
            return a.row < b.row;
        if (a.part < 0 || b.part < 0)
            return a.part < 0 && b.part >= 0;
        return a.cell != b.cell ? a.cell < b.cell : a.part < b.part;
    });
    while (layout->count() > 0) {
        QLayoutItem *item = layout->takeAt(0);
        if (item->spacerItem() != nullptr)
            delete item;
    }
    return true;
}

// Whether `layout` lies in a layout or is a widget's own: where a reflow
// can take its place.
bool Replaceable(QLayout *layout)
{
    QObject *parent = layout->parent();
    if (qobject_cast<QBoxLayout *>(parent) || qobject_cast<QGridLayout *>(parent) ||
        qobject_cast<QFormLayout *>(parent))
        return true;
    auto *widget = qobject_cast<QWidget *>(parent);
    return widget != nullptr && widget->layout() == layout;
}

// Puts `reflow` in the place of the emptied `layout` (Replaceable), which
// is deleted.
void PutInPlaceOf(QLayout *layout, ReflowLayout *reflow)
{
    QObject *parent = layout->parent();
    if (auto *box = qobject_cast<QBoxLayout *>(parent)) {
        const int index = box->indexOf(layout);
        const int stretch = box->stretch(index);
        box->takeAt(index);
        box->insertLayout(index, reflow, stretch);
    } else if (auto *grid = qobject_cast<QGridLayout *>(parent)) {
        int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
        grid->getItemPosition(grid->indexOf(layout), &row, &column, &rowSpan, &columnSpan);
        grid->takeAt(grid->indexOf(layout));
        grid->addLayout(reflow, row, column, rowSpan, columnSpan, layout->alignment());
    } else if (auto *form = qobject_cast<QFormLayout *>(parent)) {
        int row = 0;
        QFormLayout::ItemRole role = QFormLayout::FieldRole;
        form->getItemPosition(form->indexOf(layout), &row, &role);
        form->takeAt(form->indexOf(layout));
        form->setLayout(row, role, reflow);
    } else {
        auto *widget = static_cast<QWidget *>(parent);
        delete layout;  // the widget's own layout makes room for the new one
        widget->setLayout(reflow);
        return;
    }
    delete layout;
}

int Depth(const QObject *object)
{
    int depth = 0;
    for (const QObject *p = object->parent(); p != nullptr; p = p->parent())
        ++depth;
    return depth;
}

}  // namespace

void ReflowFormLayouts(QWidget *top)
{
    struct Named {
        QLayout *layout;
        int parts;
    };
    std::vector<Named> named;
    const QStringList entries =
        top->property("reflowLayouts").toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &entry : entries) {
        const QStringList fields = entry.trimmed().split(QLatin1Char(':'));
        QLayout *layout = top->findChild<QLayout *>(fields.first().trimmed());
        const int parts = fields.size() > 1 ? std::clamp(fields[1].trimmed().toInt(), 1, 16) : 1;
        if (layout != nullptr && qobject_cast<ReflowLayout *>(layout) == nullptr)
            named.push_back({layout, parts});
    }
    // The innermost first, so that every one is still in a layout of the
    // form's own kind when its turn comes.
    std::stable_sort(named.begin(), named.end(), [](const Named &a, const Named &b) {
        return Depth(a.layout) > Depth(b.layout);
    });
    for (const Named &n : named) {
        QLayout *layout = n.layout;
        if (!Replaceable(layout))
            continue;
        // The room between items as the form's layout had it.
        auto *grid = qobject_cast<QGridLayout *>(layout);
        const int horizontal = grid != nullptr ? grid->horizontalSpacing() : layout->spacing();
        const int vertical = grid != nullptr ? grid->verticalSpacing() : layout->spacing();
        const QMargins margins = layout->contentsMargins();
        std::vector<Taken> taken;
        int columns = 1;
        bool fillWidth = true, fillHeight = true;
        if (!TakeItems(layout, n.parts, &taken, &columns, &fillWidth, &fillHeight))
            continue;
        auto reflow = std::make_unique<ReflowLayout>(columns, n.parts, grid != nullptr, fillWidth, fillHeight);
        reflow->setObjectName(layout->objectName());
        reflow->setContentsMargins(margins);
        reflow->setSpacings(horizontal, vertical);
        // Cells numbered in reading order; a row of its own is a cell too.
        std::map<std::pair<int, int>, int> cells;
        int next = 0;
        for (const Taken &t : taken) {
            const std::pair<int, int> key(t.row, t.part < 0 ? -1 - next : t.cell);
            const auto found = cells.find(key);
            const int cell = found != cells.end() ? found->second : (cells[key] = next++);
            reflow->addCellItem(t.item, cell, t.part);
        }
        PutInPlaceOf(layout, reflow.release());
    }
}

namespace {

class HeightFreeHolder : public QWidget {
public:
    bool hasHeightForWidth() const override { return false; }
    // Content with no scroll area of its own (an airframe window) needs
    // the height its layout asks at the width it has: below it, a wrapped
    // text would be squeezed onto what lies above it, so the area around
    // scrolls instead.  Content with scroll areas (the main window's
    // pages, a table) gives way inside them, and the height its layout
    // would like is no minimum.
    QSize minimumSizeHint() const override
    {
        QSize size = QWidget::minimumSizeHint();
        if (layout() != nullptr && layout()->hasHeightForWidth() && width() > 0 &&
            findChild<QAbstractScrollArea *>() == nullptr)
            size.setHeight(std::max(size.height(), layout()->totalHeightForWidth(width())));
        return size;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        if (event->size().width() != event->oldSize().width())
            updateGeometry();  // the height it needs follows the width
        QWidget::resizeEvent(event);
    }
};

}  // namespace

QLayout *WithoutHeightForWidth(QLayout *layout)
{
    auto *holder = new HeightFreeHolder;
    holder->setObjectName(layout->objectName() + QLatin1String("_holder"));
    const QMargins margins = layout->contentsMargins();
    holder->setLayout(layout);
    layout->setContentsMargins(margins);
    auto *around = new QVBoxLayout;
    around->setContentsMargins(0, 0, 0, 0);
    around->addWidget(holder);
    return around;
}
