// SPDX-License-Identifier: GPL-3.0-or-later
#include "effects/EffectSliders.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "audio/EffectParams.h"

namespace nebrik {
namespace {

using audio::ChorusParams;
using audio::CompressorParams;
using audio::ReverbParams;

// Stands in for sliders whose labelName is null; the change handler checks that name and never
// formats with it.
constexpr LabelFormat kNoLabel{};
// The digit count must be at least 1, because labelText takes 0 as the sign of a decimal format.
constexpr LabelFormat dec(int digits, const char* suffix = "") { return {digits, 0, suffix}; }
// Zero digits select the decimal branch of labelText, which divides by 1000, so this suits sliders
// that hold thousandths.
constexpr LabelFormat fixed3(const char* suffix) { return {0, 3, suffix}; }

// A "%" that ends a format prints nothing: "%.3d %" leaves the blank before it.
constexpr std::array<SliderSpec, kSliderCount> kSliders{{
    {SliderId::rev_Gain, "rev_Gain", "rev_GainL", "Gain", Effect::Reverb, -96, 0, 0,
     offsetof(ReverbParams, fInGain), false, 1, dec(2, " dB")},
    {SliderId::rev_Mix, "rev_Mix", "rev_MixL", "Mix", Effect::Reverb, -96, 0, 0,
     offsetof(ReverbParams, fReverbMix), false, 1, dec(2, " dB")},
    {SliderId::rev_Time, "rev_Time", "rev_TimeL", "Time", Effect::Reverb, 1, 3000, 1000,
     offsetof(ReverbParams, fReverbTime), false, 1, dec(4, " ms")},
    {SliderId::rev_Freq, "rev_Freq", "rev_FreqL", "Freq", Effect::Reverb, 1, 999, 1,
     offsetof(ReverbParams, fHighFreqRTRatio), false, 1000, fixed3(" ms")},
    {SliderId::chor_WetDryMix, "chor_WetDryMix", "chor_WetDryMixL", "Wet/Dry Mix", Effect::Chorus,
     0, 100, 0, offsetof(ChorusParams, fWetDryMix), false, 1, dec(3)},
    {SliderId::chor_Depth, "chor_Depth", "chor_DepthL", "Depth", Effect::Chorus, 0, 100, 25,
     offsetof(ChorusParams, fDepth), false, 1, dec(3, " ")},
    {SliderId::chor_Feedback, "chor_Feedback", "chor_FeedbackL", "Feedback", Effect::Chorus, -99,
     99, 0, offsetof(ChorusParams, fFeedback), false, 1, dec(2, " ")},
    {SliderId::chor_Frequency, "chor_Frequency", "chor_FrequencyL", "Frequency", Effect::Chorus, 0,
     10, 0, offsetof(ChorusParams, fFrequency), false, 1, dec(2)},
    {SliderId::chor_Delay, "chor_Delay", "chor_DelayL", "Delay", Effect::Chorus, 0, 20, 0,
     offsetof(ChorusParams, fDelay), false, 1, dec(2, " ms")},
    {SliderId::chor_WaveForm, "chor_WaveForm", nullptr, "Waveform", Effect::Chorus, 0, 1, 0,
     offsetof(ChorusParams, lWaveform), true, 1, kNoLabel},
    {SliderId::chor_Phase, "chor_Phase", nullptr, "Phase", Effect::Chorus, 0, 4, 0,
     offsetof(ChorusParams, lPhase), true, 1, kNoLabel},
    {SliderId::comp_Gain, "comp_Gain", "comp_GainL", "Gain", Effect::Compressor, -60, 60, 0,
     offsetof(CompressorParams, fGain), false, 1, dec(2, " dB")},
    {SliderId::comp_Attack, "comp_Attack", "comp_AttackL", "Attack", Effect::Compressor, 1, 500000,
     1, offsetof(CompressorParams, fAttack), false, 1000, fixed3(" ms")},
    {SliderId::comp_Release, "comp_Release", "comp_ReleaseL", "Release", Effect::Compressor, 50,
     3000, 50, offsetof(CompressorParams, fRelease), false, 1, dec(3, " ms")},
    {SliderId::comp_Treshold, "comp_Treshold", nullptr, "Treshold", Effect::Compressor, -60, 0, 0,
     offsetof(CompressorParams, fThreshold), false, 1, kNoLabel},
    {SliderId::comp_Ratio, "comp_Ratio", nullptr, "Ratio", Effect::Compressor, 1, 100, 1,
     offsetof(CompressorParams, fRatio), false, 1, kNoLabel},
    {SliderId::comp_Predelay, "comp_Predelay", nullptr, "Predelay", Effect::Compressor, 0, 4, 0,
     offsetof(CompressorParams, fPredelay), false, 1, kNoLabel},
}};

// Evaluated at compile time. A row added or moved without the same change in SliderId stops the
// build, instead of letting one slider silently use another's range and field.
constexpr bool tableInIdOrder() {
    for (std::size_t i = 0; i < kSliders.size(); ++i) {
        if (static_cast<std::size_t>(kSliders[i].id) != i) return false;
    }
    return true;
}
static_assert(tableInIdOrder(), "sliderSpec() finds a slider by its position");

}  // namespace

const std::array<SliderSpec, kSliderCount>& sliderSpecs() { return kSliders; }

// The id is used directly as an array position and is not range-checked, so it must be one of the
// enumerators.
const SliderSpec& sliderSpec(SliderId id) { return kSliders[static_cast<std::size_t>(id)]; }

// The record must be the one belonging to spec.effect, because fieldOffset means nothing in
// another type. The value is not clamped here; callers pass one already held within the slider's
// range.
void writeField(const SliderSpec& spec, int value, void* record) {
    auto* bytes = static_cast<unsigned char*>(record) + spec.fieldOffset;
    if (spec.integerField) {
        const auto v = static_cast<std::int32_t>(value);
        // Copying bytes lets the field be reached through an untyped pointer without breaking the
        // aliasing or alignment rules.
        std::memcpy(bytes, &v, sizeof v);
        return;
    }
    // The integer is exact in float32 (|value| < 2^24); the division is the field's only rounding.
    float v = static_cast<float>(value);
    // With a scale of 1000, an attack slider at 1500 stores 1.5.
    if (spec.scale != 1) v /= static_cast<float>(spec.scale);
    std::memcpy(bytes, &v, sizeof v);
}

// Reverses writeField, so a value written from a slider comes back unchanged. Slider value 1 at
// scale 1000 is stored as the float nearest 0.001; multiplied in double that gives about
// 1.00000005, which rounds back to 1.
int readField(const SliderSpec& spec, const void* record) {
    const auto* bytes = static_cast<const unsigned char*>(record) + spec.fieldOffset;
    double value = 0.0;
    if (spec.integerField) {
        std::int32_t v;
        std::memcpy(&v, bytes, sizeof v);
        value = v;
    } else {
        float v;
        std::memcpy(&v, bytes, sizeof v);
        // nearbyint rounds halves to even under the default rounding mode, which the player keeps.
        value = std::nearbyint(static_cast<double>(v) * spec.scale);
        // A NaN would pass through std::clamp unchanged, since its comparisons are all false, and
        // converting it to int is undefined. Infinities need no such step, as the clamp brings
        // them to a limit.
        if (std::isnan(value)) value = spec.minValue;
    }
    // The clamp comes before the conversion, so a field too large for an int cannot overflow it. A
    // reverb gain of -120 comes back as -96.
    return static_cast<int>(std::clamp(value, double(spec.minValue), double(spec.maxValue)));
}

QString labelText(const LabelFormat& format, int value) {
    QString number;
    if (format.digits > 0) {
        // "%.Nd": at least N digits after the sign.
        const qint64 v = value;
        // The sign is taken off first so that the zeros pad only the digits: -5 with two digits
        // becomes "05" and then "-05". A longer number is not cut. The 64-bit copy allows even the
        // lowest int to be negated.
        number = QString::number(v < 0 ? -v : v).rightJustified(format.digits, QLatin1Char('0'));
        if (v < 0) number.prepend(QLatin1Char('-'));
    } else {
        QLocale locale;
        // Without this option a result of 1000 or more would get the locale's thousands separator.
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // The divisor is fixed and does not come from the slider's scale. 1500 gives "1.500" where
        // the locale uses a point.
        number = locale.toString(value / 1000.0, 'f', format.decimals);
    }
    return number + QLatin1String(format.suffix);
}

QString labelText(SliderId id, int value) { return labelText(sliderSpec(id).label, value); }

QString initialLabelText(SliderId id) {
    // These texts stay until the first setLabel call for the slider. The default branch serves the
    // chorus page, whose labels start out empty.
    switch (sliderSpec(id).effect) {
        case Effect::Reverb:
            return QStringLiteral(" ");
        case Effect::Compressor:
            return QStringLiteral("Gain");
        default:
            return QString();
    }
}

}  // namespace nebrik
