// SPDX-License-Identifier: GPL-3.0-or-later
#include "effects/EffectParameters.h"

#include "effects/EffectsPort.h"

namespace nebrik {
namespace {

// What a read operation writes into a slider's label right after setting the slider itself.
enum class ReadLabel { None, ByFormat, BareNumber };
// A read runs these steps in order, so the order here is also the order in which its change
// signals go out. The label step is separate from the slider step because setSliderValue returns
// early on an unchanged value: a gain read as 0 while the slider already holds 0 raises no
// handler, and only the ByFormat step turns the initial " " into "00 dB".
struct ReadStep {
    SliderId slider;
    ReadLabel label;
};

// The order in which each read fills its page. The compressor's read writes only the gain
// label, as the bare number; its attack and release labels change through their handlers.
constexpr ReadStep kReverbRead[] = {{SliderId::rev_Gain, ReadLabel::ByFormat},
                                    {SliderId::rev_Mix, ReadLabel::ByFormat},
                                    {SliderId::rev_Time, ReadLabel::ByFormat},
                                    {SliderId::rev_Freq, ReadLabel::ByFormat}};
constexpr ReadStep kChorusRead[] = {
    {SliderId::chor_WetDryMix, ReadLabel::ByFormat}, {SliderId::chor_Depth, ReadLabel::ByFormat},
    {SliderId::chor_Frequency, ReadLabel::ByFormat}, {SliderId::chor_Feedback, ReadLabel::ByFormat},
    {SliderId::chor_Delay, ReadLabel::ByFormat},     {SliderId::chor_WaveForm, ReadLabel::None},
    {SliderId::chor_Phase, ReadLabel::None}};
// Where the label is None, a value equal to the one already held leaves the label text untouched,
// because no change handler runs for it.
constexpr ReadStep kCompressorRead[] = {
    {SliderId::comp_Gain, ReadLabel::BareNumber}, {SliderId::comp_Attack, ReadLabel::None},
    {SliderId::comp_Release, ReadLabel::None},    {SliderId::comp_Treshold, ReadLabel::None},
    {SliderId::comp_Ratio, ReadLabel::None},      {SliderId::comp_Predelay, ReadLabel::None}};

// The default branch answers for the compressor, so callers must pass only the three effects that
// have parameters.
std::span<const ReadStep> readSteps(Effect effect) {
    switch (effect) {
        case Effect::Reverb:
            return kReverbRead;
        case Effect::Chorus:
            return kChorusRead;
        default:
            return kCompressorRead;
    }
}

// rememberedState and restoreState both take their flags in this order, so reordering it changes
// what a stored state means.
constexpr Effect kParameterEffects[] = {Effect::Reverb, Effect::Chorus, Effect::Compressor};

}  // namespace

// Both references are kept, so the port and the handle table must outlive this object. The values
// and labels are filled in directly here, which raises no signal and writes nothing to an effect.
EffectParameters::EffectParameters(EffectsPort& port, const EffectHandles& handles, QObject* parent)
    : QObject(parent), port_(port), handles_(handles) {
    for (const SliderSpec& spec : sliderSpecs()) {
        values_[index(spec.id)] = spec.initial;
        labels_[index(spec.id)] = initialLabelText(spec.id);
    }
}

// Guards the three-element arrays: the other effects must not be used as an index into them.
bool EffectParameters::hasParameters(Effect effect) {
    return effect == Effect::Reverb || effect == Effect::Chorus || effect == Effect::Compressor;
}

// The type of the record must match the effect, since the slider table addresses its fields by
// byte offset from this pointer.
void* EffectParameters::record(Effect effect) {
    switch (effect) {
        case Effect::Reverb:
            return &ReverbParams_;
        case Effect::Chorus:
            return &ChorusParams_;
        default:
            return &CompressorParams_;
    }
}

bool EffectParameters::isLoaded(Effect effect) const {
    return hasParameters(effect) && LoadedEffects_[static_cast<std::size_t>(effect)];
}

bool EffectParameters::pageEnabled(Effect page) const {
    return !hasParameters(page) || pageEnabled_[static_cast<std::size_t>(page)];
}

// The layout is three flags followed by the values in SliderId order, 20 numbers in all.
// comp_Gain, at index 11, is therefore found at position 14.
std::vector<int> EffectParameters::rememberedState() const {
    std::vector<int> state;
    for (Effect effect : kParameterEffects) state.push_back(isLoaded(effect) ? 1 : 0);
    state.insert(state.end(), values_.begin(), values_.end());
    return state;
}

void EffectParameters::restoreState(std::span<const int> state) {
    constexpr std::size_t kFlags = std::size(kParameterEffects);
    if (state.size() != kFlags + kSliderCount) return;
    for (std::size_t k = 0; k < kFlags; ++k) {
        // The sliders of an effect that was never loaded stay as they are, so its first read still
        // decides them.
        if (state[k] != 1) continue;
        const Effect effect = kParameterEffects[k];
        LoadedEffects_[static_cast<std::size_t>(effect)] = true;
        // Each slider that changes goes through its change handler, so an effect that is already
        // running receives the values at once.
        for (const SliderSpec& spec : sliderSpecs())
            if (spec.effect == effect) setSliderValue(spec.id, state[kFlags + index(spec.id)]);
    }
}

// An effect that is not on the stream has handle 0, and both branches then do nothing for it.
void EffectParameters::ApplyParameters() {
    for (Effect effect : kParameterEffects) {
        if (isLoaded(effect))
            writeEffect(effect);
        else
            readEffect(effect);
    }
    enablePagesByHandles();
}

// The compressor page is not read again here; its sliders keep what they hold.
void EffectParameters::efPageChange(Effect activePage) {
    enablePagesByHandles();
    if (activePage == Effect::Reverb || activePage == Effect::Chorus) readEffect(activePage);
}

void EffectParameters::enablePagesByHandles() {
    // The changes are gathered over all three pages, so listeners get one signal at most, after
    // every flag is up to date.
    bool changed = false;
    for (Effect effect : kParameterEffects) {
        bool& enabled = pageEnabled_[static_cast<std::size_t>(effect)];
        const bool on = handles_[effect] != 0;
        changed = changed || enabled != on;
        enabled = on;
    }
    if (changed) Q_EMIT pagesEnabledChanged();
}

// A refused read leaves sliders, labels and LoadedEffects as they were; the next
// ApplyParameters tries again.
bool EffectParameters::readEffect(Effect effect) {
    const audio::EffectHandle handle = handles_[effect];
    if (handle == 0) return false;
    if (!port_.fxGetParameters(handle, record(effect))) return false;
    // Must be set before the first slider moves. Each move calls writeEffect, which fills the same
    // record from all of the effect's sliders, so fields not yet read would be overwritten with
    // old slider values and sent to the effect.
    Loading_ = true;
    LoadedEffects_[static_cast<std::size_t>(effect)] = true;
    for (const ReadStep& step : readSteps(effect)) {
        const SliderSpec& spec = sliderSpec(step.slider);
        setSliderValue(step.slider, readField(spec, record(effect)));
        // Taken back from the slider, so the label shows the value after clamping.
        const int value = sliderValue(step.slider);
        if (step.label == ReadLabel::ByFormat) {
            setLabel(step.slider, nebrik::labelText(spec.label, value));
        } else if (step.label == ReadLabel::BareNumber) {
            // Keeps the digit count but drops the unit: a gain of 5 becomes "05", replacing the
            // "05 dB" its change handler may just have written.
            setLabel(step.slider, nebrik::labelText(LabelFormat{spec.label.digits, 0, ""}, value));
        }
    }
    Loading_ = false;
    return true;
}

// The library's answer is not looked at: a refused record leaves the effect as it was and the
// sliders where the user put them.
void EffectParameters::writeEffect(Effect effect) {
    if (Loading_) return;
    const audio::EffectHandle handle = handles_[effect];
    if (handle == 0) return;
    void* fields = record(effect);
    // The record is sent whole, so every slider of the effect is copied in. Fields that no slider
    // drives keep what the record already held.
    for (const SliderSpec& spec : sliderSpecs()) {
        if (spec.effect == effect) writeField(spec, sliderValue(spec.id), fields);
    }
    (void)port_.fxSetParameters(handle, fields);
}

void EffectParameters::setSliderValue(SliderId id, int value) {
    const SliderSpec& spec = sliderSpec(id);
    const int held = std::clamp(value, spec.minValue, spec.maxValue);
    // This also ends the echo when a widget that mirrors sliderChanged hands the same value back.
    if (held == values_[index(id)]) return;
    // Stored before the signal, so a listener that asks for sliderValue gets the new value.
    values_[index(id)] = held;
    Q_EMIT sliderChanged(id, held);
    changeHandler(id);
}

void EffectParameters::changeHandler(SliderId id) {
    const SliderSpec& spec = sliderSpec(id);
    // Sliders without a value label have no usable format and go straight to the write.
    if (spec.labelName != nullptr) setLabel(id, nebrik::labelText(spec.label, sliderValue(id)));
    writeEffect(spec.effect);
}

void EffectParameters::setLabel(SliderId id, const QString& text) {
    labels_[index(id)] = text;
    Q_EMIT labelChanged(id, text);
}

}  // namespace nebrik
