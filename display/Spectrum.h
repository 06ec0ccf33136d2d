// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TSpectrum: the analyser's bar renderer. Each frame lays the backdrop (the LCD picture with the
// clock digits) into OutputBitmap, then, from 1025 FFT magnitudes, bars that rise at once and
// sink by BarDecay a frame, and peak marks that hold 8 frames and then drop by PeakDecay.
// Bars are rectangle copies out of the pre-painted gradient strip BarStrip.
//
// Threads: GUI thread only (one instance, driven by the 35 ms analyser tick and by painting).
#include <QColor>
#include <QImage>
#include <array>
#include <cstdint>

class QPainter;

namespace nebrik {

class TSpectrum {
public:
    static constexpr int kMaxBars = 257;     // size of the per-bar arrays
    static constexpr int kFftValues = 1025;  // values handed to RenderFrame
    static constexpr int kBarStripHeight = 22;
    static constexpr int kPeakHoldFrames = 8;

    // width x height: the analyser box (96 x 45 in the player).
    TSpectrum(int width, int height);

    // Sets UseBackdrop and draws the picture onto BackdropBitmap at (0, 0) in its own size.
    void AssignBackdrop(bool use, const QImage& picture);

    // Composes one frame into OutputBitmap and, when target is given, copies it there at (0, 0).
    // fft: kFftValues magnitudes (only indices 2 .. 2 + BinStride * (bars - 1) are read).
    // clearOnly: show only the cleared frame with its backdrop; bars and peaks stay untouched.
    void RenderFrame(QPainter* target, const float* fft, int leftMargin, bool clearOnly);

    // A click on the analyser box: bar pitch 4 <-> 1 (other pitches stay as they are).
    void PaintFrameClick();

    // Bars a frame shows: (width - 10) / BarPitch, never more than kMaxBars.
    int barCount() const;

    // The level one FFT magnitude gives: |value| * 500 truncated, capped at BarMaxHeight;
    // NaN counts as 0.
    int levelOf(float magnitude) const;

    QImage OutputBitmap;    // 32 bits per pixel, width x height
    QImage BarStrip;        // 4 x 22 gradient, painted once for pitch 4
    QImage BackdropBitmap;  // 32 bits per pixel, width x height
    QColor FillColor = Qt::black;
    QColor PeakMarkColor = Qt::black;  // the player sets silver right after construction
    std::int32_t BinStride = 2;
    bool ClearFirst = true;
    bool UseBackdrop = false;
    std::int32_t PeakDecay = 2;
    std::int32_t BarDecay = 3;
    bool ShowPeakMarks = true;
    std::int32_t BarMaxHeight = kBarStripHeight;
    std::array<std::int32_t, kMaxBars> PeakLevels{};
    std::array<std::uint8_t, kMaxBars> PeakHoldCounters{};
    std::array<std::int32_t, kMaxBars> BarLevels{};
    std::int32_t BarPitch = 4;

private:
    void paintBarStrip();
    void clearFrame();
    void updateLevels(int bar, int level);
    void drawPeakMark(int bar, int leftMargin);
    void drawBar(int bar, int leftMargin);
    void setPixelSafe(int x, int y, QRgb color);
};

}  // namespace nebrik
