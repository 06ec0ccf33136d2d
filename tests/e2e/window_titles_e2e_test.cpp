// SPDX-License-Identifier: GPL-3.0-or-later
// What the X desktop reads of the player's windows, with no window manager and under openbox:
// their names exactly as captioned in every state of the main window, the playlist window
// belonging to the main window and placed below it on a large and a small screen, and a drag by
// the caption that moves the main window exactly as far as the pointer went.
#include <gtest/gtest.h>

#include <QThread>
#include <cstdlib>
#include <memory>

#include "display/FaceLayout.h"
#include "e2e/PlayerProcess.h"
#include "e2e/Waiting.h"
#include "e2e/XDesktop.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

const QString kAppTitle = QStringLiteral(" Nebrik v 1.73 by Dovan");
constexpr QSize kFullSize{278, 114};
constexpr QSize kRolledUpSize{278, 16};

bool haveDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

QString tune(const char* name) { return QString::fromStdString(tunePath(name).string()); }

QString xdotool(const QStringList& arguments) {
    return runTool(QStringLiteral("xdotool"), arguments);
}

void doubleClickCaption(const QString& window) {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("60"),
             QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("--repeat"),
             QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
             QStringLiteral("1")});
}

// Hands a file to the running player, as a second start of the program does.
bool handOver(const PlayerEnvironment& env, const QString& file) {
    QProcess second;
    second.setProcessEnvironment(env.environment());
    second.start(QString::fromStdString(binPath("nebrik").string()), {file});
    return second.waitForFinished(kWaitMs) && second.exitCode() == 0;
}

// Presses on the caption's free part, moves the pointer by `step` `steps` times, and releases
// once the window has followed the pointer all the way (or the wait gave up).
void dragCaption(const QString& window, QPoint step, int steps) {
    const QPoint target = windowGeometry(window).topLeft() + step * steps;
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("60"),
             QStringLiteral("8"), QStringLiteral("mousedown"), QStringLiteral("1")});
    for (int i = 0; i < steps; ++i) {
        QThread::msleep(30);  // a hand's pace between motions, not a wait
        xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
                 QString::number(step.x()), QString::number(step.y())});
    }
    const bool followed = waitUntil([&] {
        const QPoint now = windowGeometry(window).topLeft();
        return std::abs(now.x() - target.x()) <= 1 && std::abs(now.y() - target.y()) <= 1;
    });
    if (!followed) ADD_FAILURE() << "the window did not follow the pointer before the release";
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
}

class WindowTitlesE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    }
};

class UnderOpenboxE2E : public WindowTitlesE2E {
protected:
    void SetUp() override {
        WindowTitlesE2E::SetUp();
        if (IsSkipped()) return;
        if (!haveProgram("openbox")) GTEST_SKIP() << "no window manager (openbox) installed";
    }
};

TEST_F(WindowTitlesE2E, NamesAreTheCaptionsThroughRollUpAndBack) {
    const QString rolledUp = QStringLiteral(" Nebrik - \"Three Tones\"");
    PlayerEnvironment env;
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({tune("mono3.sap")}));
    const QString main = player.waitForWindow();
    ASSERT_FALSE(main.isEmpty());
    EXPECT_EQ(waitForNetWmName(main, kAppTitle), kAppTitle);
    // The analyser draws into an X window of its own inside the main window, which carries the
    // process id too: it is part of the main window, not a window of the desktop's.
    const QStringList windows = visibleTopLevelWindows(player.pid());
    EXPECT_EQ(windows, QStringList{main}) << windows.join(QLatin1Char(' ')).toStdString();

    doubleClickCaption(main);
    EXPECT_EQ(waitForNetWmName(main, rolledUp), rolledUp);
    doubleClickCaption(main);
    EXPECT_EQ(waitForNetWmName(main, kAppTitle), kAppTitle);
}

TEST_F(UnderOpenboxE2E, NamesAreTheCaptionsInEveryStateOfTheMainWindow) {
    WindowManager manager;
    ASSERT_TRUE(manager.start());
    PlayerEnvironment env;
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({tune("mono3.sap")}));
    const QString main = player.waitForWindow();
    ASSERT_FALSE(main.isEmpty());

    const QString mono3 = QStringLiteral(" Nebrik - \"Three Tones\"");
    const QString stereo = QStringLiteral(" Nebrik - \"Left and Right\"");
    EXPECT_EQ(waitForNetWmName(main, kAppTitle), kAppTitle) << "started";
    doubleClickCaption(main);
    EXPECT_EQ(waitForSize(main, kRolledUpSize).size(), kRolledUpSize);
    EXPECT_EQ(waitForNetWmName(main, mono3), mono3) << "rolled up";
    doubleClickCaption(main);
    EXPECT_EQ(waitForSize(main, kFullSize).size(), kFullSize);
    EXPECT_EQ(waitForNetWmName(main, kAppTitle), kAppTitle) << "unrolled";
    doubleClickCaption(main);
    EXPECT_EQ(waitForNetWmName(main, mono3), mono3) << "rolled up again";
    ASSERT_TRUE(handOver(env, tune("stereo.sap")));
    EXPECT_EQ(waitForNetWmName(main, stereo), stereo) << "a load while rolled up";
    doubleClickCaption(main);
    EXPECT_EQ(waitForNetWmName(main, kAppTitle), kAppTitle) << "unrolled after the load";

    player.click(face::middleOf(face::kPlayListKey));
    EXPECT_FALSE(waitForVisibleNamed(player.pid(), QStringLiteral(" play list")).isEmpty())
        << "no window named exactly \" play list\"";
}

// The playlist window on the screen the test runs on (1280 x 1024) and on a small one, with and
// without a window manager.
TEST_F(WindowTitlesE2E, PlaylistWindowBelongsToTheMainWindowAndLiesBelowIt) {
    const struct {
        QSize screen;  // empty: the test command's own display
        bool windowManager;
    } cases[] = {{{}, false}, {{}, true}, {{800, 600}, false}, {{800, 600}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.screen.isEmpty() ? "own screen" : "800 x 600")
                                        << (c.windowManager ? ", openbox" : ", no manager"));
        std::unique_ptr<PrivateDisplay> display;
        if (!c.screen.isEmpty()) {
            display = std::make_unique<PrivateDisplay>();
            ASSERT_TRUE(display->start(c.screen));
        }
        std::unique_ptr<WindowManager> manager;
        if (c.windowManager) {
            if (!haveProgram("openbox")) continue;
            manager = std::make_unique<WindowManager>();
            ASSERT_TRUE(manager->start());
        }
        PlayerEnvironment env;
        PlayerProcess player(env);
        ASSERT_TRUE(player.start({}));
        const QString main = player.waitForWindow();
        ASSERT_FALSE(main.isEmpty());
        // A click sent while openbox still places the window lands beside it.
        if (c.windowManager) {
            ASSERT_TRUE(waitUntilManaged(main));
            ASSERT_TRUE(waitUntilSettled(main));
        }
        player.click(face::middleOf(face::kPlayListKey));
        const QString list = waitForVisibleNamed(player.pid(), QStringLiteral(" play list"));
        ASSERT_FALSE(list.isEmpty()) << "no window named exactly \" play list\"";

        const QString transientFor = xProperty(list, "WM_TRANSIENT_FOR");
        EXPECT_TRUE(
            transientFor.endsWith(QLatin1String("0x") + QString::number(main.toULongLong(), 16)))
            << transientFor.toStdString();
        EXPECT_TRUE(
            xProperty(list, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")));

        const QRect mainGeometry = windowGeometry(main), listGeometry = windowGeometry(list);
        const QString root = xdotool({QStringLiteral("getdisplaygeometry")});
        const QRect screen(0, 0, root.section(QLatin1Char(' '), 0, 0).toInt(),
                           root.section(QLatin1Char(' '), 1, 1).toInt());
        EXPECT_EQ(listGeometry.topLeft(), mainGeometry.bottomLeft() + QPoint(0, 1));
        EXPECT_FALSE(listGeometry.intersects(mainGeometry));
        EXPECT_TRUE(screen.contains(listGeometry))
            << listGeometry.x() << "," << listGeometry.y() << " " << listGeometry.width() << "x"
            << listGeometry.height();
        if (!c.screen.isEmpty()) {
            EXPECT_EQ(screen.size(), c.screen);
        }
        if (c.windowManager) {
            // It goes with the main window when that is minimised, and comes back with it.
            xdotool({QStringLiteral("windowminimize"), main});
            EXPECT_TRUE(waitUntilShown(list, false)) << "stayed when the main window went";
            xdotool({QStringLiteral("windowactivate"), main});
            EXPECT_TRUE(waitUntilShown(main, true));
            EXPECT_TRUE(waitUntilShown(list, true)) << "did not come back with the main window";
        }
    }
}

// A drag ends exactly where the pointer took the window, also when the first motion already
// crosses the threshold, and a double-click still rolls the window up afterwards.
TEST_F(WindowTitlesE2E, ADragByTheCaptionMovesTheWindowAsFarAsThePointer) {
    const struct {
        bool windowManager;
        QPoint step;
        int steps;
    } cases[] = {{false, {10, 0}, 10},
                 {true, {10, 0}, 10},
                 {true, {0, 100}, 1},
                 {true, {-10, -10}, 10},
                 {false, {0, 100}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.windowManager ? "openbox" : "no manager") << ", " << c.steps
                     << " steps of " << c.step.x() << "," << c.step.y());
        std::unique_ptr<WindowManager> manager;
        if (c.windowManager) {
            if (!haveProgram("openbox")) continue;
            manager = std::make_unique<WindowManager>();
            ASSERT_TRUE(manager->start());
        }
        PlayerEnvironment env;
        PlayerProcess player(env);
        ASSERT_TRUE(player.start({}));
        const QString main = player.waitForWindow();
        ASSERT_FALSE(main.isEmpty());
        if (c.windowManager) {
            ASSERT_TRUE(waitUntilManaged(main));
        }
        ASSERT_TRUE(waitUntilSettled(main));  // where it was placed
        const QRect before = windowGeometry(main);

        dragCaption(main, c.step, c.steps);
        ASSERT_TRUE(waitUntilSettled(main));
        const QPoint moved = windowGeometry(main).topLeft() - before.topLeft();
        const QPoint expected = c.step * c.steps;
        EXPECT_NEAR(moved.x(), expected.x(), 1) << "moved " << moved.x() << "," << moved.y();
        EXPECT_NEAR(moved.y(), expected.y(), 1) << "moved " << moved.x() << "," << moved.y();

        QThread::msleep(500);  // longer than a double-click: the release is no half of one
        doubleClickCaption(main);
        EXPECT_EQ(waitForSize(main, kRolledUpSize).size(), kRolledUpSize);
    }
}

}  // namespace
}  // namespace nebrik::test
