// Controls whose items the program sets: the table control (its model, the
// mark of a cell, the operator's choice of rows) and the items of a ring.
#include "ui/table.h"

#include "ui/runtime.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

using namespace ui_runtime;

namespace {

// Rows whose texts decide a column's width; more would cost time and not
// change what the eye expects of the first screenfuls.
enum { ROWS_MEASURED = 200 };

// Draws a marked cell with a dashed frame inside its edge, as a marked
// control wears one.
class MarkedCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Runs for every cell in view at each repaint, so an unmarked cell leaves after one role
    // lookup. The standard drawing comes first, because the selection background would otherwise
    // cover the frame.
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        if (!index.data(TextTableModel::MARK_ROLE).toBool())
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        const bool chosen = option.state & QStyle::State_Selected;
        // A chosen row is already filled with the Highlight colour, so its frame takes the text
        // colour of the selection to stay visible.
        QPen pen(option.palette.color(chosen ? QPalette::HighlightedText : QPalette::Highlight), 2,
                 Qt::DashLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        // The two-pixel pen straddles the path, so the path sits one pixel inside. For a cell 100
        // wide it runs from 1 to 99 and the stroke covers 0 to 100, without touching the
        // neighbours.
        painter->drawRect(option.rect.adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

}  // namespace

// ---- the model -----------------------------------------------------------

int TextTableModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells have no children: the model is flat, and views would
    // otherwise look for a subtree.
    return parent.isValid() ? 0 : rows_;
}

int TextTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(titles_.size());
}

QVariant TextTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_ || index.column() >= titles_.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return cell(index.row(), index.column());
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole: {
        const QString text = mark(index.row(), index.column());
        // An unmarked cell answers with an invalid variant, which means no value for the role,
        // rather than with an empty text.
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case MARK_ROLE:
        return !marks_.isEmpty() && marks_.contains(Key(index.row(), index.column()));
    default:
        return {};
    }
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Rows have no titles: a screen reader reads a row by its cells.
    if (orientation != Qt::Horizontal || section < 0 || section >= titles_.size() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
        return {};
    return titles_[section];
}

Qt::ItemFlags TextTableModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TextTableModel::setColumns(const QStringList &titles)
{
    // Cells and marks are addressed through the number of columns, so neither keeps its meaning
    // under new titles. The reset brackets the whole change, so that no view reads the model half
    // changed.
    beginResetModel();
    titles_ = titles;
    rows_ = 0;
    cells_.clear();
    marks_.clear();
    endResetModel();
}

void TextTableModel::setRows(int rows, QVector<QString> &&cells)
{
    beginResetModel();
    rows_ = rows;
    cells_ = std::move(cells);
    // Makes the store exactly rows times columns: with three columns, two rows and five texts, the
    // sixth cell becomes empty, and surplus texts are cut off.
    cells_.resize(qsizetype(rows) * titles_.size());
    marks_.clear();
    endResetModel();
}

bool TextTableModel::setMark(int row, int column, const QString &text)
{
    if (row < 0 || row >= rows_ || column < 0 || column >= titles_.size())
        return false;
    const quint64 key = Key(row, column);
    // A missing key yields a null string, which compares equal to "". Clearing an unmarked cell or
    // repeating a mark therefore succeeds without a signal or a repaint.
    if (marks_.value(key) == text)
        return true;
    if (text.isEmpty())
        marks_.remove(key);
    else
        marks_.insert(key, text);
    const QModelIndex at = index(row, column);
    // Names only the roles a mark affects, since the cell's own text is unchanged.
    emit dataChanged(at, at, {Qt::ToolTipRole, Qt::AccessibleDescriptionRole, MARK_ROLE});
    return true;
}

QString TextTableModel::cell(int row, int column) const
{
    // Row-major position: with three columns, row 2, column 1 is at 2 * 3 + 1 = 7. The column
    // needs its own check, because column 3 of row 0 would otherwise read the first cell of row 1;
    // comparing with the size of the store bounds the row.
    const qsizetype at = qsizetype(row) * titles_.size() + column;
    return row >= 0 && column >= 0 && column < titles_.size() && at < cells_.size() ? cells_[at]
                                                                                   : QString();
}

QString TextTableModel::mark(int row, int column) const
{
    // The caller passes a cell in range, as data() does after its check: with three columns, row
    // 0, column 3 has the same key as row 1, column 0.
    return marks_.isEmpty() ? QString() : marks_.value(Key(row, column));
}

// ---- the view ------------------------------------------------------------

TextTable::TextTable(QWidget *parent) : QTableView(parent), model_(new TextTableModel(this))
{
    setModel(model_);
    // The view does not take ownership of a delegate, so the table is also made its parent.
    setItemDelegate(new MarkedCellDelegate(this));
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tab goes on to the next control; the arrow keys move between rows.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    // Rows of one height: the header then knows where any row lies
    // without measuring the rows before it.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    verticalHeader()->setResizeContentsPrecision(ROWS_MEASURED);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setHighlightSections(false);
    // Must follow setModel(), which creates the selection model connected here. The signal comes
    // for changes by operator and program alike; programChoosing_ tells them apart.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!programChoosing_)
            emit chosenByOperator();
    });
}

void TextTable::setColumns(const QStringList &titles)
{
    // The same titles again change nothing: rows, marks, choice and widths all stay. A caller that
    // wants the table empty sets zero rows.
    if (titles == model_->columns())
        return;
    programChoosing_ = true;
    model_->setColumns(titles);
    programChoosing_ = false;
    // The rows are gone by now, so the columns shrink or grow to their titles alone.
    fitColumns(true);
}

void TextTable::setRows(int rows, QVector<QString> &&cells)
{
    programChoosing_ = true;
    model_->setRows(rows, std::move(cells));
    programChoosing_ = false;
    fitColumns(false);
}

void TextTable::fitColumns(bool shrink)
{
    // The last column takes the room left; the others fit their title and
    // the texts of the first rows, and never narrow while the titles stay
    // (a column the pilot widened keeps its width).  The texts are
    // measured with the font's metrics alone: a style's full measure of
    // each cell costs fifty times more and gives the same width.
    const QFontMetrics metrics(font());
    // Styles keep the focus margin plus one pixel on either side of an item's text; 4 more is
    // slack. A focus margin of 2 gives 2 * (2 + 1) + 4 = 10.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 4;
    const int last = model_->columnCount() - 1;
    const int rows = std::min<int>(model_->rowCount(), ROWS_MEASURED);
    for (int column = 0; column < last; ++column) {
        int wanted = horizontalHeader()->sectionSizeHint(column);
        for (int row = 0; row < rows; ++row)
            wanted = std::max(wanted, metrics.horizontalAdvance(model_->cell(row, column)) + margin);
        // With a column at 120 and 90 wanted, new rows leave it at 120 while new titles set it to
        // 90; 150 wanted widens it in both cases.
        if (shrink || wanted > columnWidth(column))
            setColumnWidth(column, wanted);
    }
}

std::vector<int> TextTable::chosenRows() const
{
    std::vector<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // The selection lists rows in the order its ranges were made, so the ascending order promised
    // to callers comes from this sort.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TextTable::chooseRows(const std::vector<int> &rows)
{
    QItemSelection chosen;
    const int last = model_->columnCount() - 1;
    // Selecting through the selection model bypasses the view's whole-row behaviour, so each range
    // spans all columns; selectedRows() reports only rows selected in full.
    for (int row : rows)
        chosen.select(model_->index(row, 0), model_->index(row, std::max(0, last)));
    programChoosing_ = true;
    // With no rows given, this replaces the choice by an empty one, which clears it.
    selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    if (!rows.empty()) {
        // The first in the caller's order, not the lowest: for {7, 2} row 7 comes into view.
        const QModelIndex first = model_->index(rows.front(), 0);
        // Moves the keyboard position, from which the arrow keys go on, without altering the
        // choice just made.
        selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        scrollTo(first);
    }
    programChoosing_ = false;
}

void TextTable::keyPressEvent(QKeyEvent *event)
{
    // Enter chooses nothing and does nothing: a stray Enter in the list
    // must not act on an entry, nor press a button of the window.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An accepted event goes no further; an ignored one would be passed on to the parent
        // widgets.
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

void TextTable::paintEvent(QPaintEvent *event)
{
    QElapsedTimer clock;
    clock.start();
    QTableView::paintEvent(event);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    ++paints_;
    paintTotalMs_ += ms;
    paintLongestMs_ = std::max(paintLongestMs_, ms);
}

// ---- the operations --------------------------------------------------------

namespace {

// Runs `fn` on the table, or returns the error finding it gave.
template <typename Fn>
int WithTable(int panel, int control, Fn fn)
{
    return WithControl(panel, control, [&](Control *c) {
        // The cast gives null for a missing widget as well as for one of another class, so `fn`
        // only ever receives a real table.
        auto *table = qobject_cast<TextTable *>(c->widget.data());
        if (c->kind != KIND_TABLE || table == nullptr)
            return int(UI_ERR_TYPE);
        return fn(table);
    });
}

QString Text(const char *text)
{
    return QString::fromUtf8(text != nullptr ? text : "");
}

}  // namespace

int SetTableColumns(int panel, int control, int count, const char *const titles[])
{
    if (count < 1 || titles == nullptr)
        return UI_ERR_ARGUMENT;
    return WithTable(panel, control, [&](TextTable *table) {
        QStringList columns;
        for (int k = 0; k < count; ++k)
            columns << Text(titles[k]);
        table->setColumns(columns);
        return 0;
    });
}

// The columns must be set first, as their number decides how many pointers are read: four rows of
// three columns take 12, with row 1 starting at cells[3]. A null pointer among them stands for an
// empty text, and zero rows empty the table.
int SetTableRows(int panel, int control, int rows, const char *const cells[])
{
    if (rows < 0 || (rows > 0 && cells == nullptr))
        return UI_ERR_ARGUMENT;
    return WithTable(panel, control, [&](TextTable *table) {
        const qsizetype count = qsizetype(rows) * table->texts()->columnCount();
        QVector<QString> texts;
        texts.reserve(count);
        for (qsizetype k = 0; k < count; ++k)
            texts.append(Text(cells[k]));
        table->setRows(rows, std::move(texts));
        return 0;
    });
}

int GetTableRowCount(int panel, int control, int *rows)
{
    if (rows == nullptr)
        return UI_ERR_ARGUMENT;
    return WithTable(panel, control, [&](TextTable *table) {
        *rows = table->texts()->rowCount();
        return 0;
    });
}

int SetTableCellMark(int panel, int control, int row, int column, const char *text)
{
    // Unlike a null cell text, a null mark is refused; "" is the way to remove one.
    if (text == nullptr)
        return UI_ERR_ARGUMENT;
    return WithTable(panel, control, [&](TextTable *table) {
        return table->texts()->setMark(row, column, QString::fromUtf8(text)) ? 0
                                                                             : int(UI_ERR_ARGUMENT);
    });
}

// Reports the full number of chosen rows even when `rows` is too small: with five chosen and a
// size of 3, the three lowest are stored and *count is 5. A size of 0 with null `rows` just asks
// for the number.
int GetTableSelection(int panel, int control, int rows[], int size, int *count)
{
    if (count == nullptr || size < 0 || (size > 0 && rows == nullptr))
        return UI_ERR_ARGUMENT;
    return WithTable(panel, control, [&](TextTable *table) {
        const std::vector<int> chosen = table->chosenRows();
        *count = int(chosen.size());
        std::copy_n(chosen.begin(), std::min<size_t>(chosen.size(), size_t(size)), rows);
        return 0;
    });
}

int SetTableSelection(int panel, int control, const int rows[], int count)
{
    if (count < 0 || (count > 0 && rows == nullptr))
        return UI_ERR_ARGUMENT;
    return WithTable(panel, control, [&](TextTable *table) {
        const int rowCount = table->texts()->rowCount();
        std::vector<int> chosen(rows, rows + count);
        // Every row is checked before the table is touched, so one bad row leaves the old choice
        // in place.
        if (std::any_of(chosen.begin(), chosen.end(), [rowCount](int row) {
                return row < 0 || row >= rowCount;
            }))
            return int(UI_ERR_ARGUMENT);
        table->chooseRows(chosen);
        return 0;
    });
}

int ClearListCtrl(int panel, int control)
{
    return WithControl(panel, control, [&](Control *c) {
        if (c->kind != KIND_RING)
            return int(UI_ERR_TYPE);
        auto *ring = static_cast<QComboBox *>(c->widget.data());
        // Keeps the combo box from announcing its change of index, which would look like a choice
        // by the operator.
        const QSignalBlocker blocker(ring);
        ring->clear();
        c->ringValues.clear();
        c->intValue = 0;
        c->dirty = false;
        return 0;
    });
}

int InsertListItem(int panel, int control, int index, const char *label, int value)
{
    if (label == nullptr)
        return UI_ERR_ARGUMENT;
    return WithControl(panel, control, [&](Control *c) {
        if (c->kind != KIND_RING)
            return int(UI_ERR_TYPE);
        const int count = int(c->ringValues.size());
        if (index < -1 || index > count)
            return int(UI_ERR_ARGUMENT);
        // In a ring of three items, -1 and 3 both append, 0 puts the item first and 4 is refused.
        const int at = index == -1 ? count : index;
        auto *ring = static_cast<QComboBox *>(c->widget.data());
        const QSignalBlocker blocker(ring);
        ring->insertItem(at, QString::fromUtf8(label));
        // ringValues runs parallel to the combo box items, so both get the insertion at the same
        // position.
        c->ringValues.insert(c->ringValues.begin() + at, value);
        if (count == 0)
            c->intValue = value;  // a ring shows its first item
        // The insertion may have moved the combo box's current index, so the control's value is
        // shown again once items and values agree.
        ShowValue(c);
        return 0;
    });
}
