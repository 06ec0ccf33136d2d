// SPDX-License-Identifier: GPL-3.0-or-later
// nebrik-render: renders a SAP tune, with effects, into a WAV file. It goes through the same
// decoder adapter and effects as the player, offline: no real-time mixer in between.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/render/OfflineRender.h"
#include "app/render/RenderOptions.h"
#include "app/render/WavFile.h"
#include "audio/EffectParams.h"
#include "decoder/DecoderEngine.h"
#include "decoder/SapLibrary.h"

namespace {

using nebrik::SapLibrary;
using nebrik::render::RenderOptions;

// Frames rendered between two looks at the interrupt flag, about 93 ms of sound (4096 / 44100).
constexpr std::size_t kChunkFrames = 4096;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// The shell convention of 128 plus the signal number, here SIGINT (2); SIGTERM ends with the same
// code.
constexpr int kExitInterrupted = 130;

// A handler may portably write only a flag of this type; volatile makes the render loop read it
// afresh on each pass.
volatile sig_atomic_t interrupted = 0;

void onInterrupt(int) { interrupted = 1; }

// Replaces the default action, which would end the process at once, so that render() can return
// normally and WavFile's destructor removes the temporary file.
void catchInterrupts() {
    struct sigaction action {};
    action.sa_handler = &onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int fail(const std::string& message, int code = kExitFailure) {
    std::fprintf(stderr, "nebrik-render: %s\n", message.c_str());
    return code;
}

// Prints one prefixed line per newline-separated warning, nothing for an empty string. The last
// piece has no newline, so find() gives npos and min() cuts it to the size: "a\nb" prints "a",
// then "b" from 2 to 3, and from = 4 ends the loop.
void warn(const std::string& warnings) {
    std::size_t from = 0;
    while (from < warnings.size()) {
        const std::size_t end = std::min(warnings.find('\n', from), warnings.size());
        std::fprintf(stderr, "nebrik-render: warning: %s\n",
                     warnings.substr(from, end - from).c_str());
        from = end + 1;
    }
}

// A progress line on a terminal; nothing when stderr is a file or a pipe.
class Progress {
public:
    explicit Progress(std::size_t totalFrames)
        : total_(totalFrames), enabled_(::isatty(STDERR_FILENO) == 1) {}
    void show(std::size_t doneFrames) {
        if (!enabled_) return;
        // max() keeps a zero-length render from dividing by zero. The line is redrawn only when
        // the whole percentage changes; the initial -1 lets 0% be shown too.
        const int percent = static_cast<int>(100 * doneFrames / std::max<std::size_t>(total_, 1));
        if (percent == shownPercent_) return;
        shownPercent_ = percent;
        std::fprintf(stderr, "\rRendering: %.1f of %.1f s (%d%%)", doneFrames / 44100.0,
                     total_ / 44100.0, percent);
        std::fflush(stderr);
    }
    // Ends the line that show() keeps rewriting with \r, so that a following message starts on a
    // line of its own.
    void finish() {
        if (enabled_ && shownPercent_ >= 0) std::fputc('\n', stderr);
    }

private:
    std::size_t total_;
    bool enabled_;
    int shownPercent_ = -1;
};

// Compares the files themselves, not the spelling of the paths, so a link to the input is caught
// as well. An output that does not exist yet, or a failed lookup, counts as different.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code error;
    return std::filesystem::exists(b, error) && std::filesystem::equivalent(a, b, error);
}

int render(const RenderOptions& options) {
    if (sameFile(options.inputPath, options.outputPath)) {
        return fail("the output file is the input file; choose another name");
    }
    SapLibrary decoder;
    if (!options.engine.empty() && !decoder.selectEngine(options.engine)) {
        std::string names;
        for (std::string_view name : nebrik::decoderEngineNames())
            names += (names.empty() ? "" : " or ") + std::string(name);
        return fail("unknown engine \"" + options.engine + "\" (choose " + names + ")", kExitUsage);
    }
    if (!decoder.LoadSapLibrary()) return fail(decoder.lastError());
    const nebrik::TSapMusicInfo* info = decoder.sapLoadMusicFile(options.inputPath.c_str());
    if (!info) return fail(decoder.lastError());
    warn(decoder.lastWarning());

    // A count below 1 is taken as one subsong, number 0.
    const int songCount = std::max(1, info->SongCount);
    if (options.song) {
        if (*options.song >= songCount) {
            return fail("there is no subsong " + std::to_string(*options.song) + ": " +
                        options.inputPath + " has " + std::to_string(songCount) +
                        (songCount == 1
                             ? " subsong (0)"
                             : " subsongs (0 to " + std::to_string(songCount - 1) + ")"));
        }
        decoder.sapPlaySong(*options.song);
        warn(decoder.lastWarning());
    }

    nebrik::render::OfflineRender renderer(decoder);
    for (const nebrik::render::EffectRequest& effect : options.effects) {
        const std::string name(nebrik::audio::effectName(effect.type));
        // Checked ahead of addEffect(), so that a refusal there can be reported as an unknown
        // effect.
        if (!nebrik::audio::paramsInRange(effect.type, effect.record.data())) {
            return fail("cannot set the parameters of " + name + ": they are out of range");
        }
        if (!renderer.addEffect(effect.type, effect.record.data())) {
            return fail("cannot apply " + name + ": unknown effect");
        }
    }

    // Opened only after the tune, subsong and effects are accepted. Any return before commit()
    // succeeds lets the destructor delete the temporary file.
    nebrik::render::WavFile wav;
    if (!wav.open(options.outputPath)) return fail(wav.error());
    // Rounds to the nearest frame: 1.5 s gives 66150.
    const auto totalFrames = static_cast<std::size_t>(std::llround(options.seconds * 44100.0));
    Progress progress(totalFrames);
    std::vector<std::int16_t> pcm(2 * kChunkFrames);
    for (std::size_t done = 0; done < totalFrames;) {
        if (interrupted) {
            progress.finish();
            return fail("interrupted; no file written", kExitInterrupted);
        }
        // The last chunk may be short: 44100 frames make ten chunks of 4096 and one of 3140.
        const std::size_t frames = std::min(kChunkFrames, totalFrames - done);
        renderer.render(pcm.data(), frames);
        if (!wav.append(pcm.data(), frames)) return fail(wav.error());
        done += frames;
        progress.show(done);
    }
    progress.finish();
    if (!wav.commit()) return fail(wav.error());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    catchInterrupts();
    const nebrik::render::ParseResult parsed = nebrik::render::parseCommandLine(argc, argv);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "nebrik-render: %s\n%s", parsed.error.c_str(), nebrik::render::kUsage);
        return kExitUsage;
    }
    // Requested help goes to stdout with status 0, while a parse error, tested first, sends the
    // usage to stderr.
    if (parsed.options.showHelp) {
        std::fputs(nebrik::render::kUsage, stdout);
        return 0;
    }
    return render(parsed.options);
}
