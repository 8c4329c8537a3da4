// The airframe diagram: a top view of the motors, drawn from the
// motor-mixing coefficients.  The forms name it as a custom class; the
// panel loader creates it.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QWidget>

#include <vector>

// Top view of an airframe: arms, motors with their numbers and the
// direction each propeller spins, the front at the top.  The layout comes
// from the motor-mixing coefficients: a motor lies in the direction of its
// (roll, pitch) pair; a positive yaw coefficient means clockwise.  Motors
// that share a direction are coaxial and drawn side by side.
//
// The drawing keeps every motor clear of every other and of the front
// marker (and of the legend, when one is drawn) at any size: the arm length
// and motor size follow from the closest pair of motors and the room the
// marker leaves.  It takes the keyboard focus, so that a pilot without a
// mouse reaches it (the panel runtime turns Enter and Space into the
// double click that opens the large diagram).
class AirframeView : public QWidget {
    Q_OBJECT
public:
    explicit AirframeView(QWidget *parent = nullptr);
    void setMixer(const int pitch[8], const int roll[8], const int yaw[8]);
    QSize sizeHint() const override { return {72, 72}; }

    // Where the drawing puts one motor: its number and circle.
    struct MotorPlace {
        int number;
        QPointF centre;
        double radius;
        bool clockwise;
    };
    // The motors as drawn at the widget's current size.
    std::vector<MotorPlace> motorPlaces() const;
    // The front marker's bounding box at the current size.
    QRectF frontMarker() const;
    // The band the legend takes at the bottom; empty when none is drawn.
    QRectF legendBand() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int pitch_[8] = {};
    int roll_[8] = {};
    int yaw_[8] = {};
};
