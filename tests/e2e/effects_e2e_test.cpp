// SPDX-License-Identifier: GPL-3.0-or-later
// The real player under X with SDL's disk driver: the E key puts the echo on the playing tune
// and takes it off again; a held R puts the reverb on once, and its time slider, dragged with the
// mouse in the parameter window, lengthens the tail. All heard in the sound the player writes.
#include <gtest/gtest.h>

#include <QThread>
#include <cmath>
#include <vector>

#include "display/FaceLayout.h"
#include "e2e/AudioMatch.h"
#include "e2e/Waiting.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

constexpr std::size_t kRate = 44100;
constexpr std::size_t kEchoDelayFrames = kRate / 2;  // the echo's default 500 ms

std::vector<double> leftChannel(const Pcm& pcm, std::size_t from, std::size_t frames) {
    std::vector<double> out(frames);
    for (std::size_t i = 0; i < frames; ++i) out[i] = pcm[2 * (from + i)];
    return out;
}

// How far the reference (the tune without effects) is ahead of the heard frames from `at`: the
// heard sound starts later, by the player's start-up silence.
std::optional<std::ptrdiff_t> alignment(const Pcm& heard, std::size_t at, const Pcm& ref) {
    const Pcm probe(heard.begin() + std::ptrdiff_t(2 * at),
                    heard.begin() + std::ptrdiff_t(2 * (at + 1024)));
    const auto found = findFrames(ref, probe, 0, 1024);
    if (!found) return std::nullopt;
    return std::ptrdiff_t(*found) - std::ptrdiff_t(at);
}

// The lag (from 10 ms on) at which what the heard sound adds to the dry tune correlates best
// with the dry tune: an echo's delay.
std::size_t strongestAddedLag(const std::vector<double>& heard, const std::vector<double>& dry,
                              std::size_t maxLag) {
    double dd = 0, hd = 0;
    for (std::size_t i = maxLag; i < heard.size(); ++i) {
        dd += dry[i] * dry[i];
        hd += heard[i] * dry[i];
    }
    const double gain = dd > 0 ? hd / dd : 0.0;
    std::vector<double> added(heard.size());
    for (std::size_t i = 0; i < heard.size(); ++i) added[i] = heard[i] - gain * dry[i];
    std::size_t best = 0;
    double bestValue = -1e300;
    for (std::size_t lag = 441; lag <= maxLag; ++lag) {
        double c = 0;
        for (std::size_t i = maxLag; i < heard.size(); ++i) c += added[i] * dry[i - lag];
        if (c > bestValue) {
            bestValue = c;
            best = lag;
        }
    }
    return best;
}

TEST(EffectsE2E, EKeyPutsTheEchoOnThePlayingTuneAndTakesItOff) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (xvfb-run)";
    const Pcm ref = renderReference("demo.sap", 0, 40);
    ASSERT_FALSE(ref.empty());
    PlayerEnvironment env;
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({QString::fromStdString(tunePath("demo.sap").string())}));
    const QString window = player.waitForWindow();
    ASSERT_FALSE(window.isEmpty());
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    auto press = [&](const char* key) {
        runTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(key)});
        return player.audio().size() / 2;
    };
    auto playUntil = [&](std::size_t frames) { ASSERT_TRUE(player.waitForAudio(0, frames)); };

    playUntil(2 * kRate);
    const std::size_t echoOn = press("e");
    // Well after the ring and one echo delay: 2.5 s of sound to look at.
    const std::size_t from = echoOn + kRate;
    const std::size_t frames = 2 * kRate + kEchoDelayFrames;
    playUntil(from + frames + kRate / 4);
    const Pcm heard = player.audio();
    // Off again before the echoed sound is examined: the player plays on while the test computes,
    // and the key must come while the reference still covers what is heard.
    const std::size_t echoOff = press("e");
    playUntil(echoOff + kRate + 2048);
    const Pcm heardAfterOff = player.audio();

    const auto before = alignment(heard, echoOn - kRate / 2, ref);
    ASSERT_TRUE(before.has_value()) << "the tune plays as the decoder renders it before E";
    ASSERT_LT(from + *before + frames, ref.size() / 2);
    const std::size_t lag =
        strongestAddedLag(leftChannel(heard, from, frames),
                          leftChannel(ref, from + *before, frames), kEchoDelayFrames + kRate / 10);
    EXPECT_NEAR(double(lag), double(kEchoDelayFrames), 64.0) << "the echo's delayed copy";
    EXPECT_FALSE(findFrames(ref,
                            Pcm(heard.begin() + std::ptrdiff_t(2 * from),
                                heard.begin() + std::ptrdiff_t(2 * (from + 1024))),
                            0, 1024)
                     .has_value())
        << "the echoed sound is not the dry tune";

    const std::size_t check = echoOff + kRate / 2;
    ASSERT_LT(check + *before + 1024, ref.size() / 2) << "the reference covers the check";
    EXPECT_TRUE(alignment(heardAfterOff, check, ref).has_value())
        << "the dry tune again after E again";
}

// Root mean square of both channels over [from, to) frames.
double rmsOver(const Pcm& pcm, std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = 2 * from; i < 2 * to; ++i) sum += double(pcm[i]) * pcm[i];
    return to > from ? std::sqrt(sum / double(2 * (to - from))) : 0.0;
}

// The first frame from `from` on with a sample louder than `threshold`: the tone's onset.
std::optional<std::size_t> firstLoudFrame(const Pcm& pcm, std::size_t from, int threshold) {
    for (std::size_t i = 2 * from; i < pcm.size(); ++i)
        if (std::abs(int(pcm[i])) > threshold) return i / 2;
    return std::nullopt;
}

// The fixture plays a steady tone for two seconds, then nothing: what is heard after that is the
// reverb's tail alone.
TEST(EffectsE2E, HeldRPutsTheReverbOnOnceAndADraggedTimeSliderLengthensItsTail) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (xvfb-run)";
    constexpr double kToneSeconds = 2.0;
    constexpr int kLoud = 1000;
    PlayerEnvironment env;
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({QString::fromStdString(tunePath("shortsilent.sap").string())}));
    const QString window = player.waitForWindow();
    ASSERT_FALSE(window.isEmpty());
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    // Held well past the keyboard's repeat delay: the repeats must not toggle it back and forth.
    runTool(QStringLiteral("xdotool"), {QStringLiteral("keydown"), QStringLiteral("r")});
    QThread::msleep(2500);
    runTool(QStringLiteral("xdotool"), {QStringLiteral("keyup"), QStringLiteral("r")});

    // The tail of one play of the tone, from 0.3 s to 1.3 s after it ends.
    const auto tailAfter = [&](std::size_t from) -> std::optional<double> {
        EXPECT_TRUE(player.waitForAudio(from, std::size_t(5 * kRate)));
        const Pcm heard = player.audio();
        const std::optional<std::size_t> onset = firstLoudFrame(heard, from, kLoud);
        if (!onset) return std::nullopt;
        const std::size_t end = *onset + std::size_t(kToneSeconds * kRate);
        if (!player.waitForAudio(0, end + 2 * kRate)) return std::nullopt;
        return rmsOver(player.audio(), end + std::size_t(0.3 * kRate),
                       end + std::size_t(1.3 * kRate));
    };
    // The first play began before the reverb was on: play it again from its start.
    player.click(face::middleOf(face::kStopButton));
    player.click(face::middleOf(face::kStartButton));
    const std::optional<double> shortTail = tailAfter(player.audio().size() / 2);
    ASSERT_TRUE(shortTail.has_value()) << "the tone plays";
    EXPECT_GT(*shortTail, 2.0) << "the reverb is on after the held key";

    // EF, the Reverb page, and the Time slider's thumb (1000 ms) dragged to its right end.
    player.click(face::middleOf(face::kEffectsKey));
    const QString effects = runTool(
        QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
         QStringLiteral("--name"), QStringLiteral("Effects parameters$")});
    ASSERT_FALSE(effects.isEmpty()) << "the parameter window is shown";
    const QString id = effects.split(QLatin1Char('\n')).first();
    auto mouse = [&](const QStringList& steps) {
        runTool(QStringLiteral("xdotool"),
                QStringList{QStringLiteral("mousemove"), QStringLiteral("--window"), id} + steps);
    };
    mouse(
        {QStringLiteral("32"), QStringLiteral("28"), QStringLiteral("click"), QStringLiteral("1")});
    mouse({QStringLiteral("157"), QStringLiteral("106"), QStringLiteral("mousedown"),
           QStringLiteral("1")});
    for (const char* x : {"200", "260", "320", "400"})
        mouse({QLatin1String(x), QStringLiteral("106")});
    runTool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});

    player.click(face::middleOf(face::kStopButton));
    player.click(face::middleOf(face::kStartButton));
    const std::optional<double> longTail = tailAfter(player.audio().size() / 2);
    ASSERT_TRUE(longTail.has_value()) << "the tone plays again";
    EXPECT_GT(*longTail, 4.0 * *shortTail) << "a three times longer reverb time rings on longer";
}

}  // namespace
}  // namespace nebrik::test
