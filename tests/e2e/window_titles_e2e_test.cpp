// What the X desktop reads of the player's windows: their names exactly as captioned, in every
// state of the main window, and the playlist window belonging to the main window and placed
// below it.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QThread>

#include "display/FaceLayout.h"
#include "e2e/PlayerProcess.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

bool haveDisplay() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

QString tune(const char* name) { return QString::fromStdString(tunePath(name).string()); }

QString property(const QString& window, const char* name) {
    return runTool(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), window, QString::fromLatin1(name)});
}

// The window's name as the desktop shows it in its window list and taskbar.
QString netWmName(const QString& window) {
    const QString line = property(window, "_NET_WM_NAME");
    const qsizetype start = line.indexOf(QLatin1String(" = \""));
    if (start < 0 || !line.endsWith(QLatin1Char('"'))) return {};
    QString name = line.mid(start + 4, line.size() - start - 5);
    return name.replace(QLatin1String("\\\""), QLatin1String("\""));
}

QString waitForName(const QString& window, const QString& expected) {
    QString name;
    for (int i = 0; i < 50 && name != expected; ++i) {
        name = netWmName(window);
        if (name != expected) QThread::msleep(100);
    }
    return name;
}

QRect geometryOf(const QString& window) {
    const QString shell = runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"),
                                                              QStringLiteral("--shell"), window});
    auto value = [&shell](const char* key) {
        const QRegularExpression pattern(QString::fromLatin1(key) + QStringLiteral("=(-?\\d+)"));
        return pattern.match(shell).captured(1).toInt();
    };
    return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

QString waitForVisibleNamed(qint64 pid, const QString& name) {
    for (int i = 0; i < 50; ++i) {
        const QString ids = runTool(QStringLiteral("xdotool"),
                                    {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                     QStringLiteral("--pid"), QString::number(pid)});
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (netWmName(id) == name) return id;
        QThread::msleep(100);
    }
    return {};
}

void doubleClickCaption(const QString& window) {
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("60"),
             QStringLiteral("8"), QStringLiteral("click"), QStringLiteral("--repeat"),
             QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"),
             QStringLiteral("1")});
}

class WindowTitlesE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDisplay()) GTEST_SKIP() << "needs an X server (run under xvfb-run)";
    }
};

TEST_F(WindowTitlesE2E, NamesAreTheCaptionsThroughRollUpAndBack) {
    const QString appTitle = QStringLiteral(" Nebrik v 1.73 by Dovan");
    const QString rolledUp = QStringLiteral(" Nebrik - \"Three Tones\"");
    PlayerEnvironment env;
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({tune("mono3.sap")}));
    const QString main = player.waitForWindow();
    ASSERT_FALSE(main.isEmpty());
    EXPECT_EQ(waitForName(main, appTitle), appTitle);

    doubleClickCaption(main);
    EXPECT_EQ(waitForName(main, rolledUp), rolledUp);
    doubleClickCaption(main);
    EXPECT_EQ(waitForName(main, appTitle), appTitle);
}

TEST_F(WindowTitlesE2E, PlaylistWindowBelongsToTheMainWindowAndLiesBelowIt) {
    PlayerEnvironment env;
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({}));
    const QString main = player.waitForWindow();
    ASSERT_FALSE(main.isEmpty());
    player.click(face::middleOf(face::kPlayListKey));
    const QString list = waitForVisibleNamed(player.pid(), QStringLiteral(" play list"));
    ASSERT_FALSE(list.isEmpty()) << "no window named exactly \" play list\"";

    const QString transientFor = property(list, "WM_TRANSIENT_FOR");
    EXPECT_TRUE(
        transientFor.endsWith(QLatin1String("0x") + QString::number(main.toULongLong(), 16)))
        << transientFor.toStdString();
    EXPECT_TRUE(
        property(list, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")));

    const QRect mainGeometry = geometryOf(main), listGeometry = geometryOf(list);
    EXPECT_EQ(listGeometry.topLeft(), mainGeometry.bottomLeft() + QPoint(0, 1));
    EXPECT_FALSE(listGeometry.intersects(mainGeometry));
}

}  // namespace
}  // namespace nebrik::test
