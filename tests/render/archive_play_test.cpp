// SPDX-License-Identifier: GPL-3.0-or-later
// Every shared tune through the player's decoder with the default engine: its default subsong
// loads (the trial play included) and plays without the emulation stopping; it sounds wherever
// libgme makes it sound, and a tune of a type libgme refuses (D, S, R) is never silent.
// NEBRIK_ARCHIVE_PLAY_SECONDS sets the time per tune (10 s; some tunes are silent for their
// first seconds, so a sanitized build plays as long). Skipped without ../shared. Tunes that fail
// are listed with the reason.
#include <gtest/gtest.h>

#include <cstdio>

#include "decoder/DecoderEngine.h"
#include "render/EngineComparison.h"

namespace nebrik::test {
namespace {

TEST(ArchivePlay, EveryTunePlaysThroughTheDefaultEngine) {
    const std::vector<fs::path> tunes = sharedTunes();
    if (tunes.empty()) GTEST_SKIP() << "no shared tunes beside the project";
    const double seconds = secondsFromEnvironment("NEBRIK_ARCHIVE_PLAY_SECONDS", 10);
    const std::string engine(decoderEngineNames().front());
    std::vector<std::string> failures;
    for (const fs::path& tune : tunes) {
        const std::vector<std::uint8_t> file = fileBytes(tune);
        const SapParseResult parsed = parseSap(file);
        const EngineRender ours = renderWith(engine, tune, seconds);
        std::string failure = ours.error;
        double level = 0, theirLevel = -1;
        if (failure.empty()) {
            level = acLevel(ours.pcm);
            const char type = parsed.header ? parsed.header->type : '?';
            if (type == 'B' || type == 'C') {
                const EngineRender theirs = renderWith("libgme", tune, seconds);
                if (theirs.error.empty()) theirLevel = acLevel(theirs.pcm);
                if (level < kSilentLevel && theirLevel >= kSilentLevel) {
                    failure = "silent where libgme sounds";
                }
            } else if (level < kSilentLevel) {
                failure = std::string("type ") + type + " and silent";
            }
        }
        std::printf("%-82s %c %8.1f %8.1f %s\n", tune.filename().c_str(),
                    parsed.header ? parsed.header->type : '?', level, theirLevel, failure.c_str());
        if (!failure.empty()) failures.push_back(tune.filename().string() + ": " + failure);
    }
    std::printf("%zu tunes, %.0f s each, %zu failed\n", tunes.size(), seconds, failures.size());
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace nebrik::test
