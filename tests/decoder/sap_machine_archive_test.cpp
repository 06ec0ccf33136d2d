// SPDX-License-Identifier: GPL-3.0-or-later
// Real tunes from the shared archive sample and the sample folder on our machine: each one's
// default song plays for a while without the machine stopping it. Skipped when ../shared is
// absent. NEBRIK_ARCHIVE_SECONDS sets the emulated time per tune (60 s unless given, 10 s in
// the sanitized build). Prints what each tune wrote and the machine's speed; failing tunes are
// listed with their reasons.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "decoder/SapMachineRig.h"
#include "support/SharedTunes.h"

namespace nebrik::test {
namespace {

namespace fs = std::filesystem;

// A sanitized machine runs far slower (the thread sanitizer's the slowest of all).
#if defined(__SANITIZE_THREAD__)
constexpr double kDefaultSeconds = 2;
#elif defined(__SANITIZE_ADDRESS__)
constexpr double kDefaultSeconds = 10;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr double kDefaultSeconds = 2;
#elif __has_feature(address_sanitizer)
constexpr double kDefaultSeconds = 10;
#else
constexpr double kDefaultSeconds = 60;
#endif
#else
constexpr double kDefaultSeconds = 60;
#endif

double secondsPerTune() {
    const char* given = std::getenv("NEBRIK_ARCHIVE_SECONDS");
    const double seconds = given != nullptr ? std::atof(given) : kDefaultSeconds;
    return seconds > 0 ? seconds : kDefaultSeconds;
}

struct TuneRun {
    std::string error;  // empty when the song played throughout
    double speed = 0;   // emulated time / wall time
    std::int64_t writes = 0;
    std::int64_t speakerChanges = 0;
    std::int64_t covoxWrites = 0;
};

TuneRun playDefaultSong(const fs::path& path, double seconds) {
    TuneRun run;
    const std::vector<std::uint8_t> file = readFile(path);
    const SapParseResult parsed = parseSap(file);
    if (!parsed.header) {
        run.error = "refused by the parser: " + parsed.error;
        return run;
    }
    SapWriteLog log(false);
    auto player = std::make_unique<SapMachinePlayer>(log, &log);
    SapMachineStatus status = player->load(*parsed.header, file);
    if (status.ok) status = player->startSong(parsed.header->defaultSong);
    const auto total = static_cast<std::int64_t>(seconds * player->clockHz());
    const std::int64_t slice = total / 100 + 1;  // as an audio thread would ask
    const auto begin = std::chrono::steady_clock::now();
    while (status.ok && player->cycle() < total) {
        status = player->runUntil(std::min(total, player->cycle() + slice));
    }
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - begin;
    if (!status.ok) run.error = std::string(status.error);
    run.speed = seconds / std::max(wall.count(), 1e-9);
    run.writes = log.writeCount;
    run.speakerChanges = log.speakerChanges;
    run.covoxWrites = log.covoxWrites;
    return run;
}

TEST(SapMachineArchive, EveryTunePlaysItsDefaultSongWithoutStopping) {
    const std::vector<fs::path> tunes = sharedTunes();
    if (tunes.empty()) GTEST_SKIP() << "no shared tunes beside the project";
    const double seconds = secondsPerTune();
    std::vector<std::string> failures;
    for (const fs::path& tune : tunes) {
        const TuneRun run = playDefaultSong(tune, seconds);
        std::printf("%-76s %8lld POKEY %8lld speaker %8lld COVOX %6.0fx real time %s\n",
                    tune.filename().c_str(), static_cast<long long>(run.writes),
                    static_cast<long long>(run.speakerChanges),
                    static_cast<long long>(run.covoxWrites), run.speed, run.error.c_str());
        if (!run.error.empty()) failures.push_back(tune.filename().string() + ": " + run.error);
    }
    std::printf("%zu tunes, %.0f s each, %zu stopped\n", tunes.size(), seconds, failures.size());
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

}  // namespace
}  // namespace nebrik::test
