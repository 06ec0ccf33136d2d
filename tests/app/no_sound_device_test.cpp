// SPDX-License-Identifier: GPL-3.0-or-later
// The main window without a usable sound device: one box names the reason, and the playlist, the
// transport, the clock and the display go on working.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>

#include "app/MainWindow.h"
#include "support/TestPaths.h"

namespace nebrik {
namespace {

// Builds a real player and main window while the environment names an audio driver that does not
// exist, then takes them through one session from loading to closing. The test fixture changes the
// environment before the test body creates the player, and puts the saved values back afterwards.
// A timer collects and answers message boxes during construction, so the later checks run on a
// window that started without sound.
QByteArray fixture(const char* name) {
    return QByteArray::fromStdString(test::tunePath(name).string());
}

class NoSoundDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        savedDriver_ = qgetenv("SDL_AUDIODRIVER");
        savedData_ = qgetenv("XDG_DATA_HOME");
        savedConfig_ = qgetenv("XDG_CONFIG_HOME");
        // SDL looks its driver up by this name and finds none; the same name must then turn up in
        // the box's text.
        qputenv("SDL_AUDIODRIVER", "no-such-driver");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    }
    void TearDown() override {
        qputenv("SDL_AUDIODRIVER", savedDriver_);
        qputenv("XDG_DATA_HOME", savedData_);
        qputenv("XDG_CONFIG_HOME", savedConfig_);
    }
    QTemporaryDir home_;
    QByteArray savedDriver_, savedData_, savedConfig_;
};

TEST_F(NoSoundDeviceTest, OneBoxNamesTheReasonAndEverythingElseWorks) {
    QStringList boxes;
    // A modal box runs its own event loop, so construction would wait until somebody answers. The
    // timer fires inside that loop every 10 ms; a tick with no message box active does nothing.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&boxes] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxes.append(box->text());
            box->accept();
        }
    });
    answer.start(10);
    Player player(Player::programSetup());
    MainWindow window(player);
    answer.stop();
    // Fatal on a mismatch, because the checks below index the first entry.
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("No sound output: ")));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("no-such-driver"))) << boxes[0].toStdString();

    window.show();
    player.playlist().AddEntries({fixture("mono3.sap"), fixture("stereo.sap")});
    EXPECT_EQ(player.playlist().Count(), 2);
    player.controller().LoadSong(fixture("stereo.sap"));
    EXPECT_TRUE(player.controller().song().loadError.isEmpty());
    EXPECT_TRUE(player.presenter().MarqueeText().contains(QStringLiteral("Left and Right")));
    player.controller().StartBClick();
    EXPECT_TRUE(player.controller().Playing());
    EXPECT_TRUE(player.songClockTicker().isTicking());
    EXPECT_TRUE(player.analyserTicker().isTicking());
    player.controller().NextBClick();
    player.controller().StopBClick();
    EXPECT_FALSE(player.controller().Playing());
    // The test never calls the shutdown itself: closing the window has to set it off.
    window.close();
    EXPECT_TRUE(player.shutdown().hasRun());
}

}  // namespace
}  // namespace nebrik
