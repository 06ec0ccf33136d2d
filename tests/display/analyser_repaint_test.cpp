// SPDX-License-Identifier: GPL-3.0-or-later
// The analyser box repaints only what a new frame changes, and what reaches the screen is the
// frame composed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <vector>

#include "AnalyserBoxShot.h"
#include "display/PlayerFace.h"

namespace nebrik {
namespace {

// Records the rectangles the analyser box is asked to paint.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) { widget->installEventFilter(this); }
    std::vector<QRect> rects;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

class AnalyserRepaintTest : public ::testing::Test {
protected:
    AnalyserRepaintTest() {
        face.show();
        settle();
        face.setAnalyserRunning(true);
    }

    static void settle() {
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    // The box as the screen shows it (the backing store, not a fresh rendering).
    QImage boxOnScreen() { return test::analyserBoxShot(face); }

    void show(const std::vector<float>& fft) {
        recorder.rects.clear();
        face.renderAnalyserFrame(fft.data());
        settle();
    }

    PlayerFace face;
    PaintRecorder recorder{face.paintFrame()};
};

TEST_F(AnalyserRepaintTest, OnlyTheChangedPartIsRepaintedAndNothingWhenNothingChanged) {
    std::vector<float> fft(TSpectrum::kFftValues, 0.0f);
    fft[2] = 1.0f;  // bar 0 at full height
    show(fft);
    ASSERT_FALSE(recorder.rects.empty());
    EXPECT_EQ(boxOnScreen(), face.display().SpectrumView.OutputBitmap);

    // The same spectrum again: the bar holds and its peak mark waits, so the frame is the same.
    show(fft);
    EXPECT_TRUE(recorder.rects.empty());

    // Bar 5 rises: only its columns (x 30..33, its peak mark included) are repainted.
    fft[2 + 2 * 5] = 1.0f;
    show(fft);
    ASSERT_FALSE(recorder.rects.empty());
    for (const QRect& rect : recorder.rects) {
        EXPECT_TRUE(QRect(30, 0, 4, 45).contains(rect))
            << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
    }
    EXPECT_EQ(boxOnScreen(), face.display().SpectrumView.OutputBitmap);
}

TEST_F(AnalyserRepaintTest, TheScreenFollowsThroughBackdropsClockAndStop) {
    std::vector<float> fft(TSpectrum::kFftValues, 0.0f);
    fft[2] = 0.02f;
    show(fft);
    face.setSongClock(61);  // a new backdrop shows with the next frame
    show(fft);
    EXPECT_EQ(boxOnScreen(), face.display().SpectrumView.OutputBitmap);

    face.showBackdropOnly();
    settle();
    EXPECT_EQ(boxOnScreen(), face.display().DisplayBackground);

    // Stopped: the box shows the backdrop alone; the first frame after that is shown whole.
    face.setAnalyserRunning(false);
    face.setSongClock(62);
    settle();
    EXPECT_EQ(boxOnScreen(), face.display().DisplayBackground);
    face.setAnalyserRunning(true);
    show(fft);
    EXPECT_EQ(boxOnScreen(), face.display().SpectrumView.OutputBitmap);
}

}  // namespace
}  // namespace nebrik
