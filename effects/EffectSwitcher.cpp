// SPDX-License-Identifier: GPL-3.0-or-later
#include "effects/EffectSwitcher.h"

#include "effects/EffectsPort.h"

namespace nebrik {

const audio::EffectTypeRow& effectRow(Effect effect) {
    return audio::effectCatalogue()[static_cast<std::size_t>(effect)];
}

QString effectCaption(Effect effect) {
    const std::string_view name = effectRow(effect).name;
    QString caption = QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
    if (!caption.isEmpty()) caption[0] = caption[0].toUpper();
    return caption;
}

EffectSwitcher::EffectSwitcher(EffectsPort& port,
                               std::function<audio::StreamHandle()> currentStream, QObject* parent)
    : QObject(parent), port_(port), currentStream_(std::move(currentStream)) {}

void EffectSwitcher::setApplyParameters(std::function<void()> applyParameters) {
    applyParameters_ = std::move(applyParameters);
}

void EffectSwitcher::SwitchEffects(int effectNumber) {
    if (effectNumber == 0) {
        applyToNewStream();
    } else if (effectNumber >= 1 && effectNumber <= kEffectCount) {
        switchOne(static_cast<Effect>(effectNumber - 1));
    }
    // Even when no handle changed: a new stream or a refused effect still needs the parameter
    // pages brought up to date.
    if (applyParameters_) applyParameters_();
}

// The stream is new, so nothing is removed: the old stream's effects ended with it.
void EffectSwitcher::applyToNewStream() {
    const audio::StreamHandle stream = currentStream_();
    for (int k = 0; k < kEffectCount; ++k) {
        const auto effect = static_cast<Effect>(k);
        if (wanted(effect))
            EffectHandles_[effect] = port_.channelSetFX(stream, effectRow(effect).type);
    }
}

void EffectSwitcher::switchOne(Effect effect) {
    const audio::StreamHandle stream = currentStream_();
    audio::EffectHandle& handle = EffectHandles_[effect];
    if (wanted(effect)) {
        handle = port_.channelSetFX(stream, effectRow(effect).type);
        return;
    }
    // Nothing to take off when it never went on; the removal's answer changes nothing either way.
    if (handle != 0) (void)port_.channelRemoveFX(stream, handle);
    handle = 0;
}

void EffectSwitcher::keyClicked(Effect effect, bool down) {
    setWanted(effect, down);
    SwitchEffects(effectTag(effect));
}

void EffectSwitcher::toggle(Effect effect) {
    setWanted(effect, !wanted(effect));
    SwitchEffects(effectTag(effect));
}

void EffectSwitcher::setWanted(Effect effect, bool wanted) {
    wanted_[static_cast<std::size_t>(effect)] = wanted;
    Q_EMIT wantedChanged(effect, wanted);
}

}  // namespace nebrik
