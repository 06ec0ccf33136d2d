// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The effects as the main window offers them: the seven effect keys of its face and their
// actions (plain letter shortcuts R C M E D F G, while the main window is the active window),
// the EF key with acEffectsParams opening and closing the parameter window, and the hook the
// playback controller calls with every new stream before it plays. It owns the effect switch,
// the parameter logic and the parameter window; the main window creates one and wires nothing
// else. The parameter window is built the first time it is asked for: the values live in the
// parameter logic, and a start-up without it shows the main window sooner. GUI thread only.
#include <QAction>
#include <QObject>
#include <array>
#include <functional>

#include "audio/AudioLibrary.h"
#include "effects/EffectParameters.h"
#include "effects/EffectSwitcher.h"
#include "effects/EffectsPort.h"
#include "effects/EffectsWindow.h"

namespace nebrik {

class PlayerFace;

class EffectControls : public QObject {
    Q_OBJECT
public:
    // `currentStream` answers the playback controller's StreamHandle.
    EffectControls(audio::AudioLibrary& audio, std::function<audio::StreamHandle()> currentStream,
                   PlayerFace& face, QWidget& mainWindow);

    // For PlaybackController::setEffectsHook: puts the wanted effects on the new stream.
    std::function<void(audio::StreamHandle)> startHook();

    QAction* action(Effect effect) const { return actions_[static_cast<std::size_t>(effect)]; }
    QAction* acEffectsParams() const { return acEffectsParams_; }
    TNebrik_Effects& window();
    // Where the parameter window goes when shown (see TNebrik_Effects::setPlacement).
    void setPlacement(TNebrik_Effects::Placement placement);
    bool windowShown() const { return window_ != nullptr && window_->isVisible(); }
    bool windowCreated() const { return window_ != nullptr; }
    EffectSwitcher& switcher() { return switcher_; }
    EffectParameters& parameters() { return parameters_; }

private:
    void createActions(QWidget& mainWindow);
    void wireKeys();
    void acEffectsParamsExecute();
    void showWanted(Effect effect, bool wanted);

    AudioEffectsPort port_;
    EffectSwitcher switcher_;
    EffectParameters parameters_;
    PlayerFace& face_;
    QWidget& mainWindow_;
    TNebrik_Effects* window_ = nullptr;  // a child window of the main window, which deletes it
    TNebrik_Effects::Placement placement_;
    std::array<QAction*, kEffectCount> actions_{};
    QAction* acEffectsParams_ = nullptr;
};

}  // namespace nebrik
