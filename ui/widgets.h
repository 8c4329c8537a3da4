// Widgets of the panels that Qt does not offer: the connection switch, LED
// indicators, timer controls, numerics that keep finer values, and the
// frame that marks a control (the airframe diagram is airframe_view.h).
// The forms name them as custom classes; the panel loader creates them.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QDoubleSpinBox>
#include <QTimer>
#include <QWidget>

// On/off switch: a sliding knob in a track, with the button's text beside.
class OnOffSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit OnOffSwitch(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Round indicator lamp; lit in `onColor` (green unless the form says).
class Led : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor onColor READ onColor WRITE setOnColor)
public:
    explicit Led(QWidget *parent = nullptr);
    bool isLit() const { return lit_; }
    void setLit(bool lit);
    QColor onColor() const { return onColor_; }
    void setOnColor(const QColor &color);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool lit_ = false;
    QColor onColor_{0x2e, 0xcc, 0x40};
};

// Timer control: never shown; ticks every `interval` ms while enabled.
class TimerCtrl : public QWidget {
    Q_OBJECT
public:
    explicit TimerCtrl(QWidget *parent = nullptr);
    QTimer *timer() { return &timer_; }

private:
    QTimer timer_;
};

// Numeric: shows `shownDecimals` places but keeps and accepts finer values,
// so that what the operator types reaches the program unrounded.  Only text
// the operator edited is read back: Enter or leaving the field with the
// shown (rounded) text untouched keeps the finer value as it was.
//
// A number typed beyond the limits is not taken: the field goes back to the
// value it held, and outOfRange tells what was typed, so that the window
// can say why.  Numbers above the maximum can be typed for the same reason
// (a plain spin box would swallow the key).  The wheel changes the value
// only while the field has the keyboard focus; otherwise it scrolls the page.
class NumericBox : public QDoubleSpinBox {
    Q_OBJECT
public:
    enum { KEPT_DECIMALS = 6 };
    explicit NumericBox(QWidget *parent = nullptr);
    // Takes the form's `decimals` as the shown precision and widens the kept one.
    void keepFinerThanShown();
    // Puts a value written by the program; a pending edit is dropped.
    void showValue(double value);
    // `value` as the field shows it, without the zeros after the first
    // decimal that add nothing ("10.0", "7.47"), and with its unit.
    QString shortText(double value) const;
    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &text) const override;

signals:
    // The operator finished an entry of `typed`, which lies outside the limits.
    void outOfRange(double typed) const;

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    // The number in `text` without prefix and suffix; false when there is none.
    bool typedNumber(const QString &text, double *number) const;

    int shownDecimals_ = 2;
    bool edited_ = false;  // the operator changed the text since it was last read
};

// The mark of a control that differs from the controller: a dashed frame
// drawn over the control's edge, so that it reads on every theme and
// without its colour.  It follows the control's place, size and
// visibility, takes no input and goes with the control.  Around a
// selection button or check box it follows the part a press reaches (the
// indicator and the text), however wide the layout makes the button.
class MarkFrame : public QWidget {
    Q_OBJECT
public:
    explicit MarkFrame(QWidget *target);
    // Where the dashed frame is drawn, in the frame's own coordinates.
    QRect drawnRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void follow();
    QWidget *target_;
};

