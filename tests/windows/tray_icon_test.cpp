// SPDX-License-Identifier: GPL-3.0-or-later
// The tray icon's part that runs without a notification area: the click that hides and shows
// the main window (which takes its own windows along; the icon touches no other), its tooltip
// and menu.
#include <gtest/gtest.h>

#include <QMenu>
#include <QWidget>

#include "windows/TrayEmblem.h"
#include "windows/TrayIcon.h"

namespace nebrik {
namespace {

TEST(TrayIcon, EachClickHidesOrShowsTheMainWindowOnly) {
    QWidget main, playlist;
    main.show();
    playlist.show();
    TrayIcon tray(main);
    const struct { bool hidden; } expected[] = {{true}, {false}, {true}, {false}};
    for (const auto& e : expected) {
        tray.TrayIconClick();
        EXPECT_EQ(tray.TrayHidden(), e.hidden);
        EXPECT_EQ(main.isVisible(), !e.hidden);
        EXPECT_TRUE(playlist.isVisible()) << "the icon hid a window other than the main window";
    }
}

// Two quick clicks reach the icon as a click and a double click: each counts as one click.
TEST(TrayIcon, EveryLeftClickCountsEvenWhenTwoComeQuickly) {
    QWidget main;
    main.show();
    TrayIcon tray(main);
    const struct {
        QSystemTrayIcon::ActivationReason reason;
        bool hidden;
    } cases[] = {{QSystemTrayIcon::Trigger, true},     {QSystemTrayIcon::DoubleClick, false},
                 {QSystemTrayIcon::DoubleClick, true}, {QSystemTrayIcon::Context, true},
                 {QSystemTrayIcon::MiddleClick, true}, {QSystemTrayIcon::Trigger, false}};
    for (const auto& c : cases) {
        Q_EMIT tray.icon().activated(c.reason);
        EXPECT_EQ(tray.TrayHidden(), c.hidden) << c.reason;
        EXPECT_EQ(main.isVisible(), !c.hidden) << c.reason;
    }
}

TEST(TrayIcon, CarriesTheTooltipTheEmblemAndTheMenu) {
    QWidget main;
    TrayIcon tray(main);
    tray.setToolTip(QStringLiteral(" Nebrik v 1.73 by Dovan"));
    EXPECT_EQ(tray.toolTip(), QStringLiteral(" Nebrik v 1.73 by Dovan"));
    QMenu menu;
    tray.setMenu(&menu);
    EXPECT_EQ(tray.icon().contextMenu(), &menu);
    EXPECT_FALSE(tray.icon().icon().isNull());
    // The balloon needs a notification area; without one it is skipped, not an error.
    tray.ShowBalloon(QStringLiteral("Nebrik Message"), QStringLiteral("Initialization..."), 10);
    tray.HideBalloon();
}

TEST(TrayEmblem, SixteenBySixteenInSixteenColours) {
    const QImage emblem = TrayEmblemImage();
    EXPECT_EQ(emblem.size(), QSize(16, 16));
    QSet<QRgb> colours;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) colours.insert(emblem.pixel(x, y));
    EXPECT_LE(colours.size(), 16);
    EXPECT_GE(colours.size(), 4) << "a picture, not a blank square";
}

}  // namespace
}  // namespace nebrik
