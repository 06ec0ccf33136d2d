// SPDX-License-Identifier: GPL-3.0-or-later
// The real player under X: the popup menu on a right-click and its "Exit", Alt+3 and the
// information window beside the main window, the about box, the tray icon with a tray host
// (trayer) and without one, and the desktop media controls over a private session bus.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include "display/FaceLayout.h"
#include "e2e/AudioMatch.h"
#include "e2e/PlayerProcess.h"
#include "e2e/Waiting.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

constexpr std::size_t kRate = 44100;
// The caption bar's "i" and "?" buttons of the main window (right end: "X", "?", "i").
constexpr int kCaptionButtonY = face::middleOf(face::kAboutButton).y();
constexpr int kMainWidth = face::kSize.width();

bool haveDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }
bool have(const char* program) {
    return !QStandardPaths::findExecutable(QLatin1String(program)).isEmpty();
}

QString tune(const char* name) { return QString::fromStdString(tunePath(name).string()); }

QString xdotool(const QStringList& arguments) {
    return runTool(QStringLiteral("xdotool"), arguments);
}

struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
};

Geometry geometryOf(const QString& window) {
    Geometry g;
    const QString shell =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    for (const QString& line : shell.split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        const int value = line.section(QLatin1Char('='), 1).toInt();
        if (key == QLatin1String("X")) g.x = value;
        if (key == QLatin1String("Y")) g.y = value;
        if (key == QLatin1String("WIDTH")) g.width = value;
        if (key == QLatin1String("HEIGHT")) g.height = value;
    }
    return g;
}

// The first visible window of the player, other than `except`, whose name holds `text` (any
// name when `text` is empty); waits up to five seconds.
QString waitForWindowOf(qint64 pid, const QString& text, const QStringList& except = {}) {
    QString found;
    waitUntil([&] {
        for (const QString& id : visibleTopLevelWindows(pid)) {
            if (except.contains(id)) continue;
            if (text.isEmpty() || xdotool({QStringLiteral("getwindowname"), id}).contains(text)) {
                found = id;
                return true;
            }
        }
        return false;
    });
    return found;
}

bool waitUntilGone(qint64 pid, const QString& window) {
    return waitUntil([&] { return !visibleTopLevelWindows(pid).contains(window); });
}

// The docked tray icon is a window of the player too, so the main window is told by its id.
bool waitUntilShown(qint64 pid, const QString& window) {
    return waitUntil([&] { return visibleTopLevelWindows(pid).contains(window); });
}

void clickIn(const QString& window, int x, int y, int button = 1) {
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(x),
             QString::number(y), QStringLiteral("click"), QString::number(button)});
}

QString writePlaylist(const PlayerEnvironment& env, const QStringList& tunes) {
    const QString name = env.path(QStringLiteral("start.pla"));
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return {};
    for (const QString& t : tunes) file.write(QFile::encodeName(t) + "|\r\n");
    return name;
}

int entriesIn(const QString& playlist) {
    PlaylistModel model;
    model.AddEntries(ReadPlaylist(QFile::encodeName(playlist)).entries);
    return model.Count();
}

// Whether a window of the process lies somewhere inside `host` (an icon docked into a tray).
bool holdsWindowOf(const QString& host, qint64 pid) {
    const QString tree =
        runTool(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), host});
    const QStringList windows =
        xdotool({QStringLiteral("search"), QStringLiteral("--pid"), QString::number(pid)})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& id : windows)
        if (tree.contains(QStringLiteral("0x") + QString::number(id.toULongLong(), 16) +
                          QLatin1Char(' ')))
            return true;
    return false;
}

class WindowsE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    }
};

TEST_F(WindowsE2E, ARightClickOpensTheMenuAndExitEndsTheProgramCleanly) {
    PlayerEnvironment env;
    PlayerProcess player(env);
    const QString list = writePlaylist(env, {tune("mono3.sap"), tune("stereo.sap")});
    ASSERT_TRUE(player.start({list}));
    const QString main = player.waitForWindow();
    ASSERT_FALSE(main.isEmpty());

    clickIn(main, 140, 40, 3);
    const QString menu = waitForWindowOf(player.pid(), {}, {main});
    ASSERT_FALSE(menu.isEmpty()) << "no menu after a right-click";
    const Geometry g = geometryOf(menu);
    ASSERT_GT(g.height, 60) << "a menu of ten items";
    // "Exit" is the last item.
    clickIn(menu, g.width / 2, g.height - 8);
    ASSERT_TRUE(player.process().waitForFinished(kWaitMs)) << "Exit did not end the program";
    EXPECT_EQ(player.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.process().exitCode(), 0);
    EXPECT_EQ(entriesIn(env.path(QStringLiteral("data/nebrik/Nebrik.pla"))), 2)
        << "the playlist was not written at exit";
}

TEST_F(WindowsE2E, AltThreeShowsTheInformationWindowBesideTheMainWindowAndIClosesIt) {
    PlayerEnvironment env;
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({tune("stereo.sap")}));
    const QString main = player.waitForWindow();
    ASSERT_FALSE(main.isEmpty());
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), main});
    xdotool({QStringLiteral("key"), QStringLiteral("--window"), main, QStringLiteral("alt+3")});
    const QString info = waitForWindowOf(player.pid(), QStringLiteral("File information"));
    ASSERT_FALSE(info.isEmpty()) << "Alt+3 showed no information window";
    const Geometry m = geometryOf(main), i = geometryOf(info);
    EXPECT_EQ(i.x, m.x + kMainWidth);
    EXPECT_EQ(i.y, m.y);
    EXPECT_EQ(i.width, 225);
    EXPECT_EQ(i.height, 125);  // the song's four lines and the subsong's

    // The "i" button closes it again.
    clickIn(main, face::middleOf(face::kInfoButton).x(), kCaptionButtonY);
    EXPECT_TRUE(waitUntilGone(player.pid(), info));
}

TEST_F(WindowsE2E, TheAboutBoxOpensBesideTheMainWindowAndClosesWithItsX) {
    PlayerEnvironment env;
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({}));
    const QString main = player.waitForWindow();
    ASSERT_FALSE(main.isEmpty());
    clickIn(main, face::middleOf(face::kAboutButton).x(), kCaptionButtonY);
    const QString about = waitForWindowOf(player.pid(), QStringLiteral("About"));
    ASSERT_FALSE(about.isEmpty()) << "\"?\" showed no about box";
    const Geometry m = geometryOf(main), a = geometryOf(about);
    EXPECT_EQ(a.x, m.x + 50);
    EXPECT_EQ(a.y, m.y + 20);
    clickIn(about, a.width - 8, kCaptionButtonY);
    EXPECT_TRUE(waitUntilGone(player.pid(), about));
    EXPECT_EQ(player.process().state(), QProcess::Running);
    // It opens again, a new box.
    clickIn(main, face::middleOf(face::kAboutButton).x(), kCaptionButtonY);
    const QString again = waitForWindowOf(player.pid(), QStringLiteral("About"));
    ASSERT_FALSE(again.isEmpty());
    clickIn(again, a.width - 8, kCaptionButtonY);
    EXPECT_TRUE(waitUntilGone(player.pid(), again));
}

// A tray host on the display: trayer, which embeds icons (XEmbed) into its own window.
class TrayHost {
public:
    bool start() {
        process_.start(QStringLiteral("trayer"),
                       {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                        QStringLiteral("left"), QStringLiteral("--widthtype"),
                        QStringLiteral("pixel"), QStringLiteral("--width"), QStringLiteral("64"),
                        QStringLiteral("--height"), QStringLiteral("24")});
        if (!process_.waitForStarted(kWaitMs)) return false;
        return waitUntil([&] {
            window_ = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--pid"), QString::number(process_.processId())})
                          .section(QLatin1Char('\n'), 0, 0);
            return !window_.isEmpty();
        });
    }
    ~TrayHost() {
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(2000);
    }
    QString window() const { return window_; }

private:
    QProcess process_;
    QString window_;
};

TEST_F(WindowsE2E, AClickOnTheTrayIconHidesAndShowsTheMainWindow) {
    if (!have("trayer")) GTEST_SKIP() << "no tray host (trayer) installed";
    TrayHost tray;
    ASSERT_TRUE(tray.start());
    PlayerEnvironment env;
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({}));
    ASSERT_FALSE(player.waitForWindow().isEmpty());
    // The docked icon is a window of the player too: the main window is the one of its size.
    QString main;
    ASSERT_TRUE(waitUntil([&] {
        for (const QString& id : visibleTopLevelWindows(player.pid()))
            if (geometryOf(id).width == kMainWidth) main = id;
        return !main.isEmpty();
    }));
    ASSERT_TRUE(waitUntil([&] { return holdsWindowOf(tray.window(), player.pid()); }))
        << "the icon did not dock into the tray";
    const Geometry t = geometryOf(tray.window());
    // trayer packs its single icon at the start of its bar.
    clickIn(tray.window(), 8, t.height / 2);
    EXPECT_TRUE(waitUntilGone(player.pid(), main)) << "the click did not hide the main window";
    // At once, as a user clicks twice to bring the window back.
    clickIn(tray.window(), 8, t.height / 2);
    EXPECT_TRUE(waitUntilShown(player.pid(), main)) << "the second click did not show it again";
    EXPECT_FALSE(waitForWindowOf(player.pid(), QStringLiteral("Nebrik")).isEmpty())
        << "the second click did not show it again";

    // A right-click on the icon opens the player's menu.
    const QStringList before = visibleTopLevelWindows(player.pid());
    clickIn(tray.window(), 8, t.height / 2, 3);
    const QString menu = waitForWindowOf(player.pid(), {}, before);
    ASSERT_FALSE(menu.isEmpty()) << "no menu on a right-click on the icon";
    EXPECT_GT(geometryOf(menu).height, 60);
}

TEST_F(WindowsE2E, WithoutATrayHostThePlayerRunsAndSaysSoOnce) {
    PlayerEnvironment env;
    PlayerProcess player(env);
    player.captureErrors();
    ASSERT_TRUE(player.start({tune("mono3.sap")}));
    ASSERT_FALSE(player.waitForWindow().isEmpty());
    player.process().terminate();
    ASSERT_TRUE(player.process().waitForFinished(kWaitMs));
    EXPECT_EQ(player.process().exitCode(), 0);
    const QString errors = QString::fromUtf8(player.process().readAllStandardError());
    EXPECT_EQ(errors.count(QStringLiteral("no notification area")), 1) << qPrintable(errors);
}

}  // namespace
}  // namespace nebrik::test
