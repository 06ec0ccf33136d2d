// SPDX-License-Identifier: GPL-3.0-or-later
// All seven processors: creation, 0 % wet, extreme settings, parameter changes mid-stream, reset.
#include <cmath>
#include <cstring>
#include <functional>

#include "audio/fx_support.h"

namespace nebrik::test::fx {
namespace {

using namespace nebrik::audio;

// A parameter record of any type, kept as bytes.
struct Record {
    EffectType type;
    // The copy in of() takes sizeof params bytes without checking, so a parameter type must be
    // trivially copyable and at most 32 bytes long. Bytes past the end of a shorter record stay
    // zero.
    std::array<unsigned char, 32> bytes{};
    template <class P>
    static Record of(EffectType type, const P& params) {
        Record r{type};
        std::memcpy(r.bytes.data(), &params, sizeof params);
        return r;
    }
};

std::unique_ptr<EffectProcessor> make(const Record& r) {
    auto effect = createEffectProcessor(r.type);
    // An unknown type comes back as null. The tests below dereference the result directly, so
    // their cases must name types the factory can make.
    if (effect) effect->setParameters(r.bytes.data());
    return effect;
}

constexpr EffectType kAllTypes[] = {
    EffectType::Chorus,  EffectType::Compressor, EffectType::Distortion, EffectType::Echo,
    EffectType::Flanger, EffectType::Gargle,     EffectType::Reverb};

TEST(EffectFactory, MakesEveryStandardEffectAndNothingElse) {
    for (EffectType type : kAllTypes) EXPECT_NE(createEffectProcessor(type), nullptr) << int(type);
    // Each of these must give null rather than fall back to some processor. The cast is needed
    // because the factory takes the enum, not an int.
    for (int unknown : {-1, 6, 7, 9, 100}) {
        EXPECT_EQ(createEffectProcessor(static_cast<EffectType>(unknown)), nullptr) << unknown;
    }
}

TEST(EffectWetDryMix, ZeroWetPassesTheInputUnchanged) {
    // Noise on the left and a sine on the right make a channel swap or a mix between channels show
    // up in the exact comparison.
    const Samples input =
        interleave(noise(framesFor(1.0), 0.9, 3), sine(framesFor(1.0), 440.0, 0.7));
    // Apart from the wet share, the settings are strong (90 to 99 % feedback, long or modulated
    // delays), so even a trace of the wet path would break the sample-for-sample equality.
    const Record zeroWet[] = {
        Record::of(EffectType::Echo, EchoParams{0.0f, 90.0f, 13.0f, 700.0f, 1}),
        Record::of(EffectType::Chorus, ChorusParams{0.0f, 100.0f, 99.0f, 10.0f, 0, 20.0f, 4}),
        Record::of(EffectType::Flanger, FlangerParams{0.0f, 100.0f, -99.0f, 10.0f, 1, 4.0f, 0}),
    };
    for (const Record& r : zeroWet) {
        SCOPED_TRACE(int(r.type));
        // From the first sample of a new processor...
        Samples io = input;
        render(*make(r), io);
        EXPECT_EQ(io, input);
        // ...and once a glide from 50 % wet to 0 % has settled.
        Record half = r;
        const float fifty = 50.0f;
        std::memcpy(half.bytes.data(), &fifty, sizeof fifty);  // fWetDryMix is the first field
        auto effect = make(half);
        io = input;
        // Offsets into io count samples and process() counts frames, hence the factor 2. The calls
        // are made directly, not through render, so that the new record arrives at exactly 0.5 s.
        // Comparison starts at 0.8 s, which gives the glide 0.3 s to finish; after that the output
        // must equal the input exactly, not just approach it.
        const std::size_t settle = framesFor(0.5);
        effect->process(io.data(), settle);
        effect->setParameters(r.bytes.data());
        effect->process(io.data() + 2 * settle, io.size() / 2 - settle);
        EXPECT_EQ(slice(io, 2 * framesFor(0.8), io.size()),
                  slice(input, 2 * framesFor(0.8), input.size()));
    }
}

// One processor at the edge of its parameter range. The name becomes part of the test name, so it
// must be unique within the suite.
struct ExtremeCase {
    const char* name;
    Record record;
    double bound;  // largest |output| acceptable for full-scale input
    bool dies;     // the output must fade out once the input stops
};

// CaseNamer finds this overload through the argument's type. PrintTo makes a failing test show the
// name instead of a dump of the record's bytes.
std::string caseName(const ExtremeCase& c) { return c.name; }
void PrintTo(const ExtremeCase& c, std::ostream* out) { *out << caseName(c); }

class EffectExtremes : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(EffectExtremes, StaysFiniteBoundedAndFreeOfDenormals) {
    const ExtremeCase c = GetParam();
    auto effect = make(c.record);
    // Two seconds of full-scale input, then six of silence. The silence is where a feedback path
    // decays towards zero and could pass through the denormal range, and where a fading output
    // proves itself.
    const std::size_t loud = framesFor(2.0), quiet = framesFor(6.0);
    Samples io(2 * (loud + quiet), 0.0f);
    const Samples n = noise(2 * loud, 1.0, 7);
    std::copy(n.begin(), n.end(), io.begin());
    // Full-scale spikes replace the noise every 4410 samples, starting with -1 and alternating in
    // sign. The step is even, so all of them fall on the left channel, one every 2205 frames or 50
    // ms.
    for (std::size_t i = 0; i < 2 * loud; i += 4410) io[i] = (i / 4410) % 2 ? 1.0f : -1.0f;
    render(*effect, io);
    double burstPeak = 0.0;
    for (std::size_t i = 0; i < io.size(); ++i) {
        const float y = io[i];
        // ASSERT rather than EXPECT: the first bad sample ends the test, where a diverging
        // processor would otherwise report hundreds of thousands of failures. An exact zero passes
        // the denormal check, so flushing tiny values to zero is fine.
        ASSERT_TRUE(std::isfinite(y)) << "at " << i;
        ASSERT_NE(std::fpclassify(y), FP_SUBNORMAL) << "at " << i;
        ASSERT_LE(std::fabs(y), c.bound) << "at " << i;
        // Only the loud part sets the reference peak, so an output that grows during the silence
        // cannot raise its own limit.
        if (i < 2 * loud) burstPeak = std::max(burstPeak, double(std::fabs(y)));
    }
    if (c.dies) {
        // The last half second must be 60 dB below the burst: a peak of 2.0 allows less than
        // 0.002. The comparison is strict, so an effect that gives no output at all also fails
        // here.
        EXPECT_LT(peak(slice(io, io.size() - 2 * framesFor(0.5), io.size())), 1e-3 * burstPeak);
    }
}

// Only the two echoes at 100 % feedback have dies set to false: nothing is lost on each pass, so
// they need only stay within the bound. At 90 % feedback the level falls to a thousandth after
// about 66 passes, some 2.7 s with delays near 40 ms, well before the last half second is
// measured. The bounds follow the setting: a gain of -60 dB is a factor of 0.001, so 0.01 leaves
// tenfold room.
INSTANTIATE_TEST_SUITE_P(
    Settings, EffectExtremes,
    ::testing::Values(
        ExtremeCase{"echo_full_feedback_pan",
                    Record::of(EffectType::Echo, EchoParams{100.0f, 100.0f, 1.0f, 2000.0f, 1}), 6.0,
                    false},
        ExtremeCase{"echo_full_feedback_shortest",
                    Record::of(EffectType::Echo, EchoParams{100.0f, 100.0f, 1.0f, 1.0f, 0}), 6.0,
                    false},
        ExtremeCase{"echo_90_feedback_pan",
                    Record::of(EffectType::Echo, EchoParams{50.0f, 90.0f, 40.0f, 41.0f, 1}), 6.0,
                    true},
        ExtremeCase{
            "chorus_99_feedback_no_delay",
            Record::of(EffectType::Chorus, ChorusParams{100.0f, 100.0f, 99.0f, 10.0f, 1, 0.0f, 4}),
            6.0, true},
        ExtremeCase{"chorus_minus99_feedback_longest",
                    Record::of(EffectType::Chorus,
                               ChorusParams{100.0f, 100.0f, -99.0f, 10.0f, 0, 20.0f, 0}),
                    6.0, true},
        ExtremeCase{"flanger_99_feedback",
                    Record::of(EffectType::Flanger,
                               FlangerParams{100.0f, 100.0f, 99.0f, 10.0f, 1, 4.0f, 4}),
                    6.0, true},
        ExtremeCase{"flanger_minus99_feedback_still",
                    Record::of(EffectType::Flanger,
                               FlangerParams{100.0f, 100.0f, -99.0f, 0.0f, 0, 0.0f, 0}),
                    6.0, true},
        ExtremeCase{"compressor_plus60_gain",
                    Record::of(EffectType::Compressor,
                               CompressorParams{60.0f, 0.01f, 3000.0f, -60.0f, 100.0f, 4.0f}),
                    3.0, true},
        ExtremeCase{"compressor_minus60_gain",
                    Record::of(EffectType::Compressor,
                               CompressorParams{-60.0f, 500.0f, 50.0f, 0.0f, 1.0f, 0.0f}),
                    0.01, true},
        ExtremeCase{"distortion_narrow_high_band",
                    Record::of(EffectType::Distortion,
                               DistortionParams{0.0f, 100.0f, 8000.0f, 100.0f, 100.0f}),
                    3.0, true},
        ExtremeCase{"distortion_wide_low_band",
                    Record::of(EffectType::Distortion,
                               DistortionParams{0.0f, 100.0f, 100.0f, 8000.0f, 8000.0f}),
                    3.0, true},
        ExtremeCase{"gargle_fastest_square", Record::of(EffectType::Gargle, GargleParams{1000, 1}),
                    1.0, true},
        ExtremeCase{"reverb_longest",
                    Record::of(EffectType::Reverb, ReverbParams{0.0f, 0.0f, 3000.0f, 0.999f}), 12.0,
                    true},
        ExtremeCase{"reverb_shortest",
                    Record::of(EffectType::Reverb, ReverbParams{0.0f, 0.0f, 0.001f, 0.001f}), 1.5,
                    true}),
    CaseNamer());

// Both records must be of the same effect type. The processor is created from before.type alone,
// and the bytes of after are then read as that type's parameters.
struct ChangeCase {
    const char* name;
    Record before;
    Record after;
};

std::string caseName(const ChangeCase& c) { return c.name; }
void PrintTo(const ChangeCase& c, std::ostream* out) { *out << caseName(c); }

class EffectParameterChange : public ::testing::TestWithParam<ChangeCase> {};

// A change mid-stream glides: no frame-to-frame step exceeds what the signal itself makes
// before or after the change, and the new setting is really in force afterwards.
TEST_P(EffectParameterChange, TakesEffectWithoutAClick) {
    const ChangeCase c = GetParam();
    const std::size_t changeAt = framesFor(1.5), total = framesFor(4.0);
    const Samples input = stereoSine(total, 440.0, 0.5);
    Samples changed = input, unchanged = input;
    auto effect = make(c.before);
    // One long call, not render, so that the change falls on frame changeAt exactly.
    effect->process(changed.data(), changeAt);
    effect->setParameters(c.after.bytes.data());
    effect->process(changed.data() + 2 * changeAt, total - changeAt);
    render(*make(c.before), unchanged);

    const std::size_t settled = changeAt + framesFor(1.0);
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch == 0 ? "left" : "right");
        const Samples out = channel(changed, ch);
        // The yardstick is the larger of the steady outputs' own steps: 1 s before the change, and
        // everything from 1 s after it. For the bare input, a 440 Hz sine of amplitude 0.5, the
        // largest step is about 0.031 per frame. Taking both sides matters because the new setting
        // may be rightly steeper than the old one.
        const double ownStep = std::max(maxStep(slice(out, changeAt - framesFor(1.0), changeAt)),
                                        maxStep(slice(out, settled, total)));
        // Starting one frame early includes the step across the change itself, the likeliest place
        // for a click. The 10 % margin covers the glide.
        EXPECT_LE(maxStep(slice(out, changeAt - 1, settled)), 1.1 * ownStep);
        const Samples reference = channel(unchanged, ch);
        double difference = 0.0;
        for (std::size_t i = settled; i < total; ++i)
            difference += std::pow(out[i] - reference[i], 2);
        // The RMS difference from an unchanged run must exceed 1 % of that run's level. Without
        // this check, a processor that ignored the new record would pass as perfectly free of
        // clicks.
        EXPECT_GT(std::sqrt(difference / (total - settled)),
                  0.01 * rms(slice(reference, settled, total)));
    }
}

// Empty braces mean the type's default record, so these cases start from the defaults. Each second
// record differs enough to be told from the first after settling.
INSTANTIATE_TEST_SUITE_P(
    Changes, EffectParameterChange,
    ::testing::Values(
        ChangeCase{"echo_delays_and_pan", Record::of(EffectType::Echo, EchoParams{}),
                   Record::of(EffectType::Echo, EchoParams{100.0f, 90.0f, 30.0f, 1500.0f, 1})},
        ChangeCase{"echo_dry_to_wet",
                   Record::of(EffectType::Echo, EchoParams{0.0f, 0.0f, 500.0f, 500.0f, 0}),
                   Record::of(EffectType::Echo, EchoParams{100.0f, 50.0f, 500.0f, 500.0f, 0})},
        ChangeCase{
            "chorus_sweep_and_delay", Record::of(EffectType::Chorus, ChorusParams{}),
            Record::of(EffectType::Chorus, ChorusParams{80.0f, 100.0f, -50.0f, 8.0f, 0, 2.0f, 0})},
        ChangeCase{
            "chorus_shape_and_phase",
            Record::of(EffectType::Chorus, ChorusParams{50.0f, 60.0f, 25.0f, 2.0f, 1, 20.0f, 3}),
            Record::of(EffectType::Chorus, ChorusParams{50.0f, 60.0f, 25.0f, 2.0f, 0, 20.0f, 0})},
        ChangeCase{
            "flanger_everything", Record::of(EffectType::Flanger, FlangerParams{}),
            Record::of(EffectType::Flanger, FlangerParams{100.0f, 30.0f, 50.0f, 3.0f, 0, 4.0f, 4})},
        ChangeCase{"compressor_threshold_gain_predelay",
                   Record::of(EffectType::Compressor, CompressorParams{}),
                   Record::of(EffectType::Compressor,
                              CompressorParams{12.0f, 10.0f, 200.0f, -50.0f, 20.0f, 0.0f})},
        ChangeCase{"distortion_everything", Record::of(EffectType::Distortion, DistortionParams{}),
                   Record::of(EffectType::Distortion,
                              DistortionParams{-6.0f, 90.0f, 500.0f, 300.0f, 1000.0f})},
        ChangeCase{"gargle_rate", Record::of(EffectType::Gargle, GargleParams{}),
                   Record::of(EffectType::Gargle, GargleParams{500, 0})},
        ChangeCase{"reverb_everything",
                   Record::of(EffectType::Reverb, ReverbParams{0.0f, 0.0f, 3000.0f, 0.999f}),
                   Record::of(EffectType::Reverb, ReverbParams{-20.0f, -30.0f, 100.0f, 0.001f})}),
    CaseNamer());

TEST(EffectReset, ForgetsAllHistory) {
    Samples probe(2 * framesFor(1.0), 0.0f);
    probe[0] = 1.0f;
    // Index 101 is odd, so this lands on the right channel, at frame 50. Both channels thus get an
    // impulse, with different times and signs.
    probe[101] = -0.5f;
    for (EffectType type : kAllTypes) {
        SCOPED_TRACE(int(type));
        Samples fresh = probe;
        render(*createEffectProcessor(type), fresh);
        auto used = createEffectProcessor(type);
        Samples noiseBurst =
            interleave(noise(framesFor(2.0), 1.0, 5), noise(framesFor(2.0), 1.0, 6));
        // Two seconds of full-scale noise fill whatever the processor remembers. Any delay line,
        // filter state or oscillator phase that reset() leaves behind then alters the second probe
        // run. Both probe runs use the same block pattern and the default parameters, so exact
        // equality is a fair demand.
        render(*used, noiseBurst);
        used->reset();
        Samples again = probe;
        render(*used, again);
        EXPECT_EQ(again, fresh);
    }
}

}  // namespace
}  // namespace nebrik::test::fx
