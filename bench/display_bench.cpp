// SPDX-License-Identifier: GPL-3.0-or-later
// Display costs: the drawing part of the 35 ms analyser tick and one 250 ms marquee step.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <array>
#include <cmath>
#include <vector>

#include "display/PlayerDisplay.h"
#include "display/PlayerFace.h"

namespace {

using nebrik::PlayerDisplay;
using nebrik::TdmData;
using nebrik::TSpectrum;

// 64 frames of a moving spectrum, so bars rise, fall and peaks hold as in playback.
std::vector<std::array<float, TSpectrum::kFftValues>> movingSpectrum() {
    std::vector<std::array<float, TSpectrum::kFftValues>> frames(64);
    for (size_t f = 0; f < frames.size(); ++f) {
        for (int i = 0; i < TSpectrum::kFftValues; ++i) {
            const double envelope = std::exp(-i / 120.0);
            frames[f][i] = static_cast<float>(
                0.06 * envelope * std::fabs(std::sin(0.21 * i + 0.37 * static_cast<double>(f))));
        }
    }
    return frames;
}

// RenderFrame into the off-screen bitmap plus the copy to a target of the box's size.
void BM_RenderFrame(benchmark::State& state) {
    PlayerDisplay display(TdmData::shared());
    display.SpectrumView.PeakMarkColor = QColor(192, 192, 192);
    display.SpectrumView.BarPitch = static_cast<int>(state.range(0));
    display.DrawSongClock(10 * 60 + 23);
    const auto frames = movingSpectrum();
    QImage screen(96, 45, QImage::Format_RGB32);
    QPainter painter(&screen);
    size_t frame = 0;
    for (auto _ : state) {
        display.SpectrumView.RenderFrame(&painter, frames[frame++ % frames.size()].data(), 10,
                                         false);
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.SetLabel(state.range(0) == 4 ? "21 bars (pitch 4)" : "86 bars (pitch 1)");
}
BENCHMARK(BM_RenderFrame)->Arg(4)->Arg(1);

// The whole tick on the face: compose, then repaint the analyser box (offscreen platform).
void BM_AnalyserTickOnFace(benchmark::State& state) {
    nebrik::PlayerFace face;
    face.setAnalyserRunning(true);
    face.show();
    const auto frames = movingSpectrum();
    size_t frame = 0;
    for (auto _ : state) {
        face.renderAnalyserFrame(frames[frame++ % frames.size()].data());
        face.paintFrame()->repaint();
    }
}
BENCHMARK(BM_AnalyserTickOnFace);

// One Timer3 step: rotate the title and compose the 160 x 15 strip.
void BM_MarqueeStep(benchmark::State& state) {
    PlayerDisplay display(TdmData::shared());
    display.MarqueeText =
        QString(30, QLatin1Char(' ')) +
        QStringLiteral("*** 12. \"Dovan Quorzo\" - \"Crystal Caverns (1987)\" ***");
    for (auto _ : state) {
        display.StepMarquee();
        benchmark::DoNotOptimize(display.MarqueeBitmap.constBits());
    }
}
BENCHMARK(BM_MarqueeStep);

// One second of the clock: fresh LCD picture, four digits and the colon, new backdrop.
void BM_DrawSongClock(benchmark::State& state) {
    PlayerDisplay display(TdmData::shared());
    std::int64_t seconds = 0;
    for (auto _ : state) {
        display.DrawSongClock(seconds++);
        benchmark::DoNotOptimize(display.DisplayBackground.constBits());
    }
}
BENCHMARK(BM_DrawSongClock);

}  // namespace
