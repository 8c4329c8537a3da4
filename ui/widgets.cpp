// Painting of the panels' own widgets; see widgets.h.
#include "ui/widgets.h"

#include <QEvent>
#include <QLineEdit>

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <vector>

OnOffSwitch::OnOffSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize OnOffSwitch::sizeHint() const
{
    QFontMetrics metrics(font());
    int textWidth = text().isEmpty() ? 0 : metrics.horizontalAdvance(text()) + 8;
    return {44 + textWidth, std::max(24, metrics.height() + 6)};
}

void OnOffSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(1, (height() - 20) / 2.0, 40, 20);
    QColor trackColor = isChecked() ? QColor(0x2e, 0xa0, 0x43) : QColor(0x9a, 0x9a, 0x9a);
    if (!isEnabled())
        trackColor = trackColor.lighter(150);
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, 10, 10);
    const qreal knobX = isChecked() ? track.right() - 18 : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(knobX, track.top() + 2, 16, 16));
    if (hasFocus()) {
        painter.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1, -1, 1, 1), 11, 11);
    }
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::WindowText));
    painter.drawText(QRectF(track.right() + 8, 0, width() - track.right() - 8, height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

Led::Led(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(14, 14);
}

void Led::setLit(bool lit)
{
    if (lit_ == lit)
        return;
    lit_ = lit;
    update();
}

void Led::setOnColor(const QColor &color)
{
    onColor_ = color;
    update();
}

void Led::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height()) - 2.0;
    const QRectF lamp((width() - side) / 2, (height() - side) / 2, side, side);
    QColor color = lit_ ? onColor_ : QColor(0x3a, 0x3a, 0x3a);
    if (!isEnabled())
        color = color.lighter(160);
    QRadialGradient shine(lamp.center() - QPointF(side / 5, side / 5), side / 1.4);
    shine.setColorAt(0, color.lighter(lit_ ? 170 : 140));
    shine.setColorAt(1, color);
    painter.setPen(QPen(QColor(0x20, 0x20, 0x20), 1));
    painter.setBrush(shine);
    painter.drawEllipse(lamp);
}

TimerCtrl::TimerCtrl(QWidget *parent) : QWidget(parent)
{
    setFixedSize(0, 0);
    setAttribute(Qt::WA_DontShowOnScreen);
    timer_.setTimerType(Qt::PreciseTimer);
}

AirframeView::AirframeView(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(48, 48);
}

void AirframeView::setMixer(const int pitch[8], const int roll[8], const int yaw[8])
{
    std::copy(pitch, pitch + 8, pitch_);
    std::copy(roll, roll + 8, roll_);
    std::copy(yaw, yaw + 8, yaw_);
    update();
}

namespace {

struct MotorMark {
    int number;      // 1 to 8
    double angle;    // radians, 0 = front, growing clockwise seen from above
    bool clockwise;  // propeller's direction of rotation
};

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

}  // namespace

void AirframeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const QPointF centre(width() / 2.0, height() / 2.0);
    const bool large = side >= 160;

    std::vector<MotorMark> motors;
    for (int i = 0; i < 8; ++i) {
        if (pitch_[i] == 0 && roll_[i] == 0 && yaw_[i] == 0)
            continue;
        // front (positive pitch) is up, right (positive roll) is right
        motors.push_back({i + 1, std::atan2(double(roll_[i]), double(pitch_[i])), yaw_[i] > 0});
    }
    if (motors.empty())
        return;

    const double armLength = side * (large ? 0.33 : 0.34);
    const double motorRadius = side * (motors.size() > 6 ? 0.085 : 0.1);
    const QColor armColor(0x55, 0x5d, 0x66);
    const QColor clockwiseColor(0x1f, 0x6f, 0xd1), counterColor(0xd9, 0x6c, 0x1a);

    // front marker
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xc0, 0x30, 0x30));
    const double markSize = side * 0.05;
    painter.drawPolygon(QPolygonF({QPointF(centre.x(), side * 0.01 + (height() - side) / 2),
                                   QPointF(centre.x() - markSize, side * 0.01 + markSize * 1.6 + (height() - side) / 2),
                                   QPointF(centre.x() + markSize, side * 0.01 + markSize * 1.6 + (height() - side) / 2)}));

    // group coaxial motors: same direction
    std::vector<std::vector<MotorMark>> arms;
    for (const MotorMark &motor : motors) {
        auto same = std::find_if(arms.begin(), arms.end(), [&](const auto &arm) {
            return std::abs(std::remainder(arm.front().angle - motor.angle, 2 * M_PI)) < 1e-6;
        });
        if (same == arms.end())
            arms.push_back({motor});
        else
            same->push_back(motor);
    }

    painter.setPen(QPen(armColor, std::max(2.0, side * 0.035), Qt::SolidLine, Qt::RoundCap));
    for (const auto &arm : arms) {
        const double a = arm.front().angle;
        painter.drawLine(centre, centre + QPointF(std::sin(a), -std::cos(a)) * armLength);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x33, 0x3a, 0x42));
    painter.drawEllipse(centre, side * 0.09, side * 0.09);

    QFont numberFont = font();
    numberFont.setBold(true);
    numberFont.setPixelSize(std::max(7, int(motorRadius * 0.9)));
    painter.setFont(numberFont);
    for (const auto &arm : arms) {
        const double a = arm.front().angle;
        const QPointF end = centre + QPointF(std::sin(a), -std::cos(a)) * armLength;
        const QPointF tangent(std::cos(a), std::sin(a));
        for (size_t k = 0; k < arm.size(); ++k) {
            const double offset = (double(k) - (arm.size() - 1) / 2.0) * motorRadius * 1.9;
            const QPointF at = end + tangent * offset;
            const QColor color = arm[k].clockwise ? clockwiseColor : counterColor;
            painter.setPen(QPen(color.darker(130), 1));
            painter.setBrush(color.lighter(185));
            painter.drawEllipse(at, motorRadius, motorRadius);
            DrawSpinArrow(painter, at, motorRadius * 0.72, arm[k].clockwise, color.darker(110));
            if (motorRadius >= 6) {
                painter.setPen(QColor(0x10, 0x10, 0x10));
                painter.drawText(QRectF(at.x() - motorRadius, at.y() - motorRadius,
                                        2 * motorRadius, 2 * motorRadius),
                                 Qt::AlignCenter, QString::number(arm[k].number));
            }
        }
    }
    if (large && property("clockwiseText").isValid()) {
        // legend: colour and arrow of each direction, texts from the form
        QFont legendFont = font();
        painter.setFont(legendFont);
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

NumericBox::NumericBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    // textEdited comes from the operator's keys only, never from setValue.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { edited_ = true; });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { edited_ = false; });
}

void NumericBox::showValue(double value)
{
    edited_ = false;
    setValue(value);
}

double NumericBox::valueFromText(const QString &text) const
{
    // Untouched text shows the value rounded; reading it back would round
    // the value held.
    return edited_ ? QDoubleSpinBox::valueFromText(text) : value();
}

void NumericBox::keepFinerThanShown()
{
    shownDecimals_ = decimals();
    const double low = minimum(), high = maximum(), current = value();
    setDecimals(KEPT_DECIMALS);
    setRange(low, high);
    setValue(current);
}

QString NumericBox::textFromValue(double value) const
{
    QString text = locale().toString(value, 'f', shownDecimals_);
    if (!isGroupSeparatorShown())
        text.remove(locale().groupSeparator());
    return text;
}

MarkFrame::MarkFrame(QWidget *target) : QWidget(target->parentWidget()), target_(target)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    connect(target, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

bool MarkFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == target_) {
        switch (event->type()) {
        case QEvent::Move: case QEvent::Resize: case QEvent::Show: case QEvent::Hide:
        case QEvent::ParentChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MarkFrame::follow()
{
    if (target_->parentWidget() != parentWidget())
        setParent(target_->parentWidget());
    setGeometry(target_->geometry().adjusted(-3, -3, 3, 3));
    setVisible(!target_->isHidden());
    raise();
}

void MarkFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(palette().color(QPalette::Highlight), 2, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}

