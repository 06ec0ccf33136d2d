// SPDX-License-Identifier: GPL-3.0-or-later
// nebrik-soak [cycles] [folder...]: the real playback controller, decoder and audio library,
// without a device, through many load -> start -> play 2 s -> move-on cycles over every SAP file
// in the folders (the fixture tunes and, when present, the sample tunes), a file that does not
// exist and a file that is not a SAP file. Sound is rendered through AudioLibrary::renderMix,
// so two seconds of playing are two seconds of sound, not of waiting. Prints resident memory,
// open descriptors, threads, streams and effects after the first 50 cycles and at the end, and
// fails when the end figures are above those beyond noise.
#include <dirent.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "audio/AudioLibrary.h"
#include "decoder/SapLibrary.h"
#include "playback/PlaybackController.h"

namespace nebrik {
namespace {

constexpr int kDefaultCycles = 1000;
constexpr int kBaselineCycle = 50;
constexpr std::size_t kSampleRateHz = 44100;
constexpr std::size_t kPlayFrames = 2 * kSampleRateHz;
constexpr std::size_t kChunkFrames = 1024;
// Allocator and page-cache noise: resident memory may move this much without a leak. Under
// AddressSanitizer freed blocks wait in its quarantine (held small by the test's ASAN_OPTIONS)
// before they are reused, so more is noise there.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kRssNoiseKiB = 64 * 1024;
#else
constexpr long kRssNoiseKiB = 8 * 1024;
#endif

struct Figures {
    long rssKiB = 0;
    int fds = 0;
    int threads = 0;
    std::size_t streams = 0;
    std::size_t effects = 0;
};

long statusValue(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0)
            return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

int openDescriptors() {
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    int count = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.') ++count;
    }
    ::closedir(dir);
    return count - 1;  // the descriptor of the listing itself
}

Figures measure(const audio::AudioLibrary& audio) {
    const audio::AudioLibrary::Usage usage = audio.usage();
    return {statusValue("VmRSS"), openDescriptors(), static_cast<int>(statusValue("Threads")),
            usage.streams, usage.effects};
}

void print(const char* when, int cycle, const Figures& f) {
    std::printf("%-9s cycle %4d: rss %ld KiB, fds %d, threads %d, streams %zu, effects %zu\n", when,
                cycle, f.rssKiB, f.fds, f.threads, f.streams, f.effects);
    std::fflush(stdout);
}

bool flat(const Figures& start, const Figures& end) {
    return end.rssKiB - start.rssKiB <= kRssNoiseKiB && end.fds <= start.fds &&
           end.threads <= start.threads && end.streams <= start.streams &&
           end.effects <= start.effects;
}

std::vector<QByteArray> sapFilesIn(const QString& folder) {
    std::vector<QByteArray> files;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("*.sap"), QStringLiteral("*.SAP")}, QDir::Files, QDir::Name);
    for (const QString& name : names) files.push_back(QFile::encodeName(dir.filePath(name)));
    return files;
}

// Plays `frames` frames of the mix, as the device would have pulled them. True when any of it
// was not silence.
bool play(audio::AudioLibrary& audio, std::size_t frames) {
    static std::array<std::int16_t, 2 * kChunkFrames> buffer;
    bool heard = false;
    for (std::size_t done = 0; done < frames; done += kChunkFrames) {
        const std::size_t written =
            audio.renderMix(buffer.data(), std::min(kChunkFrames, frames - done));
        heard = heard || std::any_of(buffer.begin(), buffer.begin() + 2 * written,
                                     [](std::int16_t sample) { return sample != 0; });
    }
    return heard;
}

// One cycle: load, start, two seconds of sound with a subsong step half-way where the file has
// more, then moving on: stopped first on every other cycle, straight into the next load else.
// True when the cycle was heard.
bool cycle(PlaybackController& controller, audio::AudioLibrary& audio, const QByteArray& file,
           int index) {
    controller.LoadSong(file);
    if (controller.song().loadError.isEmpty()) controller.StartBClick();
    bool heard = play(audio, kPlayFrames / 2);
    if (controller.nextEnabled()) controller.NextBClick();
    heard = play(audio, kPlayFrames / 2) || heard;
    if (index % 2 == 0) controller.StopBClick();
    QCoreApplication::processEvents();
    return heard;
}

int run(int cycles, const std::vector<QByteArray>& files) {
    audio::AudioLibrary audio;
    if (!audio.init(audio::AudioLibrary::Options{.openDevice = false})) {
        std::fprintf(stderr, "nebrik-soak: audio: %s\n", audio.lastError().c_str());
        return 1;
    }
    SapLibrary sap;
    if (!sap.LoadSapLibrary()) {
        std::fprintf(stderr, "nebrik-soak: decoder: %s\n", sap.lastError().c_str());
        return 1;
    }
    PlaybackController controller(sap, audio);
    // Two effects on every new stream, as a listener with effects switched on has them.
    controller.setEffectsHook([&audio](audio::StreamHandle stream) {
        (void)audio.channelSetFX(stream, audio::EffectType::Echo);
        (void)audio.channelSetFX(stream, audio::EffectType::Reverb);
    });
    Figures baseline;
    int failedLoads = 0;
    int heardCycles = 0;
    for (int i = 1; i <= cycles; ++i) {
        if (cycle(controller, audio, files[std::size_t(i - 1) % files.size()], i)) ++heardCycles;
        if (!controller.song().loadError.isEmpty()) ++failedLoads;
        if (i == std::min(kBaselineCycle, cycles)) {
            baseline = measure(audio);
            print("baseline", i, baseline);
        }
    }
    const Figures end = measure(audio);
    print("end", cycles, end);
    std::printf("%d cycles over %zu files: %d heard, %d failed loads (the broken files)\n", cycles,
                files.size(), heardCycles, failedLoads);
    if (heardCycles == 0) {
        std::fprintf(stderr, "nebrik-soak: not one cycle made a sound\n");
        return 1;
    }
    if (!flat(baseline, end)) {
        std::fprintf(stderr, "nebrik-soak: the figures grew after cycle %d\n", kBaselineCycle);
        return 1;
    }
    std::printf("flat: resident memory within %ld KiB, nothing else grew\n", kRssNoiseKiB);
    return 0;
}

}  // namespace
}  // namespace nebrik

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int cycles = argc > 1 ? std::atoi(argv[1]) : nebrik::kDefaultCycles;
    if (cycles < 1) {
        std::fprintf(stderr, "usage: nebrik-soak [cycles] [folder...]\n");
        return 2;
    }
    QStringList folders;
    for (int i = 2; i < argc; ++i) folders << QString::fromLocal8Bit(argv[i]);
    if (folders.isEmpty())
        folders << QStringLiteral(NEBRIK_TUNES_DIR) << QStringLiteral(NEBRIK_SAMPLES_DIR);
    std::vector<QByteArray> files;
    for (const QString& folder : folders) {
        const std::vector<QByteArray> found = nebrik::sapFilesIn(folder);
        files.insert(files.end(), found.begin(), found.end());
    }
    if (files.empty()) {
        std::fprintf(stderr, "nebrik-soak: no SAP files in %s\n",
                     qPrintable(folders.join(QStringLiteral(", "))));
        return 2;
    }
    // The failing loads: a file that is gone and one that is not a SAP file.
    QTemporaryDir scratch;
    if (!scratch.isValid()) return 2;
    const QString notSap = scratch.filePath(QStringLiteral("not-a-tune.sap"));
    QFile file(notSap);
    if (!file.open(QIODevice::WriteOnly) || file.write("not a SAP file\n") < 0) return 2;
    file.close();
    files.push_back(QFile::encodeName(scratch.filePath(QStringLiteral("missing.sap"))));
    files.push_back(QFile::encodeName(notSap));
    // Spread the broken files among the good ones rather than at the end of every round.
    std::rotate(files.begin(), files.end() - 1, files.end());
    return nebrik::run(cycles, files);
}
