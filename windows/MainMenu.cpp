// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/MainMenu.h"

#include <QAction>
#include <QKeySequence>
#include <algorithm>

namespace nebrik {
namespace {

constexpr std::array<const char*, kMenuEffectCount> kEffectItemNames{
    "pmEfReverb",     "pmEfChorus",  "pmEfCompresor", "pmEfEcho",
    "pmEfDistortion", "pmEfFlanger", "pmEfGargle"};
static_assert(std::ranges::none_of(kEffectItemNames, [](const char* name) { return !name; }),
              "every effect has its menu item");

// A menu item standing for an action: its caption and shortcut shown, choosing it executes
// the action. The shortcut is shown only: the action itself answers the key.
QAction* itemFor(QAction* action, QObject* parent) {
    auto* item = new QAction(parent);
    QString caption = action->text();
    if (!action->shortcut().isEmpty())
        caption += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::NativeText);
    item->setText(caption);
    item->setCheckable(true);
    QObject::connect(item, &QAction::triggered, action, [action] { action->trigger(); });
    return item;
}

}  // namespace

MainMenu::MainMenu(const MainMenuActions& actions, StateSource state, QWidget* parent)
    : QMenu(parent), state_(std::move(state)), actions_(actions) {
    setObjectName(QStringLiteral("MainMenu"));
    if (actions.acAbout != nullptr) addNamed(actions.acAbout, QStringLiteral("acAbout1"));
    addSeparator()->setObjectName(QStringLiteral("N1"));
    // "Play" does nothing: no action, no handler, no sub-items.
    addNamed(new QAction(QStringLiteral("Play"), this), QStringLiteral("Play1"));
    if (actions.acInfo != nullptr) {
        actions.acInfo->setCheckable(true);
        addNamed(actions.acInfo, QStringLiteral("i1"));
    }
    addSeparator()->setObjectName(QStringLiteral("N2"));
    addEffectsSubmenu(actions);
    if (actions.acEffectsParams != nullptr) {
        actions.acEffectsParams->setCheckable(true);
        addNamed(actions.acEffectsParams, QStringLiteral("Effectsparameters1"));
    }
    addSeparator()->setObjectName(QStringLiteral("N3"));
    QMenu* options = addMenu(QStringLiteral("Options"));
    options->setObjectName(QStringLiteral("Options1"));
    options->menuAction()->setObjectName(QStringLiteral("Options1"));
    if (actions.acPreferences != nullptr) {
        actions.acPreferences->setProperty("menuItemName", QStringLiteral("Preferences1"));
        options->addAction(actions.acPreferences);
    }
    if (actions.acExit != nullptr) addNamed(actions.acExit, QStringLiteral("Exit1"));
    connect(this, &QMenu::aboutToShow, this, &MainMenu::MainMenuPopup);
}

void MainMenu::addEffectsSubmenu(const MainMenuActions& actions) {
    QMenu* effects = addMenu(QStringLiteral("Effects"));
    effects->setObjectName(QStringLiteral("Effects1"));
    effects->menuAction()->setObjectName(QStringLiteral("Effects1"));
    for (int k = 0; k < kMenuEffectCount; ++k) {
        if (actions.effects[k] == nullptr) continue;
        effectItems_[k] = itemFor(actions.effects[k], effects);
        effectItems_[k]->setObjectName(QLatin1String(kEffectItemNames[k]));
        effects->addAction(effectItems_[k]);
    }
}

QAction* MainMenu::addNamed(QAction* action, const QString& name) {
    // The actions keep their own names; the menu finds its items by the item names.
    action->setProperty("menuItemName", name);
    addAction(action);
    return action;
}

QAction* MainMenu::item(const QString& name) const {
    const QList<QAction*> top = actions();
    for (QAction* action : top) {
        if (action->property("menuItemName").toString() == name || action->objectName() == name)
            return action;
        if (QMenu* sub = action->menu()) {
            for (QAction* inner : sub->actions()) {
                if (inner->objectName() == name ||
                    inner->property("menuItemName").toString() == name)
                    return inner;
            }
        }
    }
    return nullptr;
}

void MainMenu::MainMenuPopup() {
    const MainMenuState state = state_ ? state_() : MainMenuState{};
    if (actions_.acEffectsParams != nullptr)
        actions_.acEffectsParams->setChecked(state.effectsParamsVisible);
    if (actions_.acInfo != nullptr) actions_.acInfo->setChecked(state.infoVisible);
    for (int k = 0; k < kMenuEffectCount; ++k)
        if (effectItems_[k] != nullptr) effectItems_[k]->setChecked(state.effectDown[k]);
}

}  // namespace nebrik
