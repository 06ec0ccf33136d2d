// SPDX-License-Identifier: GPL-3.0-or-later
// nebrik-render without effects writes the decoder's own samples, from the first frame on, for
// the fixture tunes and the real sample tunes (when present).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "decoder/SapLibrary.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

namespace fs = std::filesystem;

// Renders each tune twice, once in this process through SapLibrary and once with the nebrik-render
// program into a temporary WAV, then compares the two sample lists index by index. Both lists hold
// interleaved left and right 16-bit samples, and an empty list stands for failure. The in-process
// render goes first, so a tune it refuses is passed over before the program starts. Both sides are
// asked for the same 132377 frames, which the decoder makes in 132 calls of 1000 and a last one of
// 377.
constexpr std::size_t kFrames = 3 * 44100 + 77;  // not a whole number of any block size
constexpr std::size_t kWavHeaderBytes = 44;

// The decoder's render of its default subsong, in calls of a size the renderer does not use.
std::vector<std::int16_t> decoderRender(const fs::path& tune, std::size_t frames) {
    SapLibrary decoder;
    if (!decoder.LoadSapLibrary() || !decoder.sapLoadMusicFile(tune.c_str())) return {};
    std::vector<std::int16_t> pcm(2 * frames);
    constexpr std::size_t kCallFrames = 1000;
    for (std::size_t done = 0; done < frames; done += kCallFrames) {
        const std::size_t n = std::min(kCallFrames, frames - done);
        // The buffer holds two samples per frame: with 3000 frames done, the next call writes from
        // sample 6000 on.
        decoder.sapRenderBuffer(pcm.data() + 2 * done, static_cast<std::int32_t>(n));
    }
    return pcm;
}

std::vector<std::int16_t> wavSamples(const fs::path& wav) {
    std::vector<std::int16_t> pcm;
    FILE* file = std::fopen(wav.c_str(), "rb");
    if (!file) return pcm;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    if (size > static_cast<long>(kWavHeaderBytes)) {
        pcm.resize((static_cast<std::size_t>(size) - kWavHeaderBytes) / 2);
        std::fseek(file, kWavHeaderBytes, SEEK_SET);
        // After a short read the rest of the buffer would be zeros, so all of it is dropped and
        // the size check in the test fails.
        if (std::fread(pcm.data(), 2, pcm.size(), file) != pcm.size()) pcm.clear();
    }
    std::fclose(file);
    return pcm;  // little-endian samples, as the machine's
}

std::size_t firstDifference(const std::vector<std::int16_t>& a,
                            const std::vector<std::int16_t>& b) {
    // Stops at the end of the shorter list, so a result of a.size() means equality only when the
    // sizes match. The test therefore asserts the sizes first.
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return i;
}

std::vector<fs::path> tunesToCompare() {
    std::vector<fs::path> tunes;
    for (const char* name :
         {"demo.sap", "mono3.sap", "stereo.sap", "fastplay.sap", "nodate.sap", "shortsilent.sap"}) {
        tunes.push_back(tunePath(name));
    }
    if (haveSamples()) {
        for (const auto& entry : fs::directory_iterator(samplesDir())) {
            if (entry.path().extension() == ".sap") tunes.push_back(entry.path());
        }
    }
    return tunes;
}

TEST(RenderMatchesDecoder, EveryTuneSampleForSampleFromTheFirstFrame) {
    if (!fs::exists(tunePath("demo.sap"))) GTEST_SKIP() << "the fixture tunes are not built";
    std::string pattern = (fs::temp_directory_path() / "nebrik-match-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path out = fs::path(pattern) / "out.wav";
    int compared = 0;
    for (const fs::path& tune : tunesToCompare()) {
        SCOPED_TRACE(tune.string());
        const std::vector<std::int16_t> expected = decoderRender(tune, kFrames);
        if (expected.empty()) continue;  // a tune the decoder refuses
        // The length travels as decimal text with six places: 132377 / 44100 becomes 3.001746,
        // which times 44100 is 132376.9986. The size check below thus needs the nearest whole
        // frame, not the one below.
        const std::string command = "'" + binPath("nebrik-render").string() + "' '" +
                                    tune.string() + "' '" + out.string() + "' --seconds " +
                                    std::to_string(kFrames / 44100.0) + " 2>/dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        const std::vector<std::int16_t> written = wavSamples(out);
        ASSERT_EQ(written.size(), expected.size());
        const std::size_t at = firstDifference(written, expected);
        EXPECT_EQ(at, expected.size()) << "first differing frame " << at / 2;
        ++compared;
    }
    fs::remove_all(pattern);
    // Refused tunes are skipped without failing, so this count keeps the test from passing with
    // little or nothing compared.
    EXPECT_GE(compared, 6) << "the fixture tunes at least";
}

}  // namespace
}  // namespace nebrik::test
