// The table control: rows of texts under column titles, chosen row by row
// by the operator, any cell marked as the pages mark a control (a dashed
// frame, the mark's text as tool tip and accessible description).  A
// QTableView over a model of the runtime's own that keeps the texts as the
// program handed them over: nothing is made per cell, so a table of 10,000
// rows costs what the rows on view cost to paint.  The forms name it as the
// custom class TextTable; the panel loader creates it.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QTableView>
#include <QVector>

#include <vector>

// The texts and marks of one table.
class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum { MARK_ROLE = Qt::UserRole + 1 };  // bool: the cell is marked
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // New column titles: every row and mark goes.
    void setColumns(const QStringList &titles);
    // `rows` rows of columnCount() texts each, row by row; the marks go.
    void setRows(int rows, QVector<QString> &&cells);
    // The mark of a cell; "" takes it away.  False for a cell out of range.
    bool setMark(int row, int column, const QString &text);

    QStringList columns() const { return titles_; }
    QString cell(int row, int column) const;
    QString mark(int row, int column) const;

private:
    quint64 Key(int row, int column) const { return quint64(row) * quint64(titles_.size()) + quint64(column); }

    QStringList titles_;
    int rows_ = 0;
    QVector<QString> cells_;         // rows_ x titles_.size(), row by row
    QHash<quint64, QString> marks_;  // by Key
};

class TextTable : public QTableView {
    Q_OBJECT
public:
    explicit TextTable(QWidget *parent = nullptr);

    TextTableModel *texts() const { return model_; }
    void setColumns(const QStringList &titles);
    // Replaces the rows; the choice goes without telling the program.
    // The columns widen to the texts of the first rows where they need to.
    void setRows(int rows, QVector<QString> &&cells);
    // The chosen rows, ascending.
    std::vector<int> chosenRows() const;
    // Chooses exactly `rows` (each in range) without telling the program;
    // the first comes into view.
    void chooseRows(const std::vector<int> &rows);

    // Time spent painting the rows: paints so far, their total and the
    // longest, in ms (for the bench).
    int paints() const { return paints_; }
    double paintTotalMs() const { return paintTotalMs_; }
    double paintLongestMs() const { return paintLongestMs_; }

signals:
    // The operator changed the rows chosen.
    void chosenByOperator();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void fitColumns(bool shrink);

    TextTableModel *model_;
    bool programChoosing_ = false;  // the choice changes by the program's hand
    int paints_ = 0;
    double paintTotalMs_ = 0;
    double paintLongestMs_ = 0;
};
