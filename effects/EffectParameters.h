// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The logic of the effect parameter window: it keeps the seventeen slider values and their
// value labels, and moves the reverb, chorus and compressor parameters between the sliders and
// the running effects in two phases per effect. Until an effect's first successful read
// (LoadedEffects) every ApplyParameters reads the library's values into the sliders; after it,
// the sliders' values are written into every new instance of the effect. While a read fills
// sliders (Loading), the change handlers it raises rewrite labels but write nothing.
// The window only mirrors sliderChanged/labelChanged/pagesEnabledChanged into its widgets and
// hands slider moves to setSliderValue.
// GUI thread only. Parameter changes reach the mixing thread through the audio library's
// lock-free hand-over: nothing here waits on the audio thread.
#include <QObject>
#include <QString>
#include <array>
#include <span>
#include <vector>

#include "audio/EffectParams.h"
#include "effects/EffectSliders.h"
#include "effects/EffectSwitcher.h"

namespace nebrik {

class EffectsPort;

class EffectParameters : public QObject {
    Q_OBJECT
public:
    // `handles` belong to the effect switch; they are read whenever needed.
    EffectParameters(EffectsPort& port, const EffectHandles& handles, QObject* parent = nullptr);

    // After every switch and every new stream: write loaded effects, read the others, then
    // enable the three parameter pages by their handles.
    void ApplyParameters();

    bool ReadReverb() { return readEffect(Effect::Reverb); }
    bool ReadChorus() { return readEffect(Effect::Chorus); }
    bool ReadCompressor() { return readEffect(Effect::Compressor); }
    void WriteReverb() { writeEffect(Effect::Reverb); }
    void WriteChorus() { writeEffect(Effect::Chorus); }
    void WriteCompressor() { writeEffect(Effect::Compressor); }

    // Another page became active: enable the pages by their handles, and refresh the reverb or
    // chorus page from its running effect.
    void efPageChange(Effect activePage);

    // A slider moves to `value` (held within its range); when that changes it, its change handler
    // runs: the value label, then the page's write operation.
    void setSliderValue(SliderId id, int value);
    int sliderValue(SliderId id) const { return values_[index(id)]; }
    QString labelText(SliderId id) const { return labels_[index(id)]; }

    // The Reverb, Chorus and Compressor pages take input only while their effect is on the
    // stream; the four other pages always do.
    bool pageEnabled(Effect page) const;
    bool isLoaded(Effect effect) const;
    bool Loading() const { return Loading_; }

    // What another run needs to come back with the same parameters: for reverb, chorus and
    // compressor whether their values were taken yet (1 or 0), then every slider's value.
    std::vector<int> rememberedState() const;
    // Brings such a state back: an effect whose values were taken gets the remembered sliders
    // on every new instance, as if the user had set them. A state of another length is ignored.
    void restoreState(std::span<const int> state);
    // The records last read from or written to the effects.
    const audio::ReverbParams& reverbParams() const { return ReverbParams_; }
    const audio::ChorusParams& chorusParams() const { return ChorusParams_; }
    const audio::CompressorParams& compressorParams() const { return CompressorParams_; }

Q_SIGNALS:
    void sliderChanged(nebrik::SliderId id, int value);
    void labelChanged(nebrik::SliderId id, const QString& text);
    void pagesEnabledChanged();

private:
    static std::size_t index(SliderId id) { return static_cast<std::size_t>(id); }
    static bool hasParameters(Effect effect);
    void* record(Effect effect);
    bool readEffect(Effect effect);
    void writeEffect(Effect effect);
    void changeHandler(SliderId id);
    void setLabel(SliderId id, const QString& text);
    void enablePagesByHandles();

    EffectsPort& port_;
    const EffectHandles& handles_;
    audio::ReverbParams ReverbParams_;
    audio::ChorusParams ChorusParams_;
    audio::CompressorParams CompressorParams_;
    std::array<int, kSliderCount> values_{};
    std::array<QString, kSliderCount> labels_;
    std::array<bool, 3> LoadedEffects_{};  // reverb, chorus, compressor
    std::array<bool, 3> pageEnabled_{};
    bool Loading_ = false;
};

}  // namespace nebrik
