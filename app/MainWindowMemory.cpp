// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's part in what the player remembers between runs: the volume, the effects and
// their sliders, and where each window stood and whether it was open.
#include <QGuiApplication>
#include <QScreen>

#include "app/MainWindow.h"
#include "windows/InfoWindow.h"

namespace nebrik {
namespace {

WindowPlace placeOf(const QWidget& window, bool open) {
    const QRect at = window.geometry();
    return WindowPlace{at.x(), at.y(), at.width(), at.height(), open};
}

// A place on none of today's screens (another monitor was unplugged) is not taken.
bool onAScreen(const QRect& place) {
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersects(place)) return true;
    return false;
}

std::optional<WindowPlace> placeNamed(const PlayerMemory& memory, const char* name) {
    const auto found = memory.windows.find(name);
    if (found == memory.windows.end()) return std::nullopt;
    const WindowPlace& place = found->second;
    if (!onAScreen(QRect(place.x, place.y, place.width, place.height))) return std::nullopt;
    return place;
}

}  // namespace

void MainWindow::rememberState(PlayerMemory& memory) const {
    memory.volume = face_->volumeBar()->value();
    std::vector<bool> effects;
    for (int k = 0; k < kEffectCount; ++k)
        effects.push_back(effects_->switcher().wanted(static_cast<Effect>(k)));
    memory.effects = effects;
    memory.effectSliders = effects_->parameters().rememberedState();
    const auto open = [this](const QWidget& window) {
        return window.isVisible() || goneWithMain_.contains(const_cast<QWidget*>(&window));
    };
    memory.windows["Main"] = placeOf(*this, true);
    memory.windows["Playlist"] = placeOf(playlistWindow_, open(playlistWindow_));
    memory.windows["Info"] = placeOf(*infoWindow_, open(*infoWindow_));
    if (effects_->windowCreated())
        memory.windows["Effects"] = placeOf(effects_->window(), open(effects_->window()));
}

// Before the window is shown: the volume, the effects and the main window's place.
void MainWindow::comeBackAsRemembered() {
    const PlayerMemory& memory = player_.rememberedAtStart();
    if (memory.volume) face_->volumeBar()->setValue(*memory.volume);
    if (memory.effectSliders) effects_->parameters().restoreState(*memory.effectSliders);
    if (memory.effects) {
        for (int k = 0; k < kEffectCount && k < int(memory.effects->size()); ++k) {
            const auto effect = static_cast<Effect>(k);
            if (effects_->switcher().wanted(effect) != (*memory.effects)[std::size_t(k)])
                effects_->switcher().toggle(effect);
        }
    }
    if (const auto main = placeNamed(memory, "Main")) move(main->x, main->y);
    if (const auto list = placeNamed(memory, "Playlist"))
        playlistWindow_.setGeometry(list->x, list->y, list->width, list->height);
}

// Once the main window is on the screen: the windows that were open open again where they were.
void MainWindow::reopenRememberedWindows() {
    const PlayerMemory& memory = player_.rememberedAtStart();
    if (const auto list = placeNamed(memory, "Playlist"); list && list->open) {
        playlistWindow_.setVisible(true);
        face_->setPlayListLed(true);
    }
    if (const auto info = placeNamed(memory, "Info"); info && info->open)
        infoWindow_->acInfoExecute();
    if (const auto effects = placeNamed(memory, "Effects"); effects && effects->open) {
        effects_->acEffectsParams()->trigger();
        effects_->window().move(effects->x, effects->y);
    }
}

}  // namespace nebrik
