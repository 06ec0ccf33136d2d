// SPDX-License-Identifier: GPL-3.0-or-later
// Where the playlist window first appears beside the centred main window, on screens of several
// sizes; where a window opens beside the others already open; which windows move with the main
// window.
#include <gtest/gtest.h>

#include <QSize>
#include <algorithm>
#include <iterator>

#include "display/AuxiliaryPlacement.h"

namespace nebrik {
namespace {

constexpr QSize kMainWindow{278, 114};
constexpr QRect kPlaylist{308, 387, 274, 482};
constexpr int kMinimumHeight = 100;

QRect centredOn(const QRect& screen) {
    return QRect(screen.center() - QRect(QPoint(), kMainWindow).center(), kMainWindow);
}

TEST(AuxiliaryPlacementTest, PlaylistFindsItsPlaceBesideTheCentredMainWindow) {
    struct Case {
        const char* name;
        QRect screen;
        QRect mainWindow;
        QRect expected;
    };
    const QRect large(0, 0, 1920, 1200), tall(0, 0, 1280, 1024), small(0, 0, 800, 600);
    const Case cases[] = {
        // On a large screen the own place leaves the centred window free.
        {"1920x1200", large, centredOn(large), kPlaylist},
        // The own place overlaps the centred window: directly below it, as tall as the room.
        {"1280x1024", tall, centredOn(tall), {501, 569, 274, 1024 - 569}},
        // The own place is partly off the screen.
        {"800x600", small, centredOn(small), {261, 357, 274, 600 - 357}},
        // Room enough below: the full height.
        {"room below", large, QRect(QPoint(200, 400), kMainWindow), {200, 514, 274, 482}},
        // Near the right edge: the main window's left edge only as far as the window fits.
        {"main window at the right",
         small,
         QRect(QPoint(600, 200), kMainWindow),
         {800 - 274, 314, 274, 600 - 314}},
        // Too little room even for the minimum height: moved up onto the screen.
        {"main window at the bottom",
         small,
         QRect(QPoint(100, 450), kMainWindow),
         {100, 600 - kMinimumHeight, 274, kMinimumHeight}},
        // A second screen to the right: its own coordinates count.
        {"second screen",
         QRect(1280, 0, 1280, 1024),
         QRect(QPoint(1400, 100), kMainWindow),
         {1400, 214, 274, 482}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeAuxiliaryWindow(kPlaylist, kMinimumHeight, c.mainWindow, c.screen),
                  c.expected)
            << c.name;
}

TEST(AuxiliaryPlacementTest, PlacedWindowIsOnTheScreenAndClearOfTheMainWindow) {
    const QRect screens[] = {{0, 0, 800, 600}, {0, 0, 1280, 1024}, {0, 0, 1024, 768}};
    for (const QRect& screen : screens) {
        const QRect main = centredOn(screen);
        const QRect placed = placeAuxiliaryWindow(kPlaylist, kMinimumHeight, main, screen);
        EXPECT_TRUE(screen.contains(placed)) << screen.width() << "x" << screen.height();
        EXPECT_FALSE(placed.intersects(main)) << screen.width() << "x" << screen.height();
    }
}

constexpr QSize kEffects{483, 206};
constexpr QSize kInfo{225, 110};

TEST(AuxiliaryPlacementTest, AWindowOpensWhereItCoversNoOtherWindow) {
    struct Case {
        const char* name;
        QRect screen;
        QRect wanted;
        QList<QRect> others;
        QRect expected;
    };
    const QRect large(0, 0, 1280, 1024), small(0, 0, 800, 600);
    // The main window centred on them: at (501, 455) and (261, 243).
    const QRect playlistBelow(501, 569, 274, 455), infoBeside(QPoint(779, 455), kInfo);
    const QRect effectsBelow(QPoint(501, 569), kEffects);
    const Case cases[] = {
        {"its own place is free", large, effectsBelow, {infoBeside}, effectsBelow},
        {"below the main window is the playlist: beside the playlist",
         large,
         effectsBelow,
         {playlistBelow, infoBeside},
         {QPoint(775, 569), kEffects}},
        {"the playlist's place is taken by the effects: beside them",
         large,
         playlistBelow,
         {effectsBelow},
         {984, 569, 274, 455}},
        {"the information window's place is taken: below the main window",
         large,
         infoBeside,
         {QRect(QPoint(779, 455), kEffects)},
         {QPoint(501, 569), kInfo}},
        {"no room below or beside: above the main window",
         small,
         {QPoint(261, 357), kEffects},
         {{261, 357, 274, 243}},
         {QPoint(261, 243 - kEffects.height()), kEffects}},
        {"no room anywhere: where it wanted to be",
         QRect(QPoint(), QSize(278, 200)),
         {0, 114, 278, 86},
         {{0, 114, 278, 86}},
         {0, 114, 278, 86}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeClearOf(c.wanted, centredOn(c.screen), c.others, c.screen), c.expected)
            << c.name;
}

// Opened one after another in any order, the three windows and the main window never overlap
// while the screen has room for them.
TEST(AuxiliaryPlacementTest, WindowsOpenedInAnyOrderLieApartOnTheScreen) {
    const QRect screens[] = {{0, 0, 800, 600}, {0, 0, 1024, 768}, {0, 0, 1280, 1024}};
    for (const QRect& screen : screens) {
        const QRect main = centredOn(screen);
        const QRect playlist = placeAuxiliaryWindow(kPlaylist, kMinimumHeight, main, screen);
        const QRect effects(QPoint(main.left(), main.bottom() + 1), kEffects);
        const QRect info(QPoint(main.right() + 1, main.top()), kInfo);
        const QRect wanted[] = {playlist, effects, info};
        int order[] = {0, 1, 2};
        do {
            QList<QRect> open;
            for (const int k : order) open.append(placeClearOf(wanted[k], main, open, screen));
            for (qsizetype a = 0; a < open.size(); ++a) {
                EXPECT_TRUE(screen.contains(open[a])) << screen.width() << " window " << order[a];
                EXPECT_FALSE(open[a].intersects(main)) << screen.width() << " window " << order[a];
                for (qsizetype b = 0; b < a; ++b)
                    EXPECT_FALSE(open[a].intersects(open[b]))
                        << screen.width() << " windows " << order[a] << " and " << order[b];
            }
        } while (std::next_permutation(std::begin(order), std::end(order)));
    }
}

TEST(AuxiliaryPlacementTest, WindowsDockedBelowTheMainWindowMoveWithIt) {
    const QRect main(QPoint(501, 455), kMainWindow);  // bottom edge on row 568
    struct Case {
        const char* name;
        QList<QRect> windows;
        QList<qsizetype> moving;
    };
    const Case cases[] = {
        {"directly below", {{501, 569, 274, 455}}, {0}},
        {"below, reaching past its right edge", {{700, 569, 483, 206}}, {0}},
        {"a pixel lower", {{501, 570, 274, 455}}, {}},
        {"below, but beside it", {{779, 569, 274, 455}}, {}},
        {"above it", {QRect(QPoint(501, 455 - 206), kEffects)}, {}},
        {"beside it", {QRect(QPoint(779, 455), kInfo)}, {}},
        {"beside a window docked below",
         {{QPoint(984, 569), kEffects}, {710, 569, 274, 455}},
         {1, 0}},
        {"below a window docked below", {{501, 569, 274, 100}, {501, 669, 274, 100}}, {0, 1}},
        {"beside a window that stays", {{779, 455, 225, 110}, {1004, 455, 225, 110}}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(dockedBelow(main, c.windows), c.moving) << c.name;
}

}  // namespace
}  // namespace nebrik
