// SPDX-License-Identifier: GPL-3.0-or-later
#include "effects/EffectControls.h"

#include <QAbstractButton>

#include "display/PlayerFace.h"

namespace nebrik {

static_assert(PlayerFace::kEffectCount == kEffectCount, "the face has one key per effect");

EffectControls::EffectControls(audio::AudioLibrary& audio,
                               std::function<audio::StreamHandle()> currentStream, PlayerFace& face,
                               QWidget& mainWindow)
    : QObject(&mainWindow),
      port_(audio),
      switcher_(port_, std::move(currentStream)),
      parameters_(port_, switcher_.handles()),
      face_(face),
      mainWindow_(mainWindow) {
    switcher_.setApplyParameters([this] { parameters_.ApplyParameters(); });
    createActions(mainWindow);
    wireKeys();
    connect(&switcher_, &EffectSwitcher::wantedChanged, this, &EffectControls::showWanted);
}

std::function<void(audio::StreamHandle)> EffectControls::startHook() {
    return [this](audio::StreamHandle) { switcher_.SwitchEffects(0); };
}

// Window shortcuts: a plain letter acts only while the main window is the active window, so
// typing in another of the player's windows never switches an effect. A held key toggles once:
// auto-repeat would flip the effect on and off as fast as the keyboard repeats.
void EffectControls::createActions(QWidget& mainWindow) {
    for (int k = 0; k < kEffectCount; ++k) {
        const auto effect = static_cast<Effect>(k);
        auto* action = new QAction(effectCaption(effect), &mainWindow);
        action->setObjectName(QStringLiteral("ac") + effectCaption(effect));
        action->setCheckable(true);
        action->setShortcut(QKeySequence(QChar::fromLatin1(effectRow(effect).key)));
        action->setShortcutContext(Qt::WindowShortcut);
        action->setAutoRepeat(false);
        action->setProperty("category", QStringLiteral("Effects"));
        connect(action, &QAction::triggered, this, [this, effect] { switcher_.toggle(effect); });
        mainWindow.addAction(action);
        actions_[static_cast<std::size_t>(k)] = action;
    }
    acEffectsParams_ = new QAction(QStringLiteral("Effects parameters"), &mainWindow);
    acEffectsParams_->setObjectName(QStringLiteral("acEffectsParams"));
    acEffectsParams_->setProperty("category", QStringLiteral("Other"));
    connect(acEffectsParams_, &QAction::triggered, this, &EffectControls::acEffectsParamsExecute);
}

void EffectControls::wireKeys() {
    for (int k = 0; k < kEffectCount; ++k) {
        const auto effect = static_cast<Effect>(k);
        // A click has already flipped the key when clicked() arrives.
        connect(face_.effectButton(k), &QAbstractButton::clicked, this,
                [this, effect](bool down) { switcher_.keyClicked(effect, down); });
    }
    connect(face_.effectsB(), &QAbstractButton::clicked, acEffectsParams_, &QAction::trigger);
}

// The key, the action's (and so the popup menu's) tick and the switch always agree.
void EffectControls::showWanted(Effect effect, bool wanted) {
    face_.effectButton(static_cast<int>(effect))->setChecked(wanted);
    action(effect)->setChecked(wanted);
}

TNebrik_Effects& EffectControls::window() {
    if (window_ == nullptr) {
        window_ = new TNebrik_Effects(parameters_, &mainWindow_);
        window_->setPlacement(placement_);
    }
    return *window_;
}

void EffectControls::setPlacement(TNebrik_Effects::Placement placement) {
    placement_ = std::move(placement);
    if (window_ != nullptr) window_->setPlacement(placement_);
}

void EffectControls::acEffectsParamsExecute() {
    const bool open = !window().isVisible();
    window_->setVisible(open);
    face_.setEffectsLed(open);
}

}  // namespace nebrik
