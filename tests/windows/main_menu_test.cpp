// SPDX-License-Identifier: GPL-3.0-or-later
// The popup menu: its items in order with captions and shortcuts, the check marks set before it
// opens, items that execute the main window's actions, and the inert "Play".
#include <gtest/gtest.h>

#include <QAction>
#include <memory>

#include "windows/MainMenu.h"

namespace nebrik {
namespace {

// The main window's actions, as it creates them.
struct Actions {
    // The order of the make calls is also the order of the list all, and the execution test
    // addresses actions by that index: 0 About, 1 File info, 2 to 8 the effects, 9 Effects
    // parameters, 10 Preferences, 11 Exit. A call added or moved here shifts those numbers.
    Actions() {
        const char* effects[] = {"Reverb",     "Chorus",  "Compressor", "Echo",
                                 "Distortion", "Flanger", "Gargle"};
        const Qt::Key keys[] = {Qt::Key_R, Qt::Key_C, Qt::Key_M, Qt::Key_E,
                                Qt::Key_D, Qt::Key_F, Qt::Key_G};
        set.acAbout = make("Nebrik ...", {});
        set.acInfo = make("File info", QKeySequence(Qt::ALT | Qt::Key_3));
        // The two arrays run in parallel, so entry k of one must belong to entry k of the other,
        // and both must hold at least kMenuEffectCount entries.
        for (int k = 0; k < kMenuEffectCount; ++k) set.effects[k] = make(effects[k], keys[k]);
        set.acEffectsParams = make("Effects parameters", {});
        set.acPreferences = make("Preferences", QKeySequence(Qt::CTRL | Qt::Key_P));
        set.acExit = make("Exit", {});
    }
    // The action is a child of owner, which deletes it; the list and the set only hold plain
    // pointers. An empty key sequence leaves the action without a shortcut.
    QAction* make(const char* caption, const QKeySequence& keys) {
        auto* action = new QAction(QString::fromLatin1(caption), &owner);
        action->setShortcut(keys);
        all.append(action);
        return action;
    }
    QObject owner;
    QList<QAction*> all;
    MainMenuActions set;
};

// Separators have no useful text, so they show up as "-" and their places can be checked along
// with the captions.
QStringList captionsOf(const QList<QAction*>& items) {
    QStringList captions;
    for (QAction* item : items)
        captions.append(item->isSeparator() ? QStringLiteral("-") : item->text());
    return captions;
}

TEST(MainMenu, ItemsFromTopToBottomWithTheirShortcuts) {
    Actions actions;
    MainMenu menu(actions.set, [] { return MainMenuState{}; });
    EXPECT_EQ(
        captionsOf(menu.actions()),
        (QStringList{QStringLiteral("Nebrik ..."), QStringLiteral("-"), QStringLiteral("Play"),
                     QStringLiteral("File info"), QStringLiteral("-"), QStringLiteral("Effects"),
                     QStringLiteral("Effects parameters"), QStringLiteral("-"),
                     QStringLiteral("Options"), QStringLiteral("Exit")}));
    EXPECT_EQ(menu.item(QStringLiteral("i1"))->shortcut(), QKeySequence(Qt::ALT | Qt::Key_3));
    // In a menu the text after a tab is shown in the shortcut column. The actions themselves are
    // captioned plainly, "Reverb" and so on, so the key letter belongs to the menu item's own
    // text.
    EXPECT_EQ(captionsOf(menu.item(QStringLiteral("Effects1"))->menu()->actions()),
              (QStringList{QStringLiteral("Reverb\tR"), QStringLiteral("Chorus\tC"),
                           QStringLiteral("Compressor\tM"), QStringLiteral("Echo\tE"),
                           QStringLiteral("Distortion\tD"), QStringLiteral("Flanger\tF"),
                           QStringLiteral("Gargle\tG")}));
    QMenu* options = menu.item(QStringLiteral("Options1"))->menu();
    // Ends the test here, since the next lines would read through a null pointer.
    ASSERT_NE(options, nullptr);
    ASSERT_EQ(options->actions().size(), 1);
    // Compares pointers: the submenu holds the main window's own action, not an item made after
    // it.
    EXPECT_EQ(options->actions().first(), actions.set.acPreferences);
    EXPECT_EQ(options->actions().first()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

struct CheckCase {
    const char* what;
    MainMenuState state;
    QStringList checked;  // item names carrying a check mark, all others none
};

// Goes through a fixed list of item names and returns the marked ones in that list's order, so
// expected lists must be written in the same order. The names are looked up exactly as spelled
// here.
QStringList checkedItems(const MainMenu& menu) {
    const QStringList names{QStringLiteral("acAbout1"),
                            QStringLiteral("Play1"),
                            QStringLiteral("i1"),
                            QStringLiteral("pmEfReverb"),
                            QStringLiteral("pmEfChorus"),
                            QStringLiteral("pmEfCompresor"),
                            QStringLiteral("pmEfEcho"),
                            QStringLiteral("pmEfDistortion"),
                            QStringLiteral("pmEfFlanger"),
                            QStringLiteral("pmEfGargle"),
                            QStringLiteral("Effectsparameters1"),
                            QStringLiteral("Preferences1"),
                            QStringLiteral("Exit1")};
    QStringList checked;
    for (const QString& name : names) {
        QAction* item = menu.item(name);
        if (item == nullptr) {
            // The function returns a value, so an ASSERT cannot be used in it. The failure is
            // recorded and the remaining items are still looked at.
            ADD_FAILURE() << "no item " << qPrintable(name);
            continue;
        }
        if (item->isChecked()) checked.append(name);
    }
    return checked;
}

// The effect flags follow the order of the effects array above: index 0 is Reverb, 3 is Echo and 6
// is Gargle. An empty {} for them means that all are up.
MainMenuState state(bool params, bool info, std::array<bool, kMenuEffectCount> down) {
    MainMenuState s;
    s.effectsParamsVisible = params;
    s.infoVisible = info;
    s.effectDown = down;
    return s;
}

TEST(MainMenu, CheckMarksFollowTheWindowsAndEffectKeysWhenItOpens) {
    const CheckCase cases[] = {
        {"parameter window open, reverb and echo down",
         state(true, false, {true, false, false, true, false, false, false}),
         {QStringLiteral("pmEfReverb"), QStringLiteral("pmEfEcho"),
          QStringLiteral("Effectsparameters1")}},
        {"nothing open, nothing down", state(false, false, {}), {}},
        {"information window open, gargle down",
         state(false, true, {false, false, false, false, false, false, true}),
         {QStringLiteral("i1"), QStringLiteral("pmEfGargle")}},
        {"all seven down",
         state(false, false, {true, true, true, true, true, true, true}),
         {QStringLiteral("pmEfReverb"), QStringLiteral("pmEfChorus"),
          QStringLiteral("pmEfCompresor"), QStringLiteral("pmEfEcho"),
          QStringLiteral("pmEfDistortion"), QStringLiteral("pmEfFlanger"),
          QStringLiteral("pmEfGargle")}},
    };
    Actions actions;
    MainMenuState current;
    // The menu asks for the state through a reference to current, so assigning current in the loop
    // is enough to change what the next opening shows. current is declared first and therefore
    // outlives the menu.
    MainMenu menu(actions.set, [&current] { return current; });
    for (const CheckCase& c : cases) {
        current = c.state;
        // popup returns at once, where exec would wait for a choice, so the marks can be read
        // while the menu is up.
        menu.popup(QPoint(10, 10));  // the marks are set as it opens
        EXPECT_EQ(checkedItems(menu), c.checked) << c.what;
        // Closes the menu so that the next popup is a new opening, with the marks set again.
        menu.hide();
    }
    // The effect items are marked, their actions are not.
    for (QAction* effect : actions.set.effects) EXPECT_FALSE(effect->isChecked());
}

TEST(MainMenu, ItemsExecuteTheirActionsAndPlayDoesNothing) {
    struct ItemCase {
        const char* item;
        int action;  // index into Actions::all, -1: none
    };
    // The indices follow the order in which Actions makes them: the effects start at 2, so Gargle,
    // the seventh, is 2 + 6 = 8.
    const ItemCase cases[] = {{"acAbout1", 0},
                              {"i1", 1},
                              {"pmEfReverb", 2},
                              {"pmEfGargle", 8},
                              {"Effectsparameters1", 9},
                              {"Preferences1", 10},
                              {"Exit1", 11},
                              {"Play1", -1}};
    Actions actions;
    // With everything open and down, every effect and both windows begin marked, so a mark lost by
    // choosing an item would show at the end.
    MainMenuState current = state(true, true, {true, true, true, true, true, true, true});
    MainMenu menu(actions.set, [&current] { return current; });
    menu.MainMenuPopup();
    const QStringList checkedBefore = checkedItems(menu);
    for (const ItemCase& c : cases) {
        // Counts start from zero for each item, so one item's trigger cannot hide behind
        // another's.
        std::vector<int> triggered(std::size_t(actions.all.size()), 0);
        // Serves as the context of the connections below. It is destroyed at the end of each
        // round, before the counters, so no handler from an earlier round is left to write to a
        // vector that is gone.
        QObject counting;
        for (int k = 0; k < int(actions.all.size()); ++k)
            QObject::connect(actions.all[k], &QAction::triggered, &counting,
                             [&triggered, k] { ++triggered[std::size_t(k)]; });
        QAction* item = menu.item(QLatin1String(c.item));
        ASSERT_NE(item, nullptr) << c.item;
        // Every action is compared, not just the expected one: its count must be exactly 1 and all
        // others 0. For Play the index -1 matches no action, so all twelve must stay at 0.
        item->trigger();
        for (int k = 0; k < int(triggered.size()); ++k)
            EXPECT_EQ(triggered[std::size_t(k)], k == c.action ? 1 : 0)
                << c.item << " -> action " << k;
    }
    QAction* play = menu.item(QStringLiteral("Play1"));
    // Play does nothing when chosen, yet it is an ordinary enabled item with no submenu and no
    // mark.
    EXPECT_EQ(play->menu(), nullptr);
    EXPECT_TRUE(play->isEnabled());
    EXPECT_FALSE(play->isCheckable());
    // Choosing items changes no mark by itself; the next opening sets them anew.
    menu.MainMenuPopup();
    EXPECT_EQ(checkedItems(menu), checkedBefore);
}

TEST(MainMenu, ItemsOfMissingActionsAreLeftOut) {
    MainMenuActions only;
    // Lives on the stack and is declared before the menu, so it is still there when the menu is
    // destroyed.
    QAction exit(QStringLiteral("Exit"));
    only.acExit = &exit;
    // Every other action pointer is left unset and there is no state function, so both the
    // building and the opening must cope with that.
    MainMenu menu(only, {});
    EXPECT_EQ(menu.item(QStringLiteral("i1")), nullptr);
    EXPECT_EQ(menu.item(QStringLiteral("Exit1")), &exit);
    menu.MainMenuPopup();  // no state source: nothing marked, nothing breaks
    // Play has no action behind it and therefore stays when the others are left out.
    EXPECT_NE(menu.item(QStringLiteral("Play1")), nullptr);
}

}  // namespace
}  // namespace nebrik
