// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ImageSlider: the integer image slider (the main window's volume bar, the effect window's
// parameter sliders). A ruler picture tiled along the width and a thumb picture that stands at
// the value. Value stays within MinValue..MaxValue; valueChanged comes whenever the value
// changes, by the user or by the program, and never when it is set to the value it has.
//
// Dragging the thumb moves it smoothly (any value); a click on the ruler beside the thumb, the
// mouse wheel and the arrow keys move it by the step.
//
// Threads: GUI thread only.
#include <QImage>
#include <QWidget>
#include <algorithm>

namespace nebrik {

class ImageSlider : public QWidget {
    Q_OBJECT

public:
    static constexpr int kThumbWidth = 12;
    static constexpr int kThumbHeight = 9;

    explicit ImageSlider(QWidget* parent = nullptr);

    int value() const { return value_; }
    int minValue() const { return min_; }
    int maxValue() const { return max_; }
    int step() const { return step_; }

    void setValue(int value);
    // A range whose maximum is below its minimum is taken as empty at minimum. The value is
    // brought into the new range (and valueChanged sent if that changes it).
    void setRange(int minValue, int maxValue);
    void setMinValue(int minValue) { setRange(minValue, max_); }
    void setMaxValue(int maxValue) { setRange(min_, maxValue); }
    void setStep(int step);

    // The thumb's left edge for a value, and the value for a thumb centre position.
    int thumbLeftFor(int value) const;
    int valueAtThumbCentre(int x) const;
    QRect thumbRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int travel() const { return std::max(width() - kThumbWidth, 0); }

    int value_ = 0;
    int min_ = 0;
    int max_ = 100;
    int step_ = 1;
    bool dragging_ = false;
    int grabOffset_ = 0;  // pointer x minus thumb left while dragging
    QImage thumb_;
    QImage ruler_;
};

// The name the rest of the player knows the slider by.
using TSlider = ImageSlider;

}  // namespace nebrik
