// The strip chart of the monitor page, drawn with QPainter: one polyline
// per trace, a legend of the shown traces' captions, a time axis in seconds
// before the newest frame, a value axis and a note line over the plot.  The
// program hands it already decimated points (ui.h: SetChartTrace), so a
// redraw costs what the chart's width costs, whatever the stream rate; an
// axis never has more than CHART_MAX_TICKS ticks, whatever its range, so no
// value a frame can carry makes a redraw slow.  Points beyond the value
// axis are drawn as marks on the edge they went out over.
#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

// One axis' ticks as laid out: positions in the axis' units and their labels.
struct ChartTicks {
    QList<double> values;
    QStringList labels;
};

// A stretch of a trace beyond the value axis, drawn as a mark on that edge:
// from the x of the first point out to the x of the last (in the time
// axis' units), above (edge 1) or below (edge -1).
struct ChartEdgeRun {
    int edge;
    double xFrom, xTo;
};

enum {
    CHART_MAX_TICKS = 12,  // an axis' ticks at most: 1, 2 or 5 times a power
                           // of ten that cuts it into about 5 (time) or 4
                           // (value) parts gives 11 at most
};

// The ticks of an axis from `min` to `max` cut into about `parts` parts at
// a step of 1, 2 or 5 times a power of ten, counted from 0, each labelled
// with `suffix` after it.  None for a range that is no range (not finite,
// min not below max) or too narrow for its values to be told apart.
ChartTicks ChartAxisTicks(double min, double max, int parts, const QString &suffix);

// The stretches of `points` (in order) outside [yMin, yMax].
QList<ChartEdgeRun> ChartEdgeRuns(const QList<QPointF> &points, double yMin, double yMax);

class StripChart : public QWidget {
    Q_OBJECT
public:
    enum { TRACE_COUNT = 18 };
    explicit StripChart(QWidget *parent = nullptr);

    // Shows trace `trace` with this caption, colour and points, or hides it
    // (shown false).  The legend lists the shown traces in trace order.
    void setTrace(int trace, bool shown, const QString &caption, QRgb colour,
                  const QList<QPointF> &points);
    // The axes' ranges; a range that is no range (not finite, min not below
    // max) leaves that axis as it was.
    void setAxes(double xMin, double xMax, double yMin, double yMax);
    // A line over the plot; empty for none.  Its place is kept either way,
    // so that the plot does not move when it comes or goes.
    void setNote(const QString &note);
    // Repaints what the calls above changed.  They only take the change, so
    // that the chart repaints with the rest of the window's displays (ui.h:
    // the display's pace), not at a time of its own.
    void showChanges();
    // Pixel columns of the plot area: the most points per trace worth drawing.
    int columns() const;

    bool traceShown(int trace) const;
    QString traceCaption(int trace) const;
    QRgb traceColour(int trace) const;
    QList<QPointF> tracePoints(int trace) const;
    // Where trace `trace` is beyond the value axis (none for a hidden trace).
    QList<ChartEdgeRun> traceEdgeRuns(int trace) const;
    void axes(double *xMin, double *xMax, double *yMin, double *yMax) const;
    QString note() const;
    // The ticks the axes show now, as laid out for the chart's size.
    ChartTicks timeTicks() const;
    ChartTicks valueTicks() const;
    // The plot area within the widget.
    QRect plotArea() const;

    // Time spent painting the chart: paints so far, their total and the
    // longest, in ms, and the longest in the thread's CPU time (for the
    // bench).
    int paints() const { return paints_; }
    double paintTotalMs() const { return paintTotalMs_; }
    double paintLongestMs() const { return paintLongestMs_; }
    double paintLongestCpuMs() const { return paintLongestCpuMs_; }
    void resetLongestPaint() { paintLongestMs_ = paintLongestCpuMs_ = 0; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Trace {
        bool shown = false;
        QString caption;
        QRgb colour = 0;
        QList<QPointF> points;
    };

    // Places the note, legend, axis labels and plot area for the widget's
    // size, the captions and the axes' labels, when any of them changed.
    void layOut() const;
    // The plot's background, grid and frame; the note, tick labels and
    // legend around it.
    void paintPlotBackground(QPainter &painter) const;
    void paintDecorations(QPainter &painter) const;
    void paintTrace(QPainter &painter, const Trace &trace) const;

    Trace traces_[TRACE_COUNT];
    double xMin_ = -10, xMax_ = 0, yMin_ = -1, yMax_ = 1;
    QString note_;
    // What layOut() made, and whether it must be made again.
    mutable bool laidOut_ = false;
    // What showChanges() repaints: the whole chart, or the plot area alone
    // (new points).
    bool pendingWhole_ = false, pendingPlot_ = false;
    mutable QRect plot_, legend_;
    mutable int legendRows_ = 1, legendColumnWidth_ = 0;
    mutable ChartTicks xTicks_, yTicks_;
    int paints_ = 0;
    double paintTotalMs_ = 0;
    double paintLongestMs_ = 0;
    double paintLongestCpuMs_ = 0;
};
