// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's popup menu, opened by a right-click on the main window or on the tray icon. It
// shows the main window's actions (the main window owns them and their shortcuts) and ticks,
// just before it opens, the windows that are visible and the effects that are switched on.
// GUI thread only.
#include <QMenu>
#include <array>
#include <functional>

#include "effects/EffectSwitcher.h"

class QAction;

namespace nebrik {

inline constexpr int kMenuEffectCount = kEffectCount;  // one item per effect of the catalogue

// The main window's actions the menu offers. Any may be null: its item is then left out.
struct MainMenuActions {
    QAction* acAbout = nullptr;
    QAction* acInfo = nullptr;
    // Reverb, chorus, compressor, echo, distortion, flanger, gargle.
    std::array<QAction*, kMenuEffectCount> effects{};
    QAction* acEffectsParams = nullptr;
    QAction* acPreferences = nullptr;
    QAction* acExit = nullptr;
};

// What the check marks show, read just before the menu opens.
struct MainMenuState {
    bool effectsParamsVisible = false;
    bool infoVisible = false;
    std::array<bool, kMenuEffectCount> effectDown{};
};

class MainMenu : public QMenu {
    Q_OBJECT
public:
    using StateSource = std::function<MainMenuState()>;

    MainMenu(const MainMenuActions& actions, StateSource state, QWidget* parent = nullptr);

    // Sets the check marks from the state source; runs each time before the menu opens.
    void MainMenuPopup();

    // The items, by their names ("acAbout1", "Play1", "i1", "pmEfReverb", ..., "Exit1").
    QAction* item(const QString& name) const;

private:
    QAction* addNamed(QAction* action, const QString& name);
    void addEffectsSubmenu(const MainMenuActions& actions);

    StateSource state_;
    MainMenuActions actions_;
    // The effect items are the menu's own, so that ticking them leaves the actions alone.
    std::array<QAction*, kMenuEffectCount> effectItems_{};
};

}  // namespace nebrik
