// SPDX-License-Identifier: GPL-3.0-or-later
// Our engine against libgme where libgme plays the tune right: type B and C tunes at PAL that
// touch none of WSYNC, VCOUNT, RANDOM and two-tone. The two renders' log-magnitude spectrograms
// must agree closely (cosine similarity per 20 ms frame, averaged): at least 0.90 in the median
// and 0.80 for every tune. NEBRIK_SIMILARITY_SECONDS sets the time compared per tune (20 s; a
// sanitized build takes every sixth tune only). A tune libgme cannot play, or plays silent, is
// no reference and is left out. Skipped without ../shared.
#include <gtest/gtest.h>

#include <cstdio>

#include "render/EngineComparison.h"

namespace nebrik::test {
namespace {

constexpr double kMedianBound = 0.90;
constexpr double kEveryTuneBound = 0.80;

// A known likeness: the same render is 1, silence against sound is 0, silence against silence
// is not compared, and another tune or the same tune a fifth higher (every third sample left
// out) falls below the bound for every tune.
TEST(EngineSimilarity, MeasureTellsLikeFromUnlike) {
    if (!fs::exists(tunePath("demo.sap"))) GTEST_SKIP() << "the fixture tunes are not built";
    const EngineRender ours = renderWith("nebrik", tunePath("demo.sap"), 6);
    const EngineRender other = renderWith("nebrik", tunePath("stereo.sap"), 6);
    ASSERT_TRUE(ours.error.empty() && other.error.empty()) << ours.error << other.error;
    std::vector<std::int16_t> silent(ours.pcm.size(), 0);
    std::vector<std::int16_t> fifth;
    for (std::size_t frame = 0; frame < ours.pcm.size() / 2; ++frame) {
        if (frame % 3 == 2) continue;
        fifth.push_back(ours.pcm[2 * frame]);
        fifth.push_back(ours.pcm[2 * frame + 1]);
    }
    fifth.resize(ours.pcm.size(), 0);

    const Similarity same = spectrogramSimilarity(ours.pcm, ours.pcm);
    EXPECT_NEAR(same.mean, 1.0, 1e-9);
    EXPECT_GT(same.frames, 250u);
    EXPECT_EQ(spectrogramSimilarity(ours.pcm, silent).mean, 0.0);
    EXPECT_EQ(spectrogramSimilarity(silent, silent).frames, 0u);
    EXPECT_LT(spectrogramSimilarity(ours.pcm, other.pcm).mean, kEveryTuneBound);
    EXPECT_LT(spectrogramSimilarity(ours.pcm, fifth).mean, kEveryTuneBound);
}

TEST(EngineSimilarity, AgreesWithLibgmeWhereLibgmeIsRight) {
    const std::vector<fs::path> tunes = sharedTunes();
    if (tunes.empty()) GTEST_SKIP() << "no shared tunes beside the project";
    const double seconds = secondsFromEnvironment("NEBRIK_SIMILARITY_SECONDS", 20);
    const std::size_t stride = kSanitizedBuild ? 6 : 1;
    std::vector<double> values;
    for (std::size_t i = 0; i < tunes.size(); i += stride) {
        const fs::path& tune = tunes[i];
        const TuneScan scan = scanTune(tune, seconds);
        if (!libgmeIsRight(scan)) continue;
        const EngineRender ours = renderWith("nebrik", tune, seconds);
        const EngineRender theirs =
            renderWith("libgme", tune, seconds, firstPeriodFrames(*scan.header));
        if (!theirs.error.empty()) {  // an undocumented opcode, say: libgme is no reference
            std::printf("%-80s libgme: %s\n", tune.filename().c_str(), theirs.error.c_str());
            continue;
        }
        if (acLevel(theirs.pcm) < kSilentLevel) {
            std::printf("%-80s libgme: silent\n", tune.filename().c_str());
            continue;
        }
        ASSERT_TRUE(ours.error.empty()) << tune << ": " << ours.error;
        const Similarity s = spectrogramSimilarity(ours.pcm, theirs.pcm);
        std::printf("%-80s %.3f\n", tune.filename().c_str(), s.mean);
        if (s.frames == 0) continue;  // silent in both: nothing to compare
        values.push_back(s.mean);
        EXPECT_GE(s.mean, kEveryTuneBound) << tune;
    }
    ASSERT_FALSE(values.empty());
    const double middle = median(values);
    std::printf("%zu tunes, %.0f s each: median %.3f, lowest %.3f\n", values.size(), seconds,
                middle, *std::min_element(values.begin(), values.end()));
    EXPECT_GE(middle, kMedianBound);
}

}  // namespace
}  // namespace nebrik::test
