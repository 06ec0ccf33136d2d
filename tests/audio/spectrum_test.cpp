// SPDX-License-Identifier: GPL-3.0-or-later
// The FFT of what is heard: bin placement and scale, exact zeros for silence, taken where the
// device has got to (not from sound still queued), after effects and before the volume.
#include <algorithm>
#include <array>

#include "audio/audio_support.h"

namespace nebrik::test::audio_lib {
namespace {

// Renders sources with known tones or silence and checks the 1024 bins the library reports for a
// stream. The spectrum covers the last 2048 frames heard, so each test renders enough for that
// window to hold just the part it asks about. A bin is about 21.53 Hz wide, which puts 1000 Hz at
// 46.44 and so in bin 46.
constexpr double kBinHz = 44100.0 / 2048.0;
using Spectrum = std::array<float, 1024>;

class SpectrumOfStream : public DeviceFreeLibrary {
protected:
    Spectrum fft(StreamHandle stream) {
        Spectrum bins;
        // No expected value is negative, so a bin the library failed to write stands out and also
        // fails allZero().
        bins.fill(-1.0f);
        EXPECT_TRUE(library.channelGetFFT2048(stream, bins.data()));
        return bins;
    }
    static std::size_t loudestBin(const Spectrum& bins) {
        return static_cast<std::size_t>(std::max_element(bins.begin(), bins.end()) - bins.begin());
    }
    static bool allZero(const Spectrum& bins) {
        return std::all_of(bins.begin(), bins.end(), [](float v) { return v == 0.0f; });
    }
};

TEST_F(SpectrumOfStream, OneKilohertzPeaksAtItsBinWithAboutItsAmplitude) {
    Source source(sineSource(1000.0, 0.5));
    const StreamHandle stream = play(source);
    render(library, 8192);
    const Spectrum bins = fft(stream);
    EXPECT_EQ(loudestBin(bins), static_cast<std::size_t>(std::lround(1000.0 / kBinHz)));
    // 1 kHz lies 0.44 bin off centre, where a Hann window reads at most 1.4 dB low.
    EXPECT_GT(bins[46], 0.5 * 0.83);
    // The bounds come to 0.415 and 0.505. 1.4 dB low is a factor of about 0.85, so 0.83 leaves a
    // little room below it.
    EXPECT_LE(bins[46], 0.5 * 1.01);
}

TEST_F(SpectrumOfStream, FullScaleSineOnABinCentreReadsOneWithHannSidebins) {
    constexpr std::size_t kBin = 93;
    // Bin 93 is about 2002.6 Hz, a whole number of periods in 2048 frames, so the tone does not
    // leak beyond its neighbours. The amplitude of 32767 / 32768 keeps the peak within 16 bits.
    Source source(sineSource(kBin * kBinHz, 32767.0 / 32768.0));
    const StreamHandle stream = play(source);
    render(library, 5000);
    const Spectrum bins = fft(stream);
    EXPECT_NEAR(bins[kBin], 1.0, 0.005);
    EXPECT_NEAR(bins[kBin - 1], 0.5, 0.005);  // a Hann window spreads a centred tone 1/4, 1/2, 1/4
    EXPECT_NEAR(bins[kBin + 1], 0.5, 0.005);
    for (std::size_t k : {std::size_t{0}, kBin - 10, kBin + 10, std::size_t{1023}}) {
        EXPECT_LT(bins[k], 1e-3) << "bin " << k;
    }
}

TEST_F(SpectrumOfStream, DigitalSilenceReadsExactlyZeroInEveryBin) {
    Source source([](std::uint64_t n) {
        // A tone for 4096 frames, then silence.
        return n < 4096 ? sineSource(3000.0, 0.8)(n) : Frame{0, 0};
    });
    const StreamHandle stream = play(source);
    render(library, 4096);
    const Spectrum tone = fft(stream);
    EXPECT_GT(tone[loudestBin(tone)], 0.1f);
    // Exactly one window: it now covers frames 4096 to 6143, and a single tone sample left in it
    // would make bins differ from zero.
    render(library, 2048);
    EXPECT_TRUE(allZero(fft(stream)));
}

TEST_F(SpectrumOfStream, FollowsWhatHasBeenHeardNotWhatIsQueued) {
    constexpr std::uint64_t kSilentFrames = 8192;
    Source source([](std::uint64_t n) {
        return n < kSilentFrames ? Frame{0, 0} : sineSource(2000.0, 0.5)(n);
    });
    const StreamHandle stream = play(source);
    render(library, kSilentFrames);
    ASSERT_GT(source.framesPulled.load(), kSilentFrames) << "the tone is already queued";
    EXPECT_TRUE(allZero(fft(stream)));
    // The window moves on to frames 8192 to 10239, which are all tone. 2000 Hz lies at 92.88 and
    // rounds to bin 93.
    render(library, 2048);
    EXPECT_EQ(loudestBin(fft(stream)), static_cast<std::size_t>(std::lround(2000.0 / kBinHz)));
}

TEST_F(SpectrumOfStream, IsTakenAfterTheEffectsAndBeforeTheVolume) {
    Source source(sineSource(93 * kBinHz, 32767.0 / 32768.0));
    const StreamHandle stream = library.streamCreate(&Source::proc, &source);
    // A pure two-second delay: for that long the stream is heard as silence.
    const EffectHandle echo = library.channelSetFX(stream, EffectType::Echo);
    audio::EchoParams delayOnly;
    delayOnly.fWetDryMix = 100.0f;
    delayOnly.fFeedback = 0.0f;
    delayOnly.fLeftDelay = delayOnly.fRightDelay = 2000.0f;
    // Set before the stream is played, so no block is mixed with the default echo.
    ASSERT_TRUE(library.fxSetParameters(echo, &delayOnly));
    ASSERT_TRUE(library.setVolume(10));
    ASSERT_TRUE(library.streamPlay(stream, false));

    render(library, 44100);
    const Spectrum delayed = fft(stream);
    EXPECT_LT(*std::max_element(delayed.begin(), delayed.end()), 1e-6f);
    // 92296 frames have been heard after this. The delay takes 88200 of them, which leaves 4096
    // frames of tone, twice the window.
    render(library, 44100 + 4096);
    // Taken after the volume, the bin would read about 0.1.
    EXPECT_NEAR(fft(stream)[93], 1.0, 0.01) << "the volume of 10 does not show";
}

TEST_F(SpectrumOfStream, StoppedStreamsReadZeroAndUnknownOnesFail) {
    Source source(sineSource(1000.0, 0.5));
    const StreamHandle stream = play(source);
    render(library, 4096);
    library.stop();
    EXPECT_TRUE(allZero(fft(stream)));

    Spectrum bins;
    bins.fill(-1.0f);
    // Called directly because fft() expects success. Even a refused call has to overwrite the -1
    // values with zeros.
    EXPECT_FALSE(library.channelGetFFT2048(stream + 1000, bins.data()));
    EXPECT_TRUE(allZero(bins));
}

}  // namespace
}  // namespace nebrik::test::audio_lib
