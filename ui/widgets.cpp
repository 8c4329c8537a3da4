// Painting of the panels' own widgets; see widgets.h.
#include "ui/widgets.h"

#include "ui/accessible.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

// Paints the switch, the lamp and the mark's frame, and governs what a numeric box shows, accepts
// and reports. The switch and lamp draw themselves from their present state. NumericBox holds more
// decimals than it shows, so its edited flag decides whether the text or the held value counts.
// MarkFrame lies beside its target under the same parent and follows it through an event filter;
// drawnRect gives the rectangle it paints.
OnOffSwitch::OnOffSwitch(QWidget *parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
}

QSize OnOffSwitch::sizeHint() const
{
    QFontMetrics metrics(font());
    // The extra 8 covers the gap between track and text. A text 60 wide gives a hint of 112 and is
    // drawn from 49 to 109.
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
    // The knob is 16 wide and keeps 2 from the track's end: it starts at 23 when on and at 3 when
    // off.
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
    // Without this return, a write of the same state would be announced again.
    if (lit_ == lit)
        return;
    lit_ = lit;
    update();
    ui_runtime::AnnounceLampState(this);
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
    // The 2 taken off leaves room for the outline: a 14 by 14 lamp is drawn 12 across, starting at
    // 1.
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
    // The widget only carries the timer; it takes no room and never appears on the screen.
    setFixedSize(0, 0);
    setAttribute(Qt::WA_DontShowOnScreen);
    timer_.setTimerType(Qt::PreciseTimer);
}

NumericBox::NumericBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);  // not WheelFocus: a wheel passing over takes nothing
    // textEdited comes from the operator's keys only, never from setValue.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { edited_ = true; });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { edited_ = false; });
}

void NumericBox::showValue(double value)
{
    // The flag falls before setValue, so that text left from typing no longer counts as input in
    // valueFromText.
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
    // The decimals set so far become the ones shown, so they must be set before this call. A
    // second call would take KEPT_DECIMALS for the number to show.
    shownDecimals_ = decimals();
    // Limits and value are read first and put back after setDecimals, which works them over
    // itself.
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

QString NumericBox::shortText(double value) const
{
    QString text = locale().toString(value, 'f', shownDecimals_);
    // Trailing zeros go, but one digit stays after the decimal point: 2.500 becomes 2.5 and 3.000
    // becomes 3.0. With one decimal or none nothing is cut, so the zero of 10 stays.
    if (shownDecimals_ > 1)
        while (text.endsWith(QLatin1Char('0')) &&
               text.indexOf(locale().decimalPoint()) < text.size() - 2)
            text.chop(1);
    return text + suffix();
}

bool NumericBox::typedNumber(const QString &text, double *number) const
{
    QString bare = text;
    if (!prefix().isEmpty() && bare.startsWith(prefix()))
        bare.remove(0, prefix().size());
    if (!suffix().isEmpty() && bare.endsWith(suffix()))
        bare.chop(suffix().size());
    bool ok = false;
    *number = locale().toDouble(bare.trimmed(), &ok);
    // A text that reads as infinity or NaN does not count as a number typed.
    return ok && std::isfinite(*number);
}

QValidator::State NumericBox::validate(QString &text, int &pos) const
{
    // Only a number above the maximum is let off; letters stay invalid. With a maximum of 100, a
    // typed 150 is Intermediate and stays in the box until fixup reports it.
    const QValidator::State state = QDoubleSpinBox::validate(text, pos);
    double number = 0;
    // Above the maximum is refused key by key by the spin box; the pilot
    // would see a key do nothing.  Let it be typed and told on finishing.
    if (state == QValidator::Invalid && typedNumber(text, &number) && number > maximum())
        return QValidator::Intermediate;
    return state;
}

void NumericBox::fixup(QString &text) const
{
    double number = 0;
    // The number is read and reported before the base class gets to change the text.
    if (typedNumber(text, &number) && (number < minimum() || number > maximum()))
        emit outOfRange(number);
    QDoubleSpinBox::fixup(text);
}

void NumericBox::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        event->ignore();  // goes on to the scroll area around the page
        return;
    }
    QDoubleSpinBox::wheelEvent(event);
}

MarkFrame::MarkFrame(QWidget *target) : QWidget(target->parentWidget()), target_(target)
{
    // The frame is raised above its target, so mouse events must pass through it for the control
    // to stay clickable.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    // The target's parent owns the frame, so deleting the target alone would leave the frame
    // behind.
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
    // setParent hides a widget, so it has to come before setVisible.
    if (target_->parentWidget() != parentWidget())
        setParent(target_->parentWidget());
    // The frame reaches 3 beyond each side: a target of 100 by 20 at (10, 10) gets a frame of 106
    // by 26 at (7, 7).
    setGeometry(target_->geometry().adjusted(-3, -3, 3, 3));
    // isHidden asks about the target itself, not its parents. On a page not yet shown the target
    // is not hidden, and the frame appears together with it.
    setVisible(!target_->isHidden());
    raise();
}

QRect MarkFrame::drawnRect() const
{
    // Drawn 1 inside the edge, so that the pen, 2 wide, is not cut off.
    const QRect around = rect().adjusted(1, 1, -1, -1);
    // A selection button or check box stretched by its layout is pressed
    // only on its indicator and text, as the style lays them out: the
    // frame goes around those, not around the empty room beside them.
    auto *button = qobject_cast<QAbstractButton *>(target_);
    const bool radio = qobject_cast<QRadioButton *>(target_) != nullptr;
    if (button == nullptr || (!radio && qobject_cast<QCheckBox *>(target_) == nullptr))
        return around;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect pressed = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonClickRect : QStyle::SE_CheckBoxClickRect, &option, button);
    if (pressed.isEmpty())
        return around;
    // Moves the rectangle from the button's coordinates to the frame's, an offset of (3, 3). A
    // corner at (0, 0) becomes (3, 3), and growing by 2 puts it at (1, 1), just within the bounds.
    return pressed.translated(button->mapTo(parentWidget(), QPoint(0, 0)) - pos())
        .adjusted(-2, -2, 2, 2)
        .intersected(around);
}

void MarkFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(palette().color(QPalette::Highlight), 2, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(drawnRect());
}

