// The strip chart of the monitor page; see chart.h.
#include "ui/chart.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPaintEvent>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

enum {
    MARGIN = 4,         // around the whole chart, and between its parts
    TICK_LENGTH = 4,    // of the axis ticks outside the plot
    SWATCH = 10,        // the legend's colour square
    EDGE_MARK = 3,      // thickness of a trace's mark on the plot's edge
    MIN_PLOT_SIZE = 20, // the plot keeps at least this, giving up the legend
};

const QColor GRID_COLOUR(0xe0, 0xe0, 0xe0);
const QColor FRAME_COLOUR(0xa0, 0xa0, 0xa0);

// A step of 1, 2 or 5 times a power of ten that cuts `width` into about
// `parts` parts; 0 when there is none (width not finite or not positive).
double NiceStep(double width, int parts)
{
    const double rough = width / parts;
    if (!std::isfinite(rough) || !(rough > 0))
        return 0;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double best = power;
    for (double factor : {2.0, 5.0})
        if (power * factor <= rough * 1.0001)
            best = power * factor;
    return std::isfinite(best) && best > 0 ? best : 0;
}

// A tick's value as a label: as many significant digits as tell two ticks
// `step` apart, and no more (so 0.5, 100, -3000, 1e+06).
QString TickLabel(double value, double step, double magnitude)
{
    if (std::fabs(value) < step * 1e-6)
        value = 0;  // not "-0" nor 1e-17 from the multiplication
    const int digits = int(std::floor(std::log10(std::max(magnitude, step))) -
                           std::floor(std::log10(step))) + 1;
    return QString::number(value, 'g', std::clamp(digits, 6, 17));
}

}  // namespace

ChartTicks ChartAxisTicks(double min, double max, int parts, const QString &suffix)
{
    ChartTicks ticks;
    if (!std::isfinite(min) || !std::isfinite(max) || !(min < max))
        return ticks;
    const double step = NiceStep(max - min, parts);
    if (step == 0)
        return ticks;
    // Ticks are counted as whole multiples of the step, so that the count is
    // known before any is made: a range too narrow for its place on the
    // number line (1e15 to 1e15 + 0.1) has steps that do not move a double,
    // and gets no ticks rather than endless equal ones.
    const double first = std::ceil(min / step - 1e-9);
    const double last = std::floor(max / step + 1e-9);
    if (!(last - first < double(CHART_MAX_TICKS)) || std::fabs(first) > 1e15 || std::fabs(last) > 1e15)
        return ticks;
    const double magnitude = std::max(std::fabs(min), std::fabs(max));
    for (double k = first; k <= last; k += 1) {
        const double value = k * step;
        ticks.values.append(value);
        ticks.labels.append(TickLabel(value, step, magnitude) + suffix);
    }
    return ticks;
}

QList<ChartEdgeRun> ChartEdgeRuns(const QList<QPointF> &points, double yMin, double yMax)
{
    QList<ChartEdgeRun> runs;
    int edge = 0;
    for (const QPointF &point : points) {
        const int here = point.y() > yMax ? 1 : point.y() < yMin ? -1 : 0;
        if (here != 0 && here == edge)
            runs.last().xTo = point.x();
        else if (here != 0)
            runs.append({here, point.x(), point.x()});
        edge = here;
    }
    return runs;
}

StripChart::StripChart(QWidget *parent) : QWidget(parent)
{
    // The chart paints every pixel of its own: nothing behind it is
    // repainted when it changes.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A Tab stop, so that the keyboard brings a screen reader to its values.
    setFocusPolicy(Qt::StrongFocus);
}

void StripChart::setTrace(int trace, bool shown, const QString &caption, QRgb colour,
                          const QList<QPointF> &points)
{
    if (trace < 0 || trace >= TRACE_COUNT)
        return;
    Trace &t = traces_[trace];
    // A hidden trace stays as it is: nothing it holds is drawn.
    if (!shown && !t.shown)
        return;
    if (t.shown != shown || (shown && t.caption != caption)) {
        laidOut_ = false;  // the legend changes
        pendingWhole_ = true;
    } else if (shown && t.colour != (colour & 0xFFFFFF)) {
        pendingWhole_ = true;  // the legend's swatch too
    } else if (shown && t.points != points) {
        pendingPlot_ = true;
    }
    t.shown = shown;
    t.caption = shown ? caption : QString();
    t.colour = colour & 0xFFFFFF;
    t.points = shown ? points : QList<QPointF>();
}

void StripChart::setAxes(double xMin, double xMax, double yMin, double yMax)
{
    const auto range = [](double min, double max) {
        return std::isfinite(min) && std::isfinite(max) && min < max;
    };
    bool changed = false;
    if (range(xMin, xMax) && (xMin != xMin_ || xMax != xMax_)) {
        xMin_ = xMin;
        xMax_ = xMax;
        changed = true;
    }
    if (range(yMin, yMax) && (yMin != yMin_ || yMax != yMax_)) {
        yMin_ = yMin;
        yMax_ = yMax;
        changed = true;
    }
    if (changed) {
        laidOut_ = false;
        pendingWhole_ = true;
    }
}

void StripChart::setNote(const QString &note)
{
    if (note_ == note)
        return;
    note_ = note;
    pendingWhole_ = true;
}

int StripChart::columns() const
{
    return std::max(1, plotArea().width());
}

bool StripChart::traceShown(int trace) const
{
    return trace >= 0 && trace < TRACE_COUNT && traces_[trace].shown;
}

QString StripChart::traceCaption(int trace) const
{
    return trace >= 0 && trace < TRACE_COUNT ? traces_[trace].caption : QString();
}

QRgb StripChart::traceColour(int trace) const
{
    return trace >= 0 && trace < TRACE_COUNT ? traces_[trace].colour : 0;
}

QList<QPointF> StripChart::tracePoints(int trace) const
{
    return trace >= 0 && trace < TRACE_COUNT ? traces_[trace].points : QList<QPointF>();
}

QList<ChartEdgeRun> StripChart::traceEdgeRuns(int trace) const
{
    if (!traceShown(trace))
        return {};
    return ChartEdgeRuns(traces_[trace].points, yMin_, yMax_);
}

void StripChart::axes(double *xMin, double *xMax, double *yMin, double *yMax) const
{
    *xMin = xMin_;
    *xMax = xMax_;
    *yMin = yMin_;
    *yMax = yMax_;
}

QString StripChart::note() const
{
    return note_;
}

ChartTicks StripChart::timeTicks() const
{
    layOut();
    return xTicks_;
}

ChartTicks StripChart::valueTicks() const
{
    layOut();
    return yTicks_;
}

QRect StripChart::plotArea() const
{
    layOut();
    return plot_;
}

QSize StripChart::sizeHint() const
{
    // The form's minimum size gives the chart its place; beyond it the
    // chart takes what the layout has to spare.
    return minimumSizeHint();
}

QSize StripChart::minimumSizeHint() const
{
    return {160, 100};
}

void StripChart::resizeEvent(QResizeEvent *event)
{
    laidOut_ = false;
    QWidget::resizeEvent(event);
}

void StripChart::focusInEvent(QFocusEvent *event)
{
    update();
    QWidget::focusInEvent(event);
}

void StripChart::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void StripChart::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        laidOut_ = false;
    QWidget::changeEvent(event);
}

void StripChart::showChanges()
{
    if (pendingWhole_)
        update();
    else if (pendingPlot_)  // the marks on the edges lie just outside the frame
        update(plotArea().adjusted(-EDGE_MARK, -EDGE_MARK, EDGE_MARK, EDGE_MARK));
    pendingWhole_ = pendingPlot_ = false;
}

void StripChart::layOut() const
{
    if (laidOut_)
        return;
    laidOut_ = true;
    const QFontMetrics metrics = fontMetrics();
    const int line = metrics.height();
    const QRect whole = rect().adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN);
    // The note's line on top, the time axis' labels at the bottom.
    const int top = whole.top() + line + MARGIN;
    const int bottom = whole.bottom() - line - TICK_LENGTH;
    const int height = std::max(int(MIN_PLOT_SIZE), bottom - top);

    // The legend: the shown captions in as many columns as its height needs.
    int entries = 0, widest = 0;
    for (const Trace &t : traces_) {
        if (!t.shown)
            continue;
        entries++;
        widest = std::max(widest, metrics.horizontalAdvance(t.caption));
    }
    const int rowHeight = line + 2;
    legendRows_ = std::max(1, std::min(entries, height / rowHeight));
    const int legendColumns = entries == 0 ? 0 : (entries + legendRows_ - 1) / legendRows_;
    legendColumnWidth_ = SWATCH + MARGIN + widest + 2 * MARGIN;
    int legendWidth = legendColumns * legendColumnWidth_;

    // The value axis' labels, as wide as the widest.
    yTicks_ = ChartAxisTicks(yMin_, yMax_, 4, QString());
    int labelWidth = 0;
    for (const QString &label : yTicks_.labels)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(label));
    const int left = whole.left() + labelWidth + TICK_LENGTH + MARGIN;
    // The time axis' last label is centred on the plot's right edge.
    const int rightLabel = metrics.horizontalAdvance(QStringLiteral("-00 s")) / 2;
    int right = whole.right() - std::max(rightLabel, legendWidth + MARGIN);
    if (right - left < MIN_PLOT_SIZE) {
        legendWidth = 0;  // too narrow for a legend: the plot comes first
        right = whole.right() - rightLabel;
    }
    plot_ = QRect(QPoint(left, top), QSize(std::max(1, right - left), height));
    legend_ = legendWidth == 0 ? QRect()
                               : QRect(plot_.right() + 2 * MARGIN,
                                       plot_.center().y() - legendRows_ * rowHeight / 2,
                                       legendWidth, legendRows_ * rowHeight);
    xTicks_ = ChartAxisTicks(xMin_, xMax_, 5, QStringLiteral(" s"));
}

void StripChart::paintPlotBackground(QPainter &painter) const
{
    const QRect marked = plot_.adjusted(-EDGE_MARK, -EDGE_MARK, EDGE_MARK, EDGE_MARK);
    painter.fillRect(marked, palette().base());
    const double xScale = plot_.width() / (xMax_ - xMin_);
    const double yScale = plot_.height() / (yMax_ - yMin_);
    // Lines one pixel wide as filled rectangles: a solid fill, where a
    // drawn line is blended pixel by pixel.
    for (double value : xTicks_.values) {
        const int x = plot_.left() + int(std::lround((value - xMin_) * xScale));
        painter.fillRect(x, plot_.top(), 1, plot_.height(), GRID_COLOUR);
    }
    for (double value : yTicks_.values) {
        const int y = plot_.bottom() - int(std::lround((value - yMin_) * yScale));
        painter.fillRect(plot_.left(), y, plot_.width(), 1, GRID_COLOUR);
    }
    painter.fillRect(plot_.left(), plot_.top(), plot_.width(), 1, FRAME_COLOUR);
    painter.fillRect(plot_.left(), plot_.bottom(), plot_.width(), 1, FRAME_COLOUR);
    painter.fillRect(plot_.left(), plot_.top(), 1, plot_.height(), FRAME_COLOUR);
    painter.fillRect(plot_.right(), plot_.top(), 1, plot_.height(), FRAME_COLOUR);
}

void StripChart::paintDecorations(QPainter &painter) const
{
    const QFontMetrics metrics = fontMetrics();
    const QPalette &colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    if (!note_.isEmpty())
        painter.drawText(QRect(MARGIN, MARGIN, width() - 2 * MARGIN, metrics.height()),
                         Qt::AlignHCenter | Qt::AlignVCenter, note_);

    const double xScale = plot_.width() / (xMax_ - xMin_);
    const double yScale = plot_.height() / (yMax_ - yMin_);
    for (int i = 0; i < xTicks_.values.size(); i++) {
        const int x = plot_.left() + int(std::lround((xTicks_.values[i] - xMin_) * xScale));
        painter.fillRect(x, plot_.bottom() + EDGE_MARK, 1, TICK_LENGTH - EDGE_MARK + 1,
                         FRAME_COLOUR);
        const int w = metrics.horizontalAdvance(xTicks_.labels[i]);
        painter.drawText(QRect(x - w / 2 - 1, plot_.bottom() + TICK_LENGTH, w + 2, metrics.height()),
                         Qt::AlignCenter, xTicks_.labels[i]);
    }
    for (int i = 0; i < yTicks_.values.size(); i++) {
        const int y = plot_.bottom() - int(std::lround((yTicks_.values[i] - yMin_) * yScale));
        painter.fillRect(plot_.left() - TICK_LENGTH, y, TICK_LENGTH - EDGE_MARK + 1, 1,
                         FRAME_COLOUR);
        painter.drawText(QRect(MARGIN, y - metrics.height() / 2,
                               plot_.left() - TICK_LENGTH - MARGIN, metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, yTicks_.labels[i]);
    }
    if (hasFocus()) {
        painter.setPen(QPen(colours.color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }

    if (legend_.isNull())
        return;
    const int rowHeight = metrics.height() + 2;
    int entry = 0;
    for (const Trace &t : traces_) {
        if (!t.shown)
            continue;
        const int x = legend_.left() + (entry / legendRows_) * legendColumnWidth_;
        const int y = legend_.top() + (entry % legendRows_) * rowHeight;
        painter.fillRect(QRect(x, y + (rowHeight - SWATCH) / 2, SWATCH, SWATCH), QColor(t.colour));
        painter.setPen(colours.color(QPalette::Text));
        painter.drawText(QRect(x + SWATCH + MARGIN, y, legendColumnWidth_, rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, t.caption);
        entry++;
    }
}

void StripChart::paintTrace(QPainter &painter, const Trace &trace) const
{
    if (trace.points.isEmpty())
        return;
    const double xScale = plot_.width() / (xMax_ - xMin_);
    const double yScale = plot_.height() / (yMax_ - yMin_);
    // Points beyond the value axis are drawn on its edge: the line goes to
    // the edge and along it while the trace stays out, and the mark below
    // shows that it is out.
    const double top = plot_.top(), bottom = plot_.bottom();
    static QPolygonF line;
    line.resize(0);
    line.reserve(trace.points.size());
    for (const QPointF &point : trace.points) {
        const double y = bottom - (point.y() - yMin_) * yScale;
        line.append(QPointF(plot_.left() + (point.x() - xMin_) * xScale, std::clamp(y, top, bottom)));
    }
    const QColor colour(trace.colour);
    // A cosmetic pen one pixel wide: the raster engine's fast line; a wider
    // pen goes through the path stroker at eight times the cost.
    painter.setPen(QPen(colour, 0));
    if (line.size() == 1)
        painter.drawPoint(line[0]);
    else
        painter.drawPolyline(line);
    for (const ChartEdgeRun &run : ChartEdgeRuns(trace.points, yMin_, yMax_)) {
        const int from = plot_.left() + int(std::floor((run.xFrom - xMin_) * xScale));
        const int to = plot_.left() + int(std::ceil((run.xTo - xMin_) * xScale));
        const int y = run.edge > 0 ? plot_.top() - EDGE_MARK + 1 : plot_.bottom();
        // A bar on the edge while the trace stays out, a notch where it left.
        painter.fillRect(QRect(from, y, std::max(1, to - from + 1), EDGE_MARK), colour);
        const int notch = run.edge > 0 ? plot_.top() : plot_.bottom() - EDGE_MARK;
        painter.fillRect(QRect(from - 1, notch, 3, EDGE_MARK + 1), colour);
    }
}

namespace {

// CPU time of this thread in ms: what a paint costs, which a loaded
// machine's preemption does not stretch.
double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

}  // namespace

void StripChart::paintEvent(QPaintEvent *event)
{
    QElapsedTimer clock;
    clock.start();
    const double cpuStart = ThreadCpuMs();
    layOut();
    {
        QPainter painter(this);
        // New points repaint the plot alone (updatePlot): the labels, the
        // legend and the note around it stay as they are on the screen.
        const QRect marked = plot_.adjusted(-EDGE_MARK, -EDGE_MARK, EDGE_MARK, EDGE_MARK);
        if (!marked.contains(event->rect())) {
            painter.fillRect(rect(), palette().base());
            paintDecorations(painter);
        }
        paintPlotBackground(painter);
        painter.setClipRect(marked);
        for (const Trace &t : traces_)
            if (t.shown)
                paintTrace(painter, t);
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    paints_++;
    paintTotalMs_ += ms;
    paintLongestMs_ = std::max(paintLongestMs_, ms);
    paintLongestCpuMs_ = std::max(paintLongestCpuMs_, ThreadCpuMs() - cpuStart);
}
