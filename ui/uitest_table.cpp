// The test seam's view of the tables: what they show and mark, and the
// operator's clicks and scrolls on them; see uitest.h.
#include "ui/uitest.h"

#include "ui/seam_hooks.h"
#include "ui/table.h"
#include "ui/ui.h"

#include <QApplication>
#include <QScrollBar>
#include <QtTest/QTest>

#include <algorithm>

// Reads a table back through its own model and works it with mouse clicks and scroll bar moves.
// The widget is looked up afresh on each call and cast to TextTable; where that fails, the readers
// return an empty or default result and the two actions return -1. Cells come from the model, so
// rows scrolled out of view are read too. A click lands at a point of the viewport, so its row
// must be scrolled into view first, and pending display changes are flushed after the clicks.
std::vector<std::string> UiTestTableColumns(int panel, int control)
{
    std::vector<std::string> titles;
    if (auto *table = qobject_cast<TextTable *>(UiWidgetOf(panel, control)))
        for (const QString &title : table->texts()->columns())
            titles.push_back(title.toStdString());
    return titles;
}

std::vector<std::vector<std::string>> UiTestTableRows(int panel, int control)
{
    std::vector<std::vector<std::string>> rows;
    auto *table = qobject_cast<TextTable *>(UiWidgetOf(panel, control));
    if (table == nullptr)
        return rows;
    const QAbstractItemModel *texts = table->model();
    for (int row = 0; row < texts->rowCount(); ++row) {
        rows.emplace_back();
        for (int column = 0; column < texts->columnCount(); ++column)
            rows.back().push_back(texts->index(row, column).data().toString().toStdString());
    }
    return rows;
}

std::string UiTestTableMark(int panel, int control, int row, int column)
{
    auto *table = qobject_cast<TextTable *>(UiWidgetOf(panel, control));
    if (table == nullptr)
        return {};
    const QModelIndex cell = table->model()->index(row, column);
    // A cell's tool tip counts as a mark only while MARK_ROLE is true; otherwise the answer is
    // empty.
    if (!cell.data(TextTableModel::MARK_ROLE).toBool())
        return {};
    return cell.data(Qt::ToolTipRole).toString().toStdString();
}

int UiTestChooseTableRows(int panel, int control, const std::vector<int> &rows)
{
    auto *table = qobject_cast<TextTable *>(UiWidgetOf(panel, control));
    if (table == nullptr || !table->isEnabled() || !table->isVisible())
        return -1;
    // The whole list is checked before the first click, so {0, 99} on ten rows clicks nothing.
    for (int row : rows)
        if (row < 0 || row >= table->model()->rowCount())
            return -1;
    QApplication::setActiveWindow(table->window());
    bool first = true;
    for (int row : rows) {
        const QModelIndex cell = table->model()->index(row, 0);
        // (No turn of the event loop: the program's timers would tick in it.)
        table->scrollTo(cell);
        const QPoint at = table->visualRect(cell).center();
        // For {2, 5}, row 2 gets a plain click and row 5 one with Ctrl held.
        QTest::mouseClick(table->viewport(), Qt::LeftButton,
                          first ? Qt::NoModifier : Qt::ControlModifier, at);
        first = false;
    }
    UiFlushDisplay();
    return 0;
}

int UiTestScrollTable(int panel, int control, int row)
{
    auto *table = qobject_cast<TextTable *>(UiWidgetOf(panel, control));
    if (table == nullptr)
        return -1;
    QScrollBar *bar = table->verticalScrollBar();
    // The scroll bar counts rows (a table scrolls per item).
    bar->setSliderDown(true);
    // Moved while the slider is down, the bar emits sliderMoved as in a drag. With a range of 0 to
    // 40, row 100 goes to 40.
    bar->setSliderPosition(std::clamp(row, bar->minimum(), bar->maximum()));
    bar->setSliderDown(false);
    return 0;
}

UiTestChartPaints UiTestTablePaintTimes(int panel, int control)
{
    UiTestChartPaints times;
    if (auto *table = qobject_cast<TextTable *>(UiWidgetOf(panel, control))) {
        times.paints = table->paints();
        times.totalMs = table->paintTotalMs();
        times.longestMs = table->paintLongestMs();
    }
    return times;
}
