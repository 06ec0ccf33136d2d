// SPDX-License-Identifier: GPL-3.0-or-later
// The real player left to run: SongTime 0:00 with the jump option moves on after every second of
// play, over a playlist of fixture tunes, for NEBRIK_SOAK_SECONDS (20 s in the test run; the
// soak script asks for two minutes). Afterwards it still takes a second start's file, and its
// memory, descriptors and threads are where they were after the warm-up.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>

#include "e2e/PlayerProcess.h"
#include "e2e/PrivateBus.h"
#include "e2e/Waiting.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

constexpr int kStartX = 46, kStartY = 97;  // the Start key in the main window
constexpr int kWarmUpAdvances = 5;
#ifdef __SANITIZE_ADDRESS__
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif

struct ProcessFigures {
    long rssKiB = -1;
    long threads = -1;
    long descriptors = -1;
};

// A number field of /proc/<pid>/status, such as "VmRSS:\t  19260 kB".
long statusField(const QByteArray& status, const QByteArray& field) {
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith(QByteArray(field).append(':'))) continue;
        const QList<QByteArray> words = line.mid(field.size() + 1).simplified().split(' ');
        bool ok = false;
        const long value = words.value(0).toLong(&ok);
        return ok ? value : -1;
    }
    return -1;
}

ProcessFigures figuresOf(qint64 pid) {
    const QString proc = QStringLiteral("/proc/") + QString::number(pid);
    QFile status(proc + QStringLiteral("/status"));
    ProcessFigures figures;
    if (!status.open(QIODevice::ReadOnly)) return figures;
    const QByteArray text = status.readAll();
    figures.rssKiB = statusField(text, "VmRSS");
    figures.threads = statusField(text, "Threads");
    figures.descriptors = long(
        QDir(proc + QStringLiteral("/fd")).entryList(QDir::NoDotAndDotDot | QDir::System).size());
    return figures;
}

void print(const char* when, const ProcessFigures& f, long serial) {
    std::printf("%-12s tracks %4ld  resident %6ld KiB  descriptors %3ld  threads %3ld\n", when,
                serial, f.rssKiB, f.descriptors, f.threads);
    std::fflush(stdout);
}

int soakSeconds() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("NEBRIK_SOAK_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 20;
}

// The number in the track id the player publishes: one more for every song it loads (and every
// subsong step, of which this test makes none).
long trackSerial(const PrivateBus& bus) {
    const QString id =
        playerctl(bus, {QStringLiteral("metadata"), QStringLiteral("mpris:trackid")});
    // playerctl prints it quoted: '/org/nebrik/track/12'
    QString number = id.section(QLatin1Char('/'), -1);
    number.remove(QLatin1Char('\''));
    bool ok = false;
    const long serial = number.toLong(&ok);
    return ok ? serial : -1;
}

bool waitForSerial(const PrivateBus& bus, long atLeast, int timeoutMs) {
    return waitUntil([&] { return trackSerial(bus) >= atLeast; }, timeoutMs);
}

class SoakE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
        if (!haveBusTools()) GTEST_SKIP() << "no dbus-daemon or playerctl";
    }
    void prepare() {
        PlaylistModel model;
        for (const char* name :
             {"demo.sap", "stereo.sap", "mono3.sap", "fastplay.sap", "shortsilent.sap"})
            EXPECT_TRUE(model.AddEntry(QByteArray::fromStdString(tunePath(name).string())));
        ASSERT_TRUE(QDir().mkpath(env_.path(QStringLiteral("data/nebrik"))));
        ASSERT_TRUE(SavePlaylist(
            model, QFile::encodeName(env_.path(QStringLiteral("data/nebrik/Nebrik.pla")))));
        ASSERT_TRUE(QDir().mkpath(env_.path(QStringLiteral("config/nebrik"))));
        QFile settings(env_.path(QStringLiteral("config/nebrik/nebrik.ini")));
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write("[OPTIONS]\nSongTime=0:00\nJumpTonextSong=1\nSilenceDetection=1\n");
    }

    PlayerEnvironment env_;
};

TEST_F(SoakE2E, MovesOnEverySecondAndStaysFlatAndResponsive) {
    prepare();
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    PlayerProcess player(env_);
    player.setEnvironmentVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(player.start({}));
    ASSERT_FALSE(player.waitForWindow().isEmpty());
    player.click(kStartX, kStartY);
    ASSERT_TRUE(waitForReply(bus, {QStringLiteral("status")}, QStringLiteral("Playing")));

    const long first = trackSerial(bus);
    ASSERT_GE(first, 0);
    ASSERT_TRUE(waitForSerial(bus, first + kWarmUpAdvances, kWaitMs))
        << "the player does not move on";
    const long warmSerial = trackSerial(bus);
    const ProcessFigures warm = figuresOf(player.pid());
    print("warmed up", warm, warmSerial);

    const int seconds = soakSeconds();
    QThread::sleep(seconds);
    const long endSerial = trackSerial(bus);
    const ProcessFigures end = figuresOf(player.pid());
    print("at the end", end, endSerial);

    // One track id per song (none more when a song starts on another subsong than the one
    // before), and a song lasts at most until the clock's first tick, a second after its Start:
    // about one song a second, each second stretched by the song's load, which a loaded machine
    // makes longer.
    const long trackChanges = endSerial - warmSerial;
    std::printf("%ld track changes in %d s\n", trackChanges, seconds);
    EXPECT_GE(trackChanges, seconds / 2);
    EXPECT_LE(trackChanges, seconds + 2);

    // Heap noise allowed, no growth with the number of songs. Under AddressSanitizer freed
    // memory waits in its quarantine, so only descriptors and threads say anything there.
    ASSERT_GT(warm.rssKiB, 0);
    if (!kAddressSanitizer) {
        EXPECT_LE(end.rssKiB - warm.rssKiB, 2048);
    }
    EXPECT_EQ(end.descriptors, warm.descriptors);
    EXPECT_EQ(end.threads, warm.threads);

    // Still responsive: a second start hands over its file, which then plays.
    QProcess second;
    QProcessEnvironment secondEnv = env_.environment();
    secondEnv.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    second.setProcessEnvironment(secondEnv);
    second.start(QString::fromStdString(binPath("nebrik").string()),
                 {QString::fromStdString(tunePath("timed.sap").string())});
    ASSERT_TRUE(second.waitForFinished(kWaitMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(waitForReply(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:title")},
                             QStringLiteral("Four Seconds")))
        << "the handed-over file does not play";
}

}  // namespace
}  // namespace nebrik::test
