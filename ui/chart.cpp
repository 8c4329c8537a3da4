// The strip chart of the monitor page; see chart.h.
#include "ui/chart.h"

#include <QChart>
#include <QElapsedTimer>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

StripChart::StripChart(QWidget *parent)
    : QChartView(parent), chart_(new QChart), xAxis_(new QValueAxis), yAxis_(new QValueAxis)
{
    chart_->setAnimationOptions(QChart::NoAnimation);
    chart_->legend()->setAlignment(Qt::AlignRight);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    xAxis_->setLabelFormat(QStringLiteral("%.0f s"));
    xAxis_->setRange(-10, 0);
    // Ticks at whole steps counted back from the newest frame.
    xAxis_->setTickType(QValueAxis::TicksDynamic);
    xAxis_->setTickAnchor(0);
    xAxis_->setTickInterval(2);
    yAxis_->setTickType(QValueAxis::TicksDynamic);
    yAxis_->setTickAnchor(0);
    yAxis_->setTickInterval(0.5);
    yAxis_->setLabelFormat(QStringLiteral("%g"));
    yAxis_->setRange(-1, 1);
    chart_->addAxis(xAxis_, Qt::AlignBottom);
    chart_->addAxis(yAxis_, Qt::AlignLeft);
    for (QLineSeries *&series : series_) {
        series = new QLineSeries;
        chart_->addSeries(series);
        series->attachAxis(xAxis_);
        series->attachAxis(yAxis_);
        series->setVisible(false);
        // A hidden trace takes no place in the legend.
        chart_->legend()->markers(series).value(0)->setVisible(false);
    }
    setChart(chart_);
    setRenderHint(QPainter::Antialiasing, false);
}

void StripChart::setTrace(int trace, bool shown, const QString &caption, QRgb colour,
                          const QList<QPointF> &points)
{
    if (trace < 0 || trace >= TRACE_COUNT)
        return;
    QLineSeries *series = series_[trace];
    // A hidden trace stays as it is: nothing it holds is drawn.
    if (!shown && !series->isVisible() && series->count() == 0)
        return;
    if (series->name() != caption)
        series->setName(caption);
    if (series->color().rgb() != QColor(colour).rgb())
        series->setColor(QColor(colour));
    series->replace(points);
    if (series->isVisible() != shown) {
        series->setVisible(shown);
        chart_->legend()->markers(series).value(0)->setVisible(shown);
    }
}

namespace {

// A step of 1, 2 or 5 times a power of ten that cuts `width` into about
// `steps` parts.
double NiceStep(double width, int steps)
{
    const double rough = width / steps;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double best = power;
    for (double factor : {2.0, 5.0})
        if (power * factor <= rough * 1.0001)
            best = power * factor;
    return best;
}

}  // namespace

void StripChart::setAxes(double xMin, double xMax, double yMin, double yMax)
{
    if (xAxis_->min() != xMin || xAxis_->max() != xMax) {
        xAxis_->setRange(xMin, xMax);
        xAxis_->setTickInterval(NiceStep(xMax - xMin, 5));
    }
    if (yAxis_->min() != yMin || yAxis_->max() != yMax) {
        yAxis_->setRange(yMin, yMax);
        yAxis_->setTickInterval(NiceStep(yMax - yMin, 4));
    }
}

void StripChart::setNote(const QString &note)
{
    if (chart_->title() != note)
        chart_->setTitle(note);
}

int StripChart::columns() const
{
    return std::max(1, int(chart_->plotArea().width()));
}

bool StripChart::traceShown(int trace) const
{
    return trace >= 0 && trace < TRACE_COUNT && series_[trace]->isVisible();
}

QString StripChart::traceCaption(int trace) const
{
    return trace >= 0 && trace < TRACE_COUNT ? series_[trace]->name() : QString();
}

QRgb StripChart::traceColour(int trace) const
{
    return trace >= 0 && trace < TRACE_COUNT ? series_[trace]->color().rgb() & 0xFFFFFF : 0;
}

QList<QPointF> StripChart::tracePoints(int trace) const
{
    return trace >= 0 && trace < TRACE_COUNT ? series_[trace]->points() : QList<QPointF>();
}

void StripChart::axes(double *xMin, double *xMax, double *yMin, double *yMax) const
{
    *xMin = xAxis_->min();
    *xMax = xAxis_->max();
    *yMin = yAxis_->min();
    *yMax = yAxis_->max();
}

QString StripChart::note() const
{
    return chart_->title();
}

void StripChart::paintEvent(QPaintEvent *event)
{
    QElapsedTimer clock;
    clock.start();
    QChartView::paintEvent(event);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    paints_++;
    paintTotalMs_ += ms;
    paintLongestMs_ = std::max(paintLongestMs_, ms);
}
