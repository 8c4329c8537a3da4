// Layouts that reflow: a form's grid (or row) whose cells go into as many
// columns as the width allows, up to the number the form drew, so that a
// narrow window scrolls up and down but never sideways.  Private to ui/.
#pragma once

#include <QLayout>

#include <vector>

class QWidget;

// The cells of a grid in reading order (row by row, left to right), laid
// out row by row in as many columns as fit the width, from the number the
// form drew down to one.  A cell holds `parts` items side by side (a label
// and its value: 2); the parts of one column line up from row to row, each
// as wide as the widest item in it.  An item that the form spans across
// more than one cell takes a row of its own, the whole width.  The cells of
// a row (not `aligned`) flow instead, as words do: each line takes as many
// as fit it, up to `columns`, and lines up with no other.
//
// Columns get the width their items need at the least, and more up to the
// width they ask for as far as there is room.  With `fillWidth`, room left
// over goes to the columns of items that grow as wide as they can (a
// chart), or else to the last part of every cell, so that it falls between
// the cells rather than between a label and its value; without, it stays
// at the right.  An item that cannot take its column's width stands at its
// left.  Rows are as high as their highest item needs at its width (items
// whose height follows their width, such as wrapped text or another
// reflow, are asked); with `fillHeight`, height left over goes to the rows
// of items that grow upwards, without, it stays below.  Hidden items take
// no room, and a cell whose items are all hidden takes no place.  The
// layout's minimum width is that of one column, so that a scroll area
// around it scrolls sideways only where one column is too wide for it.
class ReflowLayout : public QLayout {
    Q_OBJECT
public:
    // At most `columns` cells side by side, each of `parts` items; a grid
    // (`aligned`) or a row (see above).
    ReflowLayout(int columns, int parts, bool aligned, bool fillWidth, bool fillHeight);
    ~ReflowLayout() override;

    // Adds `item` as part `part` (0 to parts - 1) of cell `cell`, or with
    // part -1 as a row of its own.  Cells are numbered in reading order;
    // items come in that order.
    void addCellItem(QLayoutItem *item, int cell, int part);
    // The room between columns and between rows.
    void setSpacings(int horizontal, int vertical);

    void addItem(QLayoutItem *item) override;  // a cell of its own
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    void invalidate() override;

private:
    struct Entry {
        QLayoutItem *item;
        int cell;  // index of its cell, in reading order
        int part;  // its place in the cell; -1: a row of its own
    };
    // Where the shown cells go: the row of each and its place in the row
    // (-1 for a row of its own).
    struct Plan {
        std::vector<int> rowOfCell, slotOfCell;
        int rows = 0;
    };
    // Columns side by side (every part of every cell is one): the least and
    // the asked-for width of each, whether an item shows in it and whether
    // one grows as wide as it can.
    struct Columns {
        std::vector<int> least, asked;
        std::vector<bool> used, expanding;
        int leastWidth = 0, askedWidth = 0;  // the used ones and the room between
        int wholeLeast = 0, wholeAsked = 0;  // the widest row of its own
    };
    // Where every entry goes at one content width, relative to the
    // content's top left corner, and how high it all is.
    struct Arrangement {
        int width = -1;
        std::vector<QRect> places;  // by entry; null for a hidden item
        std::vector<int> rowOf;     // by entry; -1 for a hidden item
        std::vector<int> rowHeights;
        int height = 0;             // the rows with the room between them
    };
    // The shown entries by cell, in reading order.
    std::vector<std::vector<size_t>> shownCells() const;
    bool whole(const std::vector<size_t> &cell) const;   // a row of its own
    int cellWidth(const std::vector<size_t> &cell, bool asked) const;
    int mostColumns(const std::vector<std::vector<size_t>> &cells) const;
    Plan inColumns(const std::vector<std::vector<size_t>> &cells, int columns) const;
    Plan flowing(const std::vector<std::vector<size_t>> &cells, int width) const;
    // One Columns shared by every row of a grid, one a row for a row.
    std::vector<Columns> measure(const std::vector<std::vector<size_t>> &cells, const Plan &plan) const;
    std::vector<int> spread(const Columns &columns, int width) const;
    int contentWidth(bool asked) const;
    Arrangement arrange(int width) const;
    const Arrangement &arranged(int width) const;  // through the cache

    std::vector<Entry> entries_;
    int columns_, parts_;
    bool aligned_, fillWidth_, fillHeight_;
    int horizontalSpacing_ = 6, verticalSpacing_ = 6;
    mutable std::vector<Arrangement> cache_;  // the last few widths asked
};

// Puts a ReflowLayout in the place of every layout that the form `top`
// names in its dynamic property `reflowLayouts` (comma-separated layout
// names, each optionally followed by ":parts", the items per cell: e.g.
// "monitorLayout, readoutsLayout:2"), taking the layout's items with it.
// A grid gives its cells in reading order and as many columns as it has
// cells side by side; a horizontal row gives its items in order, all side
// by side.  Spacers are dropped: a spacer that pushes the items to the
// left keeps them there (no fillWidth), one that pushes them up keeps them
// up (no fillHeight).  A name that is no grid or row of the form, or that
// lies in no layout or widget, is left as it is.
void ReflowFormLayouts(QWidget *top);

// A layout holding `layout` in a widget that has no height for its width
// to offer: put around a whole window's layout in a scroll area, it lets
// the area scroll only where the window is smaller than its layout's
// minimum, not wherever the wrapped texts and reflowed pages in it would
// like more height than they have (they get their height inside the
// layout all the same).
QLayout *WithoutHeightForWidth(QLayout *layout);
