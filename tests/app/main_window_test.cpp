// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the desktop sees it, over a real player: its caption and the application
// title in every state, rolling up to the caption bar and back, the player's three periodic
// timers as the window shows them, the playlist key, the notice of its moves and closing it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include "app/MainWindow.h"
#include "core/ApplicationTitle.h"
#include "core/ProgramPaths.h"
#include "display/MouseInput.h"
#include "playlist/DroppedFiles.h"
#include "playlist/PlaylistModel.h"
#include "playlist/window/PlaylistWindow.h"
#include "support/TestPaths.h"

namespace nebrik {
namespace {

// Lets the event loop run for a while, so timers fire as they would for a user.
void runEventsFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QByteArray fixture(const char* name) {
    return QByteArray::fromStdString(test::tunePath(name).string());
}

const QString kStereoCaption = QStringLiteral(" Nebrik - \"Left and Right\"");
const QString kMonoCaption = QStringLiteral(" Nebrik - \"Three Tones\"");

// Settings and the default playlist go to a temporary folder. The environment is set before the
// player exists: its sound thread reads the environment (SDL's hints) as it starts, and changing
// the environment while another thread reads it is a data race.
struct TemporaryHome {
    explicit TemporaryHome(const QTemporaryDir& dir) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("cfg"))));
    }
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(tempDir_.isValid()); }

    void expectCaption(const MainWindow& window, const QString& caption) {
        EXPECT_EQ(window.windowTitle(), caption);
        EXPECT_EQ(window.windowHandle()->title(), caption);
        EXPECT_EQ(applicationTitle(), caption);
        // Qt appends its application display name to every title that does not end with it;
        // with none set, what the desktop shows is the caption itself.
        EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    }

    QTemporaryDir tempDir_;
    TemporaryHome home_{tempDir_};
    Player player_{Player::programSetup()};
};

void doubleClickCaption(MainWindow& window) {
    test::MouseInput mouse;
    mouse.doubleClick(window.face().header(), QPoint(40, 8));
}

void showAndWait(QWidget& window) {
    window.show();
    QApplication::processEvents();
}

TEST_F(MainWindowTest, CaptionAndApplicationTitleFollowRollUpAndLoads) {
    MainWindow window(player_);
    showAndWait(window);
    expectCaption(window, kAppTitle);
    EXPECT_EQ(window.size(), QSize(278, 114));

    // Rolled up with nothing loaded: the caption stays.
    doubleClickCaption(window);
    EXPECT_EQ(window.size(), QSize(278, 16));
    expectCaption(window, kAppTitle);
    doubleClickCaption(window);
    EXPECT_EQ(window.size(), QSize(278, 114));

    player_.controller().LoadSong(fixture("stereo.sap"));
    expectCaption(window, kAppTitle);
    doubleClickCaption(window);
    EXPECT_EQ(window.size(), QSize(278, 16));
    expectCaption(window, kStereoCaption);

    // A load while rolled up puts the new title in, alone.
    player_.controller().LoadSong(fixture("mono3.sap"));
    expectCaption(window, kMonoCaption);

    doubleClickCaption(window);
    EXPECT_EQ(window.size(), QSize(278, 114));
    expectCaption(window, kAppTitle);
    window.close();
}

TEST_F(MainWindowTest, TimersRunAtTheirIntervalsAndTheAnalyserRestsWhileRolledUp) {
    MainWindow window(player_);
    showAndWait(window);
    EXPECT_EQ(player_.analyserTicker().intervalMs(), 35);
    EXPECT_EQ(player_.songClockTicker().intervalMs(), 1000);
    EXPECT_EQ(player_.marqueeTicker().intervalMs(), 250);
    EXPECT_TRUE(player_.marqueeTicker().isTicking());

    player_.controller().LoadSong(fixture("stereo.sap"));
    player_.controller().StartBClick();
    ASSERT_TRUE(player_.controller().Playing());
    EXPECT_TRUE(player_.analyserTicker().isShown());
    EXPECT_TRUE(player_.songClockTicker().isTicking());

    int frames = 0;
    QObject::connect(&player_, &Player::analyserFrameDue, [&frames] { ++frames; });
    doubleClickCaption(window);
    EXPECT_FALSE(player_.analyserTicker().isShown());
    EXPECT_FALSE(player_.marqueeTicker().isShown());
    runEventsFor(4 * AnalyserTicker::kIntervalMs);
    EXPECT_EQ(frames, 0);
    // Counting goes on: the title keeps turning and the clock keeps time.
    EXPECT_TRUE(player_.marqueeTicker().isTicking());
    EXPECT_TRUE(player_.songClockTicker().isTicking());

    doubleClickCaption(window);
    EXPECT_TRUE(player_.analyserTicker().isShown());
    runEventsFor(4 * AnalyserTicker::kIntervalMs);
    EXPECT_GT(frames, 0);
    window.close();
}

TEST_F(MainWindowTest, PlaylistKeyShowsAndHidesTheRealPlaylistWindow) {
    MainWindow window(player_);
    PlaylistWindow& playlistWindow = window.playlistWindow();
    showAndWait(window);
    ASSERT_FALSE(playlistWindow.isVisible());

    test::MouseInput mouse;
    mouse.click(window.face().playLB(), QPoint(5, 5));
    EXPECT_TRUE(playlistWindow.isVisible());
    // It belongs to the player and, its own place being taken, lies below the main window.
    ASSERT_NE(playlistWindow.windowHandle(), nullptr);
    EXPECT_EQ(playlistWindow.windowHandle()->transientParent(), window.windowHandle());
    EXPECT_EQ(playlistWindow.geometry().topLeft(), window.geometry().bottomLeft() + QPoint(0, 1));
    EXPECT_FALSE(playlistWindow.geometry().intersects(window.geometry()));
    mouse.click(window.face().playLB(), QPoint(5, 5));
    EXPECT_FALSE(playlistWindow.isVisible());
    window.close();
}

TEST_F(MainWindowTest, MovesAreReportedExceptToTheTopLeftCorner) {
    MainWindow window(player_);
    showAndWait(window);
    QList<QPoint> moves;
    QObject::connect(&window, &MainWindow::WindowPosChanging,
                     [&moves](int x, int y) { moves.append(QPoint(x, y)); });

    window.move(120, 90);
    QCoreApplication::processEvents();
    ASSERT_FALSE(moves.isEmpty());
    EXPECT_EQ(moves.last(), QPoint(120, 90));

    moves.clear();
    window.move(0, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(moves.isEmpty());
    window.close();
}

// Closing the main window shuts the player down: the default playlist holds the list.
TEST_F(MainWindowTest, ClosingTheMainWindowWritesTheDefaultPlaylist) {
    MainWindow window(player_);
    player_.playlist().AddEntries({fixture("mono3.sap"), fixture("stereo.sap")});
    window.show();
    window.close();
    EXPECT_TRUE(player_.shutdown().hasRun());
    PlaylistModel reread;
    ASSERT_EQ(appendPlaylistFile(defaultPlaylistPath(), reread), QString());
    EXPECT_EQ(reread.Count(), 2);
    EXPECT_EQ(reread.FileNameAt(0), fixture("mono3.sap"));
    EXPECT_EQ(reread.FileNameAt(1), fixture("stereo.sap"));
}

}  // namespace
}  // namespace nebrik
