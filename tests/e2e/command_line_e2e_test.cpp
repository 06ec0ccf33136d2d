// SPDX-License-Identifier: GPL-3.0-or-later
// The command line of the real program: --help and --version answer on standard output and end
// at once, with no window and no hand-off; a second start that cannot hand its file over says why
// on standard error and fails, and the running player goes on as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "e2e/AudioMatch.h"
#include "e2e/PlayerProcess.h"
#include "e2e/Waiting.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

constexpr std::size_t kRate = 44100;
// A program that answers its command line ends within this; one that starts the player does not.
constexpr int kAnswerMs = 20000;

QString tune(const char* name) { return QString::fromStdString(tunePath(name).string()); }

struct Outcome {
    bool finished = false;
    int exitCode = -1;
    QString out;
    QString err;
    bool showedWindow = false;
};

// Runs the program with `arguments` in `env` (on the test's X server) until it ends; one that
// shows a window, or has not ended after kAnswerMs, is killed and counts as not finished.
Outcome runNebrik(const PlayerEnvironment& env, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(env.environment());
    process.start(QString::fromStdString(binPath("nebrik").string()), arguments);
    Outcome run;
    if (!process.waitForStarted(kWaitMs)) return run;
    waitUntil(
        [&] {
            run.finished = process.waitForFinished(kPollMs);
            if (run.finished) return true;
            if (!visibleTopLevelWindows(process.processId()).isEmpty()) run.showedWindow = true;
            return run.showedWindow;
        },
        kAnswerMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(kWaitMs);
    }
    run.exitCode =
        run.finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

class CommandLineE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (xvfb-run)";
    }
};

// With no player running: the answer, exit code 0, no window; and nothing was claimed, since the
// player that starts next is the running instance.
TEST_F(CommandLineE2E, HelpAndVersionAnswerOnStandardOutputAndEndAtOnce) {
    PlayerEnvironment env;
    const struct {
        QStringList arguments;
        QString expected;
    } cases[] = {
        {{QStringLiteral("--help")}, QStringLiteral("Usage: nebrik [FILE]")},
        {{QStringLiteral("-h")}, QStringLiteral("Usage: nebrik [FILE]")},
        {{QStringLiteral("--version")}, QStringLiteral("nebrik " NEBRIK_VERSION "\n")},
        {{tune("mono3.sap"), QStringLiteral("--help")}, QStringLiteral("Usage: nebrik [FILE]")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        const Outcome run = runNebrik(env, c.arguments);
        EXPECT_FALSE(run.showedWindow) << "the player started";
        ASSERT_TRUE(run.finished) << "the program did not end";
        EXPECT_EQ(run.exitCode, 0);
        if (c.expected.endsWith(u'\n'))
            EXPECT_EQ(run.out, c.expected);
        else
            EXPECT_TRUE(run.out.startsWith(c.expected)) << run.out.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    }
    // The instance was left free: a plain start now is the running player.
    PlayerProcess player(env);
    ASSERT_TRUE(player.start({tune("mono3.sap")}));
    EXPECT_FALSE(player.waitForWindow().isEmpty());
}

// With a player running: --help and --version hand nothing over; two files, a file that does not
// exist and a folder are refused in words on standard error with a non-zero exit code; the
// running player plays on what it played.
TEST_F(CommandLineE2E, ASecondStartThatCannotHandOverSaysWhyAndFails) {
    PlayerEnvironment env;
    PlayerProcess first(env);
    ASSERT_TRUE(first.start({tune("mono3.sap")}));
    ASSERT_FALSE(first.waitForWindow().isEmpty());
    ASSERT_TRUE(first.waitForAudio(0, kRate / 2));

    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("--version")}) {
        SCOPED_TRACE(option.toStdString());
        const Outcome run = runNebrik(env, {option, tune("stereo.sap")});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_FALSE(run.out.isEmpty());
    }
    const struct {
        const char* what;
        QStringList arguments;
        QString named;  // what the complaint names
    } refused[] = {
        {"two files", {tune("stereo.sap"), tune("demo.sap")}, QStringLiteral("one file")},
        {"a file that does not exist",
         {QStringLiteral("/no/such/file.sap")},
         QStringLiteral("/no/such/file.sap")},
        {"a folder", {QString::fromStdString(tunePath("").string())}, QStringLiteral("folder")},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.what);
        const Outcome run = runNebrik(env, c.arguments);
        ASSERT_TRUE(run.finished);
        EXPECT_FALSE(run.showedWindow);
        EXPECT_NE(run.exitCode, 0);
        EXPECT_TRUE(run.err.contains(c.named)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }

    // Still mono3's default subsong, carrying on: nothing was handed over.
    const std::size_t now = first.audio().size() / 2;
    ASSERT_TRUE(first.waitForAudio(now, kRate));
    const Pcm heard = first.audio();
    const Pcm mono3 = renderReference("mono3.sap", 1, double(heard.size() / 2) / kRate + 5.0);
    const Pcm tail(heard.end() - 4096 * 2, heard.end());
    EXPECT_TRUE(findFrames(mono3, tail, 0, 1024).has_value()) << "the running player changed";
    EXPECT_EQ(first.process().state(), QProcess::Running);
}

// With files opened from outside joining the list, a second start hands all of its files over
// in order; the running player plays on and its list (saved when it closes) has them at the end.
TEST_F(CommandLineE2E, ASecondStartHandsSeveralFilesOverWhenTheyJoinTheList) {
    PlayerEnvironment env;
    QDir().mkpath(env.path(QStringLiteral("config/nebrik")));
    {
        QFile settings(env.path(QStringLiteral("config/nebrik/nebrik.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[Nebrik]\nAddOpenedFiles=1\n");
    }
    PlayerProcess first(env);
    ASSERT_TRUE(first.start({tune("mono3.sap")}));
    ASSERT_FALSE(first.waitForWindow().isEmpty());
    // The device writes silence before the tune starts: wait for the tune itself.
    ASSERT_TRUE(waitUntil([&first] { return firstSoundFrame(first.audio()).has_value(); }));

    const Outcome run = runNebrik(env, {tune("stereo.sap"), tune("demo.sap")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(run.showedWindow);

    const std::size_t now = first.audio().size() / 2;
    ASSERT_TRUE(first.waitForAudio(now, kRate));
    const Pcm heard = first.audio();
    const Pcm mono3 = renderReference("mono3.sap", 1, double(heard.size() / 2) / kRate + 5.0);
    const Pcm tail(heard.end() - 4096 * 2, heard.end());
    EXPECT_TRUE(findFrames(mono3, tail, 0, 1024).has_value()) << "the playing tune changed";

    first.process().terminate();
    ASSERT_TRUE(first.process().waitForFinished(kWaitMs));
    QFile list(env.path(QStringLiteral("data/nebrik/Nebrik.pla")));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray saved = list.readAll();
    const qsizetype a = saved.indexOf(QFile::encodeName(tune("mono3.sap")));
    const qsizetype b = saved.indexOf(QFile::encodeName(tune("stereo.sap")));
    const qsizetype c = saved.indexOf(QFile::encodeName(tune("demo.sap")));
    EXPECT_TRUE(a >= 0 && a < b && b < c) << saved.constData();
}

}  // namespace
}  // namespace nebrik::test
