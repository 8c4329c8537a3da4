// The strip chart of the monitor page: a Qt Charts view with one line
// series per trace, a legend of the shown traces' captions, a time axis in
// seconds before the newest frame and a value axis.  The program hands it
// already decimated points (ui.h: SetChartTrace), so a redraw costs what
// the chart's width costs, whatever the stream rate.
#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>

class QChart;
class QLineSeries;
class QValueAxis;

class StripChart : public QChartView {
    Q_OBJECT
public:
    enum { TRACE_COUNT = 18 };
    explicit StripChart(QWidget *parent = nullptr);

    // Shows trace `trace` with this caption, colour and points, or hides it
    // (shown false).  The legend lists the shown traces.
    void setTrace(int trace, bool shown, const QString &caption, QRgb colour,
                  const QList<QPointF> &points);
    void setAxes(double xMin, double xMax, double yMin, double yMax);
    // A line over the plot (the chart's title); empty for none.
    void setNote(const QString &note);
    // Pixel columns of the plot area: the most points per trace worth drawing.
    int columns() const;

    bool traceShown(int trace) const;
    QString traceCaption(int trace) const;
    QRgb traceColour(int trace) const;
    QList<QPointF> tracePoints(int trace) const;
    void axes(double *xMin, double *xMax, double *yMin, double *yMax) const;
    QString note() const;

    // Time spent painting the chart: paints so far, their total and the
    // longest, in ms (for the bench).
    int paints() const { return paints_; }
    double paintTotalMs() const { return paintTotalMs_; }
    double paintLongestMs() const { return paintLongestMs_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QChart *chart_;
    QLineSeries *series_[TRACE_COUNT];
    QValueAxis *xAxis_;
    QValueAxis *yAxis_;
    int paints_ = 0;
    double paintTotalMs_ = 0;
    double paintLongestMs_ = 0;
};
