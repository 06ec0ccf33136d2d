// SPDX-License-Identifier: GPL-3.0-or-later
// Tunes our header check once refused although libgme plays them (type C tunes whose code
// starts at PLAYER+3, players called less often than once a frame): nebrik-render, told to use
// libgme, writes the very samples libgme makes of the untouched file. The archive's index marks
// them "refused-but-plays" (with others that libgme stops on an illegal instruction, which our
// own engine plays); the test skips when the archive is not beside the project.
#include <gme/gme.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "decoder/SapHeader.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRateHz = 44100;
constexpr int kSeconds = 4;
constexpr std::size_t kWavHeaderBytes = 44;

std::vector<std::uint8_t> readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The archive's files whose line in INDEX.tsv gives `why`.
std::vector<fs::path> archiveTunesMarked(const std::string& why) {
    const fs::path archive = samplesDir().parent_path() / "sap-archive";
    std::ifstream index(archive / "INDEX.tsv");
    std::vector<fs::path> tunes;
    std::string line;
    while (std::getline(index, line)) {
        std::istringstream fields(line);
        std::string file;
        std::string mark;
        if (std::getline(fields, file, '\t') && std::getline(fields, mark) && mark == why) {
            tunes.push_back(archive / file);
        }
    }
    return tunes;
}

// libgme's own render of the file as it stands, `frames` stereo frames of `track`.
std::vector<std::int16_t> libgmeRender(const std::vector<std::uint8_t>& file, int track,
                                       std::size_t frames) {
    Music_Emu* emu = nullptr;
    if (gme_open_data(file.data(), static_cast<long>(file.size()), &emu, kRateHz) != nullptr) {
        return {};
    }
    // The player keeps a tune's silence; libgme would otherwise skip a silent start.
    gme_ignore_silence(emu, 1);
    std::vector<std::int16_t> pcm(2 * frames);
    const bool played = gme_start_track(emu, track) == nullptr &&
                        gme_play(emu, static_cast<int>(pcm.size()), pcm.data()) == nullptr;
    gme_delete(emu);
    return played ? pcm : std::vector<std::int16_t>{};
}

std::vector<std::int16_t> wavSamples(const fs::path& wav) {
    const std::vector<std::uint8_t> bytes = readBytes(wav);
    if (bytes.size() <= kWavHeaderBytes) return {};
    std::vector<std::int16_t> pcm((bytes.size() - kWavHeaderBytes) / 2);
    for (std::size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<std::int16_t>(bytes[kWavHeaderBytes + 2 * i] |
                                           (bytes[kWavHeaderBytes + 2 * i + 1] << 8));
    }
    return pcm;
}

TEST(LibgmeMatch, TunesOnceRefusedPlaySampleForSampleAsLibgmeDoes) {
    const std::vector<fs::path> tunes = archiveTunesMarked("refused-but-plays");
    if (tunes.empty()) GTEST_SKIP() << "no shared archive beside the project";
    std::string folder = (fs::temp_directory_path() / "nebrik-libgme-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    const fs::path out = fs::path(folder) / "out.wav";
    int compared = 0;
    for (const fs::path& tune : tunes) {
        SCOPED_TRACE(tune.filename().string());
        const std::vector<std::uint8_t> file = readBytes(tune);
        const SapParseResult parsed = parseSap(file);
        ASSERT_TRUE(parsed.header) << parsed.error;
        const bool slowPlayer =
            parsed.header->fastplayLines.value_or(0) > SapHeader::kPalLinesPerFrame;
        if (parsed.header->type != 'C' && !slowPlayer) continue;
        ++compared;
        const std::vector<std::int16_t> expected =
            libgmeRender(file, parsed.header->defaultSong, kSeconds * kRateHz);
        ASSERT_FALSE(expected.empty()) << "libgme does not play it";

        const std::string command = "'" + binPath("nebrik-render").string() + "' '" +
                                    tune.string() + "' '" + out.string() + "' --engine libgme" +
                                    " --seconds " + std::to_string(kSeconds) + " 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        const std::vector<std::int16_t> written = wavSamples(out);
        ASSERT_EQ(written.size(), expected.size());
        std::size_t at = 0;
        while (at < written.size() && written[at] == expected[at]) ++at;
        EXPECT_EQ(at, written.size()) << "first differing frame " << at / 2;
        // Not silence matched against silence: the tune has sound.
        std::int32_t peak = 0;
        for (const std::int16_t s : written) peak = std::max<std::int32_t>(peak, std::abs(s));
        EXPECT_GT(peak, 1000);
    }
    fs::remove_all(folder);
    EXPECT_GT(compared, 0) << "the index marks no type C or slow-player tune";
}

}  // namespace
}  // namespace nebrik::test
