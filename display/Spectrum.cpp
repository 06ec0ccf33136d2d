// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Spectrum.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace nebrik {

namespace {
constexpr int kBarStripWidth = 4;  // the pitch the strip is painted for, whatever comes later
constexpr double kLevelScale = 500.0;
}  // namespace

// Sizes below 1 are raised to 1 so that the bitmaps are never null. BarPitch already holds its
// default of 4 when the strip is painted, which fixes the strip's colour columns and gap.
TSpectrum::TSpectrum(int width, int height)
    : OutputBitmap(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32),
      BarStrip(kBarStripWidth, kBarStripHeight, QImage::Format_RGB32),
      BackdropBitmap(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32) {
    OutputBitmap.fill(Qt::black);
    BackdropBitmap.fill(Qt::black);
    paintBarStrip();
}

// Orange-red at the top through yellow (row 15) to yellow-green at the foot; the last column is
// black, the gap between neighbouring bars.
void TSpectrum::paintBarStrip() {
    int red = 255, green = 0;
    const int blue = 0;
    for (int y = 0; y < kBarStripHeight; ++y) {
        if (y <= 15) {
            // Green climbs from 16 in row 0 to 240 in row 14 and is capped at 255 in row 15. From
            // there red falls by 16 a row, down to 159 in row 21.
            green = std::min(green + 16, 255);
        } else {
            red = std::max(red - 16, 0);
        }
        auto* line = reinterpret_cast<QRgb*>(BarStrip.scanLine(y));
        for (int x = 0; x < kBarStripWidth; ++x) {
            line[x] = x <= BarPitch - 2 ? qRgb(red, green, blue) : qRgb(0, 0, 0);
        }
    }
}

void TSpectrum::AssignBackdrop(bool use, const QImage& picture) {
    UseBackdrop = use;
    QPainter painter(&BackdropBitmap);
    // Source mode replaces the old pixels instead of blending with them. A picture smaller than
    // the bitmap leaves the area outside it as it was.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture);
}

int TSpectrum::barCount() const {
    if (BarPitch <= 0) return 0;
    // At width 96 this gives 86 / 4 = 21 bars, or 86 at pitch 1. The clamp keeps the bar index
    // within the per-bar arrays.
    const int bars = (OutputBitmap.width() - 10) / BarPitch;
    return std::clamp(bars, 0, kMaxBars);
}

int TSpectrum::levelOf(float magnitude) const {
    const double scaled = std::fabs(static_cast<double>(magnitude)) * kLevelScale;
    // NaN would fail the comparison below and reach the integer cast, which is undefined for it.
    // Infinity and huge values are caught by the cap before the cast.
    if (std::isnan(scaled)) return 0;
    if (scaled >= static_cast<double>(BarMaxHeight)) return BarMaxHeight;
    return static_cast<int>(scaled);  // truncation toward zero; scaled is never negative
}

void TSpectrum::clearFrame() {
    if (UseBackdrop && BackdropBitmap.size() == OutputBitmap.size()) {
        // One block copy is enough because both images share size and 32-bit format. It covers the
        // whole frame, so FillColor is not needed here.
        std::memcpy(OutputBitmap.bits(), BackdropBitmap.constBits(),
                    static_cast<size_t>(OutputBitmap.sizeInBytes()));
        return;
    }
    OutputBitmap.fill(FillColor);
    if (UseBackdrop) {
        QPainter painter(&OutputBitmap);
        painter.drawImage(0, 0, BackdropBitmap);
    }
}

void TSpectrum::updateLevels(int bar, int level) {
    std::int32_t& peak = PeakLevels[bar];
    std::uint8_t& hold = PeakHoldCounters[bar];
    // An equal level also renews the hold. A peak of 10 followed by silence stays for eight frames
    // and drops to 8 on the ninth.
    if (level >= peak) {
        peak = level;
        hold = kPeakHoldFrames;
    } else if (hold == 0) {
        peak -= PeakDecay;
    } else {
        --hold;
    }
    std::int32_t& height = BarLevels[bar];
    if (level >= height) {
        height = level;
    } else {
        height -= BarDecay;
    }
    // The decay steps can overshoot: a bar at 1 sinks to -2 and is brought back to 0 here.
    peak = std::max(peak, 0);
    height = std::max(height, 0);
}

void TSpectrum::setPixelSafe(int x, int y, QRgb color) {
    if (x < 0 || y < 0 || x >= OutputBitmap.width() || y >= OutputBitmap.height()) return;
    reinterpret_cast<QRgb*>(OutputBitmap.scanLine(y))[x] = color;
}

void TSpectrum::drawPeakMark(int bar, int leftMargin) {
    const int width = OutputBitmap.width();
    // At height 45 a peak of 22 lands on row 19, the top row of a bar that high, and a peak of 0
    // on row 41, just under the bars' foot.
    const int y = OutputBitmap.height() - 4 - PeakLevels[bar];
    const QRgb color = PeakMarkColor.rgb();
    if (BarPitch == 1) {
        setPixelSafe(leftMargin + std::min(bar, width - 11), y, color);
        return;
    }
    const int x0 = std::min(bar * BarPitch, width - 10 - BarPitch);
    int x1 = bar * BarPitch + BarPitch - 1;
    if (x1 > width - 10) x1 = width - 11;
    for (int x = x0; x < x1; ++x) setPixelSafe(leftMargin + x, y, color);
}

// The lowest `level` rows of the gradient, standing on row height - 5.
void TSpectrum::drawBar(int bar, int leftMargin) {
    // BarMaxHeight can be changed from outside, so the level is capped again to keep the strip row
    // index from going negative.
    const int level = std::min(BarLevels[bar], kBarStripHeight);
    if (level <= 0) return;
    const int bottom = OutputBitmap.height() - 4;  // exclusive
    const int left = leftMargin + bar * BarPitch;
    // At pitch 1 only the strip's first column is copied, which is coloured, so the bars stand
    // without gaps.
    const int columns = std::min(BarPitch, kBarStripWidth);
    const int firstColumn = std::max(left, 0);
    const int lastColumn = std::min(left + columns, OutputBitmap.width());  // exclusive
    if (firstColumn >= lastColumn) return;
    for (int row = 0; row < level; ++row) {
        const int y = bottom - level + row;
        if (y < 0 || y >= OutputBitmap.height()) continue;
        const auto* source =
            reinterpret_cast<const QRgb*>(BarStrip.constScanLine(kBarStripHeight - level + row));
        auto* target = reinterpret_cast<QRgb*>(OutputBitmap.scanLine(y));
        std::memcpy(target + firstColumn, source + (firstColumn - left),
                    static_cast<size_t>(lastColumn - firstColumn) * sizeof(QRgb));
    }
}

void TSpectrum::RenderFrame(QPainter* target, const float* fft, int leftMargin, bool clearOnly) {
    if (ClearFirst) clearFrame();
    if (!clearOnly) {
        const int bars = barCount();
        for (int bar = 0; bar < bars; ++bar) {
            const int index = BinStride * bar + 2;
            // A missing fft or an index past the data counts as level 0, so bars and peaks sink
            // instead of freezing.
            const bool inside = fft != nullptr && index >= 0 && index < kFftValues;
            updateLevels(bar, inside ? levelOf(fft[index]) : 0);
            // The mark goes first, so a bar as high as its peak covers it; it shows once the bar
            // has sunk below.
            if (ShowPeakMarks) drawPeakMark(bar, leftMargin);
            drawBar(bar, leftMargin);
        }
    }
    if (target != nullptr) target->drawImage(0, 0, OutputBitmap);
}

void TSpectrum::PaintFrameClick() {
    if (BarPitch == 4) {
        BarPitch = 1;
    } else if (BarPitch == 1) {
        BarPitch = 4;
    }
}

}  // namespace nebrik
