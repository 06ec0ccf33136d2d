// Where the playlist window first appears beside the centred main window, on screens of several
// sizes.
#include <gtest/gtest.h>

#include <QSize>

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

}  // namespace
}  // namespace nebrik
