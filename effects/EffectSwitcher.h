// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Effect switching: which of the seven effects are wanted, their handles on the current stream
// (EffectHandles), and SwitchEffects, which puts effects on or takes them off the stream and then
// lets the parameter window bring its effects up to date. The wanted state is held here; the
// keys, the actions and the popup-menu ticks follow wantedChanged.
// GUI thread only.
#include <QObject>
#include <QString>
#include <array>
#include <functional>

#include "audio/AudioTypes.h"
#include "audio/EffectCatalogue.h"

namespace nebrik {

class EffectsPort;

// The effects in the player's order, which is the catalogue's; each one's Tag (1..7) is its
// index + 1.
enum class Effect : int { Reverb = 0, Chorus, Compressor, Echo, Distortion, Flanger, Gargle };
inline constexpr int kEffectCount = audio::kEffectCount;

constexpr bool effectsFollowTheCatalogue() {
    using audio::EffectType;
    const auto is = [](Effect effect, EffectType type) {
        return audio::kEffectIdentities[static_cast<std::size_t>(effect)].type == type;
    };
    return static_cast<int>(Effect::Gargle) + 1 == kEffectCount &&
           is(Effect::Reverb, EffectType::Reverb) && is(Effect::Chorus, EffectType::Chorus) &&
           is(Effect::Compressor, EffectType::Compressor) && is(Effect::Echo, EffectType::Echo) &&
           is(Effect::Distortion, EffectType::Distortion) &&
           is(Effect::Flanger, EffectType::Flanger) && is(Effect::Gargle, EffectType::Gargle);
}
static_assert(effectsFollowTheCatalogue(), "Effect names the catalogue's effects in its order");

// The catalogue row of an effect (its library type, name and key letter).
const audio::EffectTypeRow& effectRow(Effect effect);
// The effect's name as the windows show it: "Reverb", "Compressor".
QString effectCaption(Effect effect);
inline constexpr int effectTag(Effect effect) { return static_cast<int>(effect) + 1; }

// Handles of the seven effects on the current stream; 0 while an effect is not on it.
struct EffectHandles {
    std::array<audio::EffectHandle, kEffectCount> handles{};

    audio::EffectHandle operator[](Effect effect) const {
        return handles[static_cast<std::size_t>(effect)];
    }
    audio::EffectHandle& operator[](Effect effect) {
        return handles[static_cast<std::size_t>(effect)];
    }
};

class EffectSwitcher : public QObject {
    Q_OBJECT
public:
    // `currentStream` answers the stream the effects belong on (the controller's StreamHandle).
    EffectSwitcher(EffectsPort& port, std::function<audio::StreamHandle()> currentStream,
                   QObject* parent = nullptr);

    // Runs last in every SwitchEffects (the parameter window's ApplyParameters).
    void setApplyParameters(std::function<void()> applyParameters);

    // 0: a new stream, every wanted effect goes on it in table order. 1..7: the effect with that
    // Tag was toggled and goes on or off by its wanted state. Anything else switches nothing.
    void SwitchEffects(int effectNumber);

    // A click on an effect's key: the key already shows `down`.
    void keyClicked(Effect effect, bool down);
    // The effect's action (its letter key or the popup menu): flips the wanted state.
    void toggle(Effect effect);

    bool wanted(Effect effect) const { return wanted_[static_cast<std::size_t>(effect)]; }
    const EffectHandles& handles() const { return EffectHandles_; }

Q_SIGNALS:
    void wantedChanged(nebrik::Effect effect, bool wanted);

private:
    void setWanted(Effect effect, bool wanted);
    void applyToNewStream();
    void switchOne(Effect effect);

    EffectsPort& port_;
    std::function<audio::StreamHandle()> currentStream_;
    std::function<void()> applyParameters_;
    std::array<bool, kEffectCount> wanted_{};
    EffectHandles EffectHandles_;
};

}  // namespace nebrik
