// SPDX-License-Identifier: GPL-3.0-or-later
// Echo: repeats at the set left/right delays, falling by the feedback, crossing sides in pan mode.
#include <cmath>

#include "audio/fx_support.h"

namespace nebrik::test::fx {
namespace {

using audio::EchoParams;

// Sends single-sample impulses through the echo and looks for them at the frames where they should
// return. delayFrames turns milliseconds into the expected frame, and loudestIn allows a small
// window around it, so a repeat that is off by a frame is reported with its real position. Timing
// and feedback are tested per channel, then the crossing of sides, the mix, and a change of delay
// in mid-signal. The last of these uses a sine, because a click shows up as a jump between
// neighbouring samples.
std::size_t delayFrames(float ms) {
    return static_cast<std::size_t>(std::lround(ms * kRate / 1000.0));
}

// Index of the largest magnitude in [from, to).
std::size_t loudestIn(const Samples& s, std::size_t from, std::size_t to) {
    // On a tie the earliest frame wins, and an empty range returns `from`.
    std::size_t best = from;
    for (std::size_t i = from; i < std::min(to, s.size()); ++i) {
        if (std::fabs(s[i]) > std::fabs(s[best])) best = i;
    }
    return best;
}

struct DelayCase {
    float leftMs;
    float rightMs;
    float feedbackPercent;
};

std::string caseName(const DelayCase& c) {
    return "left" + number(c.leftMs) + "ms_right" + number(c.rightMs) + "ms_feedback" +
           number(c.feedbackPercent);
}
void PrintTo(const DelayCase& c, std::ostream* out) { *out << caseName(c); }

class EchoDelays : public ::testing::TestWithParam<DelayCase> {};

TEST_P(EchoDelays, ImpulseReturnsAtEachChannelsDelayAndFallsByTheFeedback) {
    const DelayCase c = GetParam();
    EchoParams p;
    p.fWetDryMix = 100.0f;
    p.fFeedback = c.feedbackPercent;
    p.fLeftDelay = c.leftMs;
    p.fRightDelay = c.rightMs;
    auto echo = makeEffect(EffectType::Echo, p);
    ASSERT_NE(echo, nullptr);

    const std::size_t dl = delayFrames(c.leftMs), dr = delayFrames(c.rightMs);
    // Room for the third repeat on the slower side plus a margin: with 250 and 700 ms that is 3 *
    // 30870 + 100 frames.
    Samples io = stereoImpulse(3 * std::max(dl, dr) + 100);
    render(*echo, io);
    const double fb = c.feedbackPercent / 100.0;

    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch == 0 ? "left" : "right");
        const Samples out = channel(io, ch);
        const std::size_t d = ch == 0 ? dl : dr;
        for (int repeat = 1; repeat <= 3; ++repeat) {
            // The window reaches two frames to each side. Even the shortest delay, 1 ms or 44
            // frames, keeps the windows of successive repeats apart.
            const std::size_t at = loudestIn(out, repeat * d - 2, repeat * d + 3);
            EXPECT_EQ(at, repeat * d) << "repeat " << repeat;
            // The first repeat has not been through the feedback yet, so at 30 % the three are 1,
            // 0.3 and 0.09.
            EXPECT_NEAR(out[at], std::pow(fb, repeat - 1), 1e-4) << "repeat " << repeat;
        }
        // Nothing but the repeats: silence between them.
        EXPECT_LT(peak(slice(out, 0, d - 1)), 1e-6);
        // The slices leave the frames right next to a repeat out of the check.
        EXPECT_LT(peak(slice(out, d + 2, 2 * d - 1)), 1e-6);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, EchoDelays,
                         ::testing::Values(DelayCase{500, 500, 50}, DelayCase{250, 700, 30},
                                           DelayCase{1, 13, 90}, DelayCase{2000, 40, 75}),
                         CaseNamer());

TEST(Echo, PanModeAlternatesSidesAndDelaysOnEachRepeat) {
    EchoParams p;
    p.fWetDryMix = 100.0f;
    p.fFeedback = 50.0f;
    p.fLeftDelay = 100.0f;
    p.fRightDelay = 300.0f;
    const std::size_t dl = delayFrames(100), dr = delayFrames(300);
    for (int pan = 0; pan <= 1; ++pan) {
        SCOPED_TRACE(pan ? "pan" : "no pan");
        p.lPanDelay = pan;
        auto echo = makeEffect(EffectType::Echo, p);
        Samples io(2 * framesFor(1.2), 0.0f);
        // With the right input silent, anything heard on the right must have crossed over.
        io[0] = 1.0f;  // left only
        render(*echo, io);
        const Samples left = channel(io, 0), right = channel(io, 1);
        EXPECT_NEAR(left[dl], 1.0, 1e-4);
        if (pan) {
            // left at dl, right at dl + dr, left again at 2 dl + dr
            EXPECT_NEAR(right[dl + dr], 0.5, 1e-4);
            EXPECT_NEAR(left[2 * dl + dr], 0.25, 1e-4);
            // This is where the second repeat would land without pan, so silence here shows that
            // it really left the side.
            EXPECT_LT(std::fabs(left[2 * dl]), 1e-6);
            EXPECT_LT(peak(slice(right, 0, dl + dr - 1)), 1e-6);
        } else {
            EXPECT_NEAR(left[2 * dl], 0.5, 1e-4);
            EXPECT_LT(peak(right), 1e-6);
        }
    }
}

TEST(Echo, MixBlendsDryAndRepeats) {
    EchoParams p;
    p.fWetDryMix = 25.0f;
    p.fFeedback = 0.0f;
    p.fLeftDelay = p.fRightDelay = 10.0f;
    auto echo = makeEffect(EffectType::Echo, p);
    Samples io(2 * 2000, 0.0f);
    io[0] = io[1] = 1.0f;
    render(*echo, io);
    EXPECT_NEAR(io[0], 0.75, 1e-6);
    // Frame n of the left channel sits at index 2n; 10 ms is frame 441.
    EXPECT_NEAR(io[2 * delayFrames(10)], 0.25, 1e-6);
}

TEST(Echo, DelayChangeMovesTheRepeatsWithoutClicks) {
    EchoParams p;
    p.fFeedback = 40.0f;
    p.fLeftDelay = p.fRightDelay = 300.0f;
    auto echo = makeEffect(EffectType::Echo, p);
    Samples io = stereoSine(framesFor(2.0), 330.0, 0.5);
    // Two samples per frame and half of the duration make a quarter of the float count.
    const std::size_t half = io.size() / 4;  // frames
    echo->process(io.data(), half);
    p.fLeftDelay = 7.0f;
    p.fRightDelay = 1234.0f;
    echo->setParameters(&p);
    // The offset counts floats but the length counts frames. Splitting the render changes the
    // parameters while the delay lines are still full of the sine.
    echo->process(io.data() + 2 * half, io.size() / 2 - half);
    for (int ch = 0; ch < 2; ++ch) {
        const Samples out = channel(io, ch);
        const double before = maxStep(slice(out, half - framesFor(0.2), half));
        const double after = maxStep(slice(out, out.size() - framesFor(0.2), out.size()));
        // The largest step of the steady sine before and after the change sets the scale; a click
        // would exceed it by more than 5 %.
        EXPECT_LE(maxStep(slice(out, half, out.size())), 1.05 * std::max(before, after));
    }
    // The new delay is in force: an impulse now returns after 7 ms on the left.
    Samples probe(2 * framesFor(0.1), 0.0f);
    // Clears the remains of the sine, which would otherwise add to the probe. p still holds the 7
    // ms delay, so setting it again only alters mix and feedback.
    echo->reset();
    p.fWetDryMix = 100.0f;
    p.fFeedback = 0.0f;
    echo->setParameters(&p);
    probe[0] = 1.0f;
    render(*echo, probe);
    EXPECT_NEAR(channel(probe, 0)[delayFrames(7)], 1.0, 1e-6);
}

}  // namespace
}  // namespace nebrik::test::fx
