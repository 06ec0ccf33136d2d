// Where the playlist window first appears beside the centred main window, on screens of several
// sizes.
#include <gtest/gtest.h>

#include <QSize>

#include "display/AuxiliaryPlacement.h"

namespace nebrik {
namespace {

constexpr QSize kMainWindow{278, 114};
constexpr QSize kPlaylistWindow{274, 482};
constexpr QPoint kPlaylistPosition{308, 387};

QRect centredOn(const QRect& screen) {
    return QRect(screen.center() - QRect(QPoint(), kMainWindow).center(), kMainWindow);
}

TEST(AuxiliaryPlacementTest, PlaylistFindsItsPlaceBesideTheCentredMainWindow) {
    struct Case {
        const char* name;
        QRect screen;
        QRect mainWindow;
        QPoint expected;
    };
    const QRect large(0, 0, 1920, 1200), tall(0, 0, 1280, 1024), small(0, 0, 800, 600);
    const Case cases[] = {
        // On a large screen the own position leaves the centred window free.
        {"1920x1200", large, centredOn(large), kPlaylistPosition},
        // The own position overlaps the centred window, and below it the window would pass the
        // bottom edge: directly below, moved up just onto the screen.
        {"1280x1024", tall, centredOn(tall), {501, 1024 - 482}},
        {"800x600", small, centredOn(small), {261, 600 - 482}},
        // Room below the main window: directly below it.
        {"room below", large, QRect(QPoint(200, 400), kMainWindow), {200, 514}},
        // Near the right edge of a small screen: the left edge as far as the window fits.
        {"main window at the right",
         small,
         QRect(QPoint(600, 300), kMainWindow),
         {800 - 274, 600 - 482}},
        // A second screen to the right: its own coordinates count.
        {"second screen",
         QRect(1280, 0, 1280, 1024),
         QRect(QPoint(1400, 100), kMainWindow),
         {1400, 214}},
    };
    for (const Case& c : cases) {
        const QRect designed(kPlaylistPosition, kPlaylistWindow);
        EXPECT_EQ(placeAuxiliaryWindow(designed, c.mainWindow, c.screen), c.expected) << c.name;
    }
}

TEST(AuxiliaryPlacementTest, PlacedWindowIsWhollyOnTheScreen) {
    const QRect screens[] = {{0, 0, 800, 600}, {0, 0, 1280, 1024}, {0, 0, 1024, 768}};
    for (const QRect& screen : screens) {
        const QPoint at = placeAuxiliaryWindow(QRect(kPlaylistPosition, kPlaylistWindow),
                                               centredOn(screen), screen);
        EXPECT_TRUE(screen.contains(QRect(at, kPlaylistWindow)))
            << screen.width() << "x" << screen.height();
    }
}

}  // namespace
}  // namespace nebrik
