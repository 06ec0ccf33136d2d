// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The seventeen parameter sliders of the effect parameter window as data: range, initial value,
// the record field each one drives and how (÷1000 or not), its value label and that label's
// format; and the conversions and label texts. Pure functions; any thread.
#include <QString>
#include <array>
#include <cstddef>

#include "effects/EffectSwitcher.h"

namespace nebrik {

enum class SliderId : int {
    rev_Gain,
    rev_Mix,
    rev_Time,
    rev_Freq,
    chor_WetDryMix,
    chor_Depth,
    chor_Feedback,
    chor_Frequency,
    chor_Delay,
    chor_WaveForm,
    chor_Phase,
    comp_Gain,
    comp_Attack,
    comp_Release,
    comp_Treshold,
    comp_Ratio,
    comp_Predelay,
};
inline constexpr int kSliderCount = 17;

// How a label prints its value: an integer with at least `digits` digits, or a fixed number of
// decimals of the value ÷ 1000; then the suffix.
struct LabelFormat {
    int digits = 0;    // "%.2d" -> 2; 0 for a decimal format
    int decimals = 0;  // "%.3f" -> 3
    const char* suffix = "";
};

struct SliderSpec {
    SliderId id;
    const char* name;       // rev_Gain
    const char* labelName;  // rev_GainL, or nullptr for a slider without a value label
    const char* caption;    // "Gain"
    Effect effect;          // the page: reverb, chorus or compressor
    int minValue;
    int maxValue;
    int initial;
    std::size_t fieldOffset;  // in the effect's record
    bool integerField;        // int32 field taken as is, else float32
    int scale;                // 1000 where the slider holds thousandths of the field, else 1
    LabelFormat label;
};

const std::array<SliderSpec, kSliderCount>& sliderSpecs();
const SliderSpec& sliderSpec(SliderId id);

// Slider value -> the field's bits in the record (float32, exactly, ÷ scale; or int32 as is).
void writeField(const SliderSpec& spec, int value, void* record);
// The field in the record -> slider value: × scale, rounded to nearest with halves to even, then
// held within the slider's range.
int readField(const SliderSpec& spec, const void* record);

// The label text of a value by the slider's format: "%.2d" shows -5 as -05, "%.3f" uses the
// user's locale's decimal separator.
QString labelText(const LabelFormat& format, int value);
QString labelText(SliderId id, int value);

// What the value labels show before any value was written: " " on the reverb page, nothing on
// the chorus page, "Gain" on the compressor's three.
QString initialLabelText(SliderId id);

}  // namespace nebrik
