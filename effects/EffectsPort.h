// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four operations of the audio library that effect switching and the parameter window use.
// An interface so that tests can count the calls while the real library does the work.
// GUI thread only (as the audio library's control functions).
#include "audio/AudioLibrary.h"

namespace nebrik {

class EffectsPort {
public:
    virtual ~EffectsPort() = default;
    // The new effect's handle, 0 when there is no such stream or the library refuses.
    [[nodiscard]] virtual audio::EffectHandle channelSetFX(audio::StreamHandle stream,
                                                           audio::EffectType type) = 0;
    [[nodiscard]] virtual bool channelRemoveFX(audio::StreamHandle stream,
                                               audio::EffectHandle fx) = 0;
    [[nodiscard]] virtual bool fxGetParameters(audio::EffectHandle fx, void* record) = 0;
    // False, and the effect keeps its parameters, when a field is out of range.
    [[nodiscard]] virtual bool fxSetParameters(audio::EffectHandle fx, const void* record) = 0;
};

// The port onto the player's audio library.
class AudioEffectsPort final : public EffectsPort {
public:
    explicit AudioEffectsPort(audio::AudioLibrary& library) : library_(library) {}

    audio::EffectHandle channelSetFX(audio::StreamHandle stream, audio::EffectType type) override {
        return library_.channelSetFX(stream, type);
    }
    bool channelRemoveFX(audio::StreamHandle stream, audio::EffectHandle fx) override {
        return library_.channelRemoveFX(stream, fx);
    }
    bool fxGetParameters(audio::EffectHandle fx, void* record) override {
        return library_.fxGetParameters(fx, record);
    }
    bool fxSetParameters(audio::EffectHandle fx, const void* record) override {
        return library_.fxSetParameters(fx, record);
    }

private:
    audio::AudioLibrary& library_;
};

}  // namespace nebrik
