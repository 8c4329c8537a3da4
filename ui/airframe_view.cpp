// Motor geometry and painting of the airframe diagram; see airframe_view.h.
#include "ui/airframe_view.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <vector>

AirframeView::AirframeView(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(48, 48);
    setFocusPolicy(Qt::StrongFocus);
}

void AirframeView::setMixer(const int pitch[8], const int roll[8], const int yaw[8])
{
    std::copy(pitch, pitch + 8, pitch_);
    std::copy(roll, roll + 8, roll_);
    std::copy(yaw, yaw + 8, yaw_);
    update();
}

namespace {

// Gap between two drawn parts, in motor radii, and the widest motor for
// the arm length (fewer motors may be drawn larger).
constexpr double MOTOR_GAP = 0.25;
constexpr double MOTOR_RATIO_FEW = 0.3, MOTOR_RATIO_MANY = 0.25;

// Draws a circular arrow around `centre` showing the spin direction.
void DrawSpinArrow(QPainter &painter, QPointF centre, double radius, bool clockwise,
                   const QColor &color)
{
    QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    const double startDeg = 120, spanDeg = 280;   // Qt: counter-clockwise degrees
    QPainterPath arc;
    arc.arcMoveTo(box, startDeg);
    arc.arcTo(box, startDeg, clockwise ? -spanDeg : spanDeg);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, std::max(1.0, radius / 7), Qt::SolidLine, Qt::RoundCap));
    painter.drawPath(arc);
    // arrowhead at the end of the arc, pointing along the direction of travel
    const double endDeg = clockwise ? startDeg - spanDeg : startDeg + spanDeg;
    const double end = qDegreesToRadians(endDeg);
    QPointF tip(centre.x() + radius * std::cos(end), centre.y() - radius * std::sin(end));
    const double travel = end + (clockwise ? -M_PI / 2 : M_PI / 2);
    QPointF along(std::cos(travel), -std::sin(travel));
    QPointF across(-along.y(), along.x());
    const double size = std::max(3.0, radius / 2.5);
    QPolygonF head({tip + along * size, tip + across * size * 0.6, tip - across * size * 0.6});
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(head);
}

// One motor before scaling: its arm's direction (radians, 0 = front,
// clockwise seen from above) and its place across the arm among the
// coaxial motors of that arm (0 alone, -0.5 and 0.5 for a pair...).
struct MotorSlot {
    int number;
    double angle;
    double across;
    bool clockwise;
};

// Centre of a motor for arm length 1 and motor radius `ratio`; a coaxial
// pair stands side by side across the arm, clear of each other.
QPointF SlotCentre(const MotorSlot &slot, double ratio)
{
    const QPointF along(std::sin(slot.angle), -std::cos(slot.angle));
    const QPointF tangent(std::cos(slot.angle), std::sin(slot.angle));
    return along + tangent * (slot.across * ratio * (2 + MOTOR_GAP));
}

bool MotorsClear(const std::vector<MotorSlot> &motorSlots, double ratio)
{
    for (size_t i = 0; i < motorSlots.size(); ++i)
        for (size_t j = i + 1; j < motorSlots.size(); ++j) {
            const QPointF d = SlotCentre(motorSlots[i], ratio) - SlotCentre(motorSlots[j], ratio);
            if (std::hypot(d.x(), d.y()) < ratio * (2 + MOTOR_GAP))
                return false;
        }
    return true;
}

}  // namespace

QRectF AirframeView::frontMarker() const
{
    const double side = std::min(width(), height());
    const double markSize = side * 0.05;
    const double top = (height() - side) / 2 + side * 0.01;
    return {width() / 2.0 - markSize, top, 2 * markSize, markSize * 1.6};
}

QRectF AirframeView::legendBand() const
{
    const double side = std::min(width(), height());
    if (side < 160 || !property("clockwiseText").isValid())
        return {};
    const double textHeight = QFontMetricsF(font()).height();
    const double y = height() - side * 0.06;
    const double top = y - std::max(side * 0.025, textHeight * 0.75);
    return {0, top, double(width()), height() - top};
}

std::vector<AirframeView::MotorPlace> AirframeView::motorPlaces() const
{
    std::vector<MotorSlot> motorSlots;
    for (int i = 0; i < 8; ++i) {
        if (pitch_[i] == 0 && roll_[i] == 0 && yaw_[i] == 0)
            continue;
        // front (positive pitch) is up, right (positive roll) is right
        motorSlots.push_back({i + 1, std::atan2(double(roll_[i]), double(pitch_[i])), 0, yaw_[i] > 0});
    }
    // Motors that share a direction are coaxial: side by side across the arm.
    for (size_t i = 0; i < motorSlots.size(); ++i) {
        std::vector<size_t> same;
        for (size_t j = 0; j < motorSlots.size(); ++j)
            if (std::abs(std::remainder(motorSlots[j].angle - motorSlots[i].angle, 2 * M_PI)) < 1e-6)
                same.push_back(j);
        for (size_t k = 0; k < same.size(); ++k)
            if (same[k] == i)
                motorSlots[i].across = double(k) - (same.size() - 1) / 2.0;
    }
    std::vector<MotorPlace> places;
    if (motorSlots.empty())
        return places;

    // The largest motor (for arm length 1) at which no two motors touch.
    double low = 0.02, high = motorSlots.size() > 6 ? MOTOR_RATIO_MANY : MOTOR_RATIO_FEW;
    if (!MotorsClear(motorSlots, high)) {
        for (int step = 0; step < 30; ++step) {
            const double mid = (low + high) / 2;
            (MotorsClear(motorSlots, mid) ? low : high) = mid;
        }
        high = low;
    }
    const double ratio = high;

    // The arm length at which the outermost motor stays clear of the front
    // marker above, the legend below and the edges.
    const double side = std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double gap = std::max(1.5, side * 0.02);
    double room = side / 2 - gap;
    room = std::min(room, centre.y() - frontMarker().bottom() - gap);
    if (const QRectF legend = legendBand(); !legend.isEmpty())
        room = std::min(room, legend.top() - centre.y() - gap);
    double reach = 0;  // farthest motor edge for arm length 1
    for (const MotorSlot &slot : motorSlots) {
        const QPointF at = SlotCentre(slot, ratio);
        reach = std::max(reach, std::hypot(at.x(), at.y()) + ratio);
    }
    const double armLength = std::max(0.0, room) / reach;
    for (const MotorSlot &slot : motorSlots)
        places.push_back({slot.number, centre + SlotCentre(slot, ratio) * armLength,
                          ratio * armLength, slot.clockwise});
    return places;
}

void AirframeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const std::vector<MotorPlace> motors = motorPlaces();
    if (motors.empty())
        return;
    const QColor armColor(0x55, 0x5d, 0x66);
    const QColor clockwiseColor(0x1f, 0x6f, 0xd1), counterColor(0xd9, 0x6c, 0x1a);

    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 1.5, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    }

    // front marker
    const QRectF mark = frontMarker();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc0, 0x30, 0x30));
    painter.drawPolygon(QPolygonF({QPointF(mark.center().x(), mark.top()), mark.bottomLeft(),
                                   mark.bottomRight()}));

    // arms: from the hub to the middle of each arm's motors
    const double motorRadius = motors.front().radius;
    painter.setPen(QPen(armColor, std::max(2.0, motorRadius * 0.35), Qt::SolidLine, Qt::RoundCap));
    for (const MotorPlace &motor : motors)
        painter.drawLine(centre, motor.centre);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x33, 0x3a, 0x42));
    const double hub = std::min(side * 0.09, motorRadius);
    painter.drawEllipse(centre, hub, hub);

    QFont numberFont = font();
    numberFont.setBold(true);
    numberFont.setPixelSize(std::max(7, int(motorRadius * 0.9)));
    painter.setFont(numberFont);
    for (const MotorPlace &motor : motors) {
        const QColor color = motor.clockwise ? clockwiseColor : counterColor;
        painter.setPen(QPen(color.darker(130), 1));
        painter.setBrush(color.lighter(185));
        painter.drawEllipse(motor.centre, motor.radius, motor.radius);
        DrawSpinArrow(painter, motor.centre, motor.radius * 0.72, motor.clockwise,
                      color.darker(110));
        if (motor.radius >= 6) {
            painter.setPen(QColor(0x10, 0x10, 0x10));
            painter.drawText(QRectF(motor.centre.x() - motor.radius, motor.centre.y() - motor.radius,
                                    2 * motor.radius, 2 * motor.radius),
                             Qt::AlignCenter, QString::number(motor.number));
        }
    }
    if (!legendBand().isEmpty()) {
        // legend: colour and arrow of each direction, texts from the form
        painter.setFont(font());
        const double y = height() - side * 0.06;
        const double r = side * 0.025;
        DrawSpinArrow(painter, QPointF(side * 0.06, y), r, true, clockwiseColor);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QPointF(side * 0.06 + 2 * r, y + r), property("clockwiseText").toString());
        DrawSpinArrow(painter, QPointF(side * 0.30, y), r, false, counterColor);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QPointF(side * 0.30 + 2 * r, y + r), property("counterClockwiseText").toString());
    }
}
