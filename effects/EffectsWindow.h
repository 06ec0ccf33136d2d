// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TNebrik_Effects: the frameless effect parameter window. Seven flat tabs, one page per effect;
// the reverb, chorus and compressor pages hold the parameter sliders. Every slider and label
// mirrors EffectParameters, which holds the values and does the reading and writing; the window
// only wires widgets to it, places itself below the main window when shown and paints its frame.
// GUI thread only.
#include <QLabel>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <functional>

#include "display/CaptionBar.h"
#include "display/ImageSlider.h"
#include "effects/EffectParameters.h"

class QAbstractButton;

namespace nebrik {

// Where the window goes when shown: directly below the main window, moved back onto the primary
// screen (to 20 pixels from its right or bottom edge) where it would stick out.
QPoint placeBelow(const QRect& mainWindow, QSize window, QSize screen);

class TNebrik_Effects : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 483;
    static constexpr int kClientHeight = 206;
    static inline const QColor kFrameGrey{128, 128, 128};

    // Where the window goes when shown, given the place below the main window (frame geometry).
    using Placement = std::function<QRect(const QRect& wanted)>;

    // `mainWindow` is the window it opens below (and its parent, so it lives as long).
    TNebrik_Effects(EffectParameters& parameters, QWidget* mainWindow);

    // Without one the window opens below the main window.
    void setPlacement(Placement placement) { placement_ = std::move(placement); }

    CaptionBar* header() const { return Header; }
    QAbstractButton* closeButton() const { return SpeedButton1; }
    QTabWidget* pages() const { return PageControl; }
    QWidget* page(Effect effect) const { return pages_[static_cast<std::size_t>(effect)]; }
    ImageSlider* slider(SliderId id) const { return sliders_[static_cast<std::size_t>(id)]; }
    // nullptr for the sliders without a value label.
    QLabel* valueLabel(SliderId id) const { return valueLabels_[static_cast<std::size_t>(id)]; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();
    void buildPages();
    void buildSlider(const SliderSpec& spec, QWidget* page);
    void wireParameters();
    void efPageChange(int index);
    void enablePages();
    void FormShow();

    EffectParameters& parameters_;
    QWidget* mainWindow_;
    Placement placement_;
    CaptionBar* Header = nullptr;
    QAbstractButton* SpeedButton1 = nullptr;
    QTabWidget* PageControl = nullptr;
    std::array<QWidget*, kEffectCount> pages_{};
    std::array<ImageSlider*, kSliderCount> sliders_{};
    std::array<QLabel*, kSliderCount> valueLabels_{};
};

}  // namespace nebrik
