// SPDX-License-Identifier: GPL-3.0-or-later
// The analyser renderer: level arithmetic, bar and peak motion, bar count, and the pixels of a
// composed frame.
#include "display/Spectrum.h"

#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace nebrik {
namespace {

constexpr int kWidth = 96, kHeight = 45, kLeftMargin = 10;
const QRgb kSilver = qRgb(192, 192, 192);

class SpectrumTest : public ::testing::Test {
protected:
    SpectrumTest() : spectrum(kWidth, kHeight) {
        spectrum.PeakMarkColor = QColor(kSilver);
        fft.fill(0.0f);
    }

    void frame() { spectrum.RenderFrame(nullptr, fft.data(), kLeftMargin, false); }
    QRgb pixel(int x, int y) const { return spectrum.OutputBitmap.pixel(x, y) | 0xff000000u; }

    // The colour the gradient has at a strip row, as the bars are painted from it.
    static QRgb gradientRow(int row) {
        int red = 255, green = 0;
        for (int y = 0; y <= row; ++y) {
            if (y <= 15) {
                green = std::min(green + 16, 255);
            } else {
                red = std::max(red - 16, 0);
            }
        }
        return qRgb(red, green, 0);
    }

    TSpectrum spectrum;
    std::array<float, TSpectrum::kFftValues> fft{};
};

TEST_F(SpectrumTest, FullBarSinksByThreeWhileItsPeakHoldsEightFramesThenFallsByTwo) {
    fft[2] = 1.0f;  // bar 0 at full height
    frame();
    ASSERT_EQ(spectrum.BarLevels[0], 22);
    ASSERT_EQ(spectrum.PeakLevels[0], 22);
    fft[2] = 0.0f;

    const std::vector<int> expectedBars = {19, 16, 13, 10, 7, 4, 1, 0, 0};
    std::vector<int> bars, peaks;
    for (int f = 1; f <= 19; ++f) {
        frame();
        bars.push_back(spectrum.BarLevels[0]);
        peaks.push_back(spectrum.PeakLevels[0]);
    }
    EXPECT_EQ(std::vector<int>(bars.begin(), bars.begin() + 9), expectedBars);
    // Frames 1-8 hold the peak, frames 9-19 drop it 2 a frame: 0 eleven frames after the hold.
    const std::vector<int> expectedPeaks = {22, 22, 22, 22, 22, 22, 22, 22, 20, 18,
                                            16, 14, 12, 10, 8,  6,  4,  2,  0};
    EXPECT_EQ(peaks, expectedPeaks);
    // The mark of a level-0 peak lies on row 41, below the bars' floor.
    EXPECT_EQ(pixel(kLeftMargin, 41), kSilver);
    EXPECT_EQ(pixel(kLeftMargin + 2, 41), kSilver);
    EXPECT_NE(pixel(kLeftMargin + 3, 41), kSilver);  // 3 pixels wide at pitch 4
}

TEST_F(SpectrumTest, LevelsFromMagnitudes) {
    struct Case {
        float magnitude;
        int level;
    };
    const Case cases[] = {
        {0.0f, 0},
        {0.0019999f, 0},
        {0.0021f, 1},
        {0.0101f, 5},
        {-0.0101f, 5},
        {0.0431f, 21},
        {0.0441f, 22},
        {0.05f, 22},
        {1.0e30f, 22},
        {std::numeric_limits<float>::infinity(), 22},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(spectrum.levelOf(c.magnitude), c.level) << "magnitude " << c.magnitude;
    }
    // Uncapped, 0.05 is level 25; the cap at the strip's height shows it as 22.
    spectrum.BarMaxHeight = 100;
    EXPECT_EQ(spectrum.levelOf(0.05f), 25);
}

TEST_F(SpectrumTest, OneBarReadsEverySecondBinFromIndexTwo) {
    fft[2] = 0.05f;     // bar 0
    fft[3] = 1.0f;      // between bars: never read
    fft[42] = 0.0101f;  // bar 20, the last at pitch 4
    fft[44] = 1.0f;     // would be bar 21, which does not exist at pitch 4
    frame();
    EXPECT_EQ(spectrum.BarLevels[0], 22);
    EXPECT_EQ(spectrum.BarLevels[1], 0);
    EXPECT_EQ(spectrum.BarLevels[20], 5);
    EXPECT_EQ(spectrum.BarLevels[21], 0);
}

TEST_F(SpectrumTest, NewLevelEqualToThePeakRestartsTheHold) {
    fft[2] = 0.0201f;  // level 10
    frame();
    fft[2] = 0.0f;
    for (int f = 0; f < 5; ++f) frame();
    ASSERT_EQ(spectrum.PeakHoldCounters[0], 3);
    fft[2] = 0.0201f;
    frame();
    EXPECT_EQ(spectrum.PeakLevels[0], 10);
    EXPECT_EQ(spectrum.PeakHoldCounters[0], 8);
    fft[2] = 0.0f;
    for (int f = 0; f < 8; ++f) frame();
    EXPECT_EQ(spectrum.PeakLevels[0], 10);
    frame();
    EXPECT_EQ(spectrum.PeakLevels[0], 8);
}

TEST_F(SpectrumTest, BarThatLosesLessThanItsDecayStillSinksByTheDecay) {
    fft[2] = 0.0201f;  // 10
    frame();
    fft[2] = 0.0181f;  // 9
    frame();
    EXPECT_EQ(spectrum.BarLevels[0], 7);
}

TEST_F(SpectrumTest, ClickTogglesBetweenTwentyOneAndEightySixBars) {
    EXPECT_EQ(spectrum.barCount(), 21);
    spectrum.PaintFrameClick();
    EXPECT_EQ(spectrum.BarPitch, 1);
    EXPECT_EQ(spectrum.barCount(), 86);
    spectrum.PaintFrameClick();
    EXPECT_EQ(spectrum.BarPitch, 4);
    spectrum.BarPitch = 2;
    spectrum.PaintFrameClick();
    EXPECT_EQ(spectrum.BarPitch, 2);
}

TEST_F(SpectrumTest, BarIsTheFootOfTheGradientWithABlackGapColumn) {
    fft[4] = 0.0201f;  // bar 1 at level 10
    frame();
    const int left = kLeftMargin + 4;
    for (int row = 0; row < 10; ++row) {
        const int y = 40 - row;  // the bar stands on row 40
        const QRgb expected = gradientRow(21 - row);
        for (int x = left; x < left + 3; ++x) EXPECT_EQ(pixel(x, y), expected) << x << "," << y;
        EXPECT_EQ(pixel(left + 3, y), qRgb(0, 0, 0));
    }
    EXPECT_EQ(gradientRow(21), qRgb(159, 255, 0));
    EXPECT_EQ(gradientRow(15), qRgb(255, 255, 0));
    EXPECT_EQ(gradientRow(0), qRgb(255, 16, 0));
    // The peak equals the bar, so its mark is covered by the bar's top row.
    EXPECT_EQ(pixel(left, 31), gradientRow(12));
    EXPECT_EQ(pixel(left, 30), qRgb(0, 0, 0));
}

TEST_F(SpectrumTest, PeakMarkShowsAboveASinkingBar) {
    fft[2] = 1.0f;
    frame();
    fft[2] = 0.0f;
    for (int f = 0; f < 3; ++f) frame();  // bar 13, peak held at 22
    const int markRow = kHeight - 4 - 22;
    EXPECT_EQ(pixel(10, markRow), kSilver);
    EXPECT_EQ(pixel(12, markRow), kSilver);
    EXPECT_EQ(pixel(13, markRow), qRgb(0, 0, 0));
    EXPECT_EQ(pixel(10, markRow + 1), qRgb(0, 0, 0));
    EXPECT_EQ(pixel(10, 40 - 12), gradientRow(21 - 12));  // top row of the 13-high bar
}

TEST_F(SpectrumTest, PitchOneDrawsGaplessOnePixelBarsAndSinglePixelMarks) {
    spectrum.PaintFrameClick();
    for (int i = 0; i < 86; ++i) fft[2 + 2 * i] = 0.0101f;  // level 5 everywhere
    frame();
    fft.fill(0.0f);
    frame();  // bars sink to 2, marks stay at 5 (row 36)
    for (int x = kLeftMargin; x < kWidth; ++x) {
        EXPECT_EQ(pixel(x, 40), gradientRow(21)) << x;
        EXPECT_EQ(pixel(x, 39), gradientRow(20)) << x;
        EXPECT_EQ(pixel(x, 36), kSilver) << x;
        EXPECT_EQ(pixel(x, 35), qRgb(0, 0, 0)) << x;
    }
    // The 86th bar stands in the last column of the box (x = 95).
    EXPECT_EQ(spectrum.barCount(), 86);
}

TEST_F(SpectrumTest, ClearOnlyShowsTheBackdropAndLeavesTheLevelsAlone) {
    QImage backdrop(kWidth, kHeight, QImage::Format_RGB32);
    backdrop.fill(qRgb(10, 20, 30));
    backdrop.setPixel(5, 5, qRgb(200, 0, 0));
    spectrum.AssignBackdrop(true, backdrop);
    fft[2] = 1.0f;
    frame();
    spectrum.RenderFrame(nullptr, nullptr, kLeftMargin, true);
    EXPECT_EQ(spectrum.OutputBitmap, backdrop);
    EXPECT_EQ(spectrum.BarLevels[0], 22);
    EXPECT_EQ(spectrum.PeakHoldCounters[0], 8);
}

TEST_F(SpectrumTest, WideBoxDrawsNoMoreBarsThanTheArraysHold) {
    TSpectrum wide(2000, kHeight);
    EXPECT_EQ(wide.barCount(), TSpectrum::kMaxBars);
    std::vector<float> loud(TSpectrum::kFftValues, 1.0f);
    wide.RenderFrame(nullptr, loud.data(), kLeftMargin, false);
    const int lastBarLeft = kLeftMargin + (TSpectrum::kMaxBars - 1) * 4;
    EXPECT_EQ(wide.OutputBitmap.pixel(lastBarLeft, 40) | 0xff000000u, qRgb(159, 255, 0));
    EXPECT_EQ(wide.OutputBitmap.pixel(lastBarLeft + 4, 40) | 0xff000000u, qRgb(0, 0, 0));

    TSpectrum narrow(5, 3);  // smaller than the margin: nothing to draw, nothing to break
    EXPECT_EQ(narrow.barCount(), 0);
    narrow.RenderFrame(nullptr, loud.data(), kLeftMargin, false);
}

}  // namespace
}  // namespace nebrik
