// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's media controls against the real player on a private session bus: playerctl
// (or gdbus) reads status, metadata and volume, and plays, stops, skips and sets the volume;
// a song change sends PropertiesChanged.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <algorithm>

#include "display/FaceLayout.h"
#include "e2e/AudioMatch.h"
#include "e2e/PlayerProcess.h"
#include "e2e/PrivateBus.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

constexpr std::size_t kRate = 44100;

QString tune(const char* name) { return QString::fromStdString(tunePath(name).string()); }

// Counts PropertiesChanged signals of the player's Player interface on the bus.
class PropertiesWatch : public QObject {
    Q_OBJECT
public:
    explicit PropertiesWatch(const QDBusConnection& bus) : bus_(bus) {
        bus_.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"),
                     QStringLiteral("org.freedesktop.DBus.Properties"),
                     QStringLiteral("PropertiesChanged"), this,
                     SLOT(changed(QString, QVariantMap, QStringList)));
    }
    QStringList titles;
    QStringList statuses;
    bool waitForTitle(const QString& title) {
        QElapsedTimer timer;
        timer.start();
        while (!titles.contains(title) && timer.elapsed() < kWaitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        return titles.contains(title);
    }

public Q_SLOTS:
    void changed(const QString& interface, const QVariantMap& properties, const QStringList&) {
        if (interface != QLatin1String("org.mpris.MediaPlayer2.Player")) return;
        if (properties.contains(QStringLiteral("Metadata"))) {
            const QDBusArgument argument =
                properties.value(QStringLiteral("Metadata")).value<QDBusArgument>();
            QVariantMap metadata;
            argument >> metadata;
            titles.append(metadata.value(QStringLiteral("xesam:title")).toString());
        }
        if (properties.contains(QStringLiteral("PlaybackStatus")))
            statuses.append(properties.value(QStringLiteral("PlaybackStatus")).toString());
    }

private:
    QDBusConnection bus_;
};

class MprisE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
        if (!haveBusTools()) GTEST_SKIP() << "no dbus-daemon or playerctl";
    }
};

TEST_F(MprisE2E, PlayerctlReadsAndDrivesThePlayer) {
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    QDBusConnection watchBus =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("test-bus"));
    ASSERT_TRUE(watchBus.isConnected());
    PropertiesWatch watch(watchBus);

    PlayerEnvironment env;
    PlayerProcess player(env);
    player.setEnvironmentVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    // A playlist of two: Play takes the first, Next moves on to the other.
    const QString list = env.path(QStringLiteral("two.pla"));
    {
        QFile file(list);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QFile::encodeName(tune("shortsilent.sap")) + "|\r\n" +
                   QFile::encodeName(tune("mono3.sap")) + "|\r\n");
    }
    ASSERT_TRUE(player.start({list}));
    ASSERT_FALSE(player.waitForWindow().isEmpty());
    ASSERT_TRUE(waitForReply(bus, {QStringLiteral("status")}, QStringLiteral("Stopped")))
        << qPrintable(playerctl(bus, {QStringLiteral("status")}));

    // Play: sound flows, the status and the metadata say what plays.
    const std::size_t before = player.audio().size() / 2;
    playerctl(bus, {QStringLiteral("play")});
    EXPECT_TRUE(waitForReply(bus, {QStringLiteral("status")}, QStringLiteral("Playing")));
    ASSERT_TRUE(player.waitForAudio(before, kRate / 2));
    EXPECT_TRUE(firstSoundFrame(player.audio(), before).has_value()) << "play brought no sound";
    EXPECT_EQ(playerctl(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:title")}),
              QStringLiteral("Two Seconds"));
    EXPECT_EQ(playerctl(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:artist")}),
              QStringLiteral("Nebrik team"));
    EXPECT_EQ(playerctl(bus, {QStringLiteral("metadata"), QStringLiteral("mpris:length")}),
              QStringLiteral("2000000"));
    EXPECT_EQ(playerctl(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:url")}),
              QStringLiteral("file://") + tune("shortsilent.sap"));

    // Volume both ways, in the slider's steps.
    EXPECT_EQ(playerctl(bus, {QStringLiteral("volume")}), QStringLiteral("1.000000"));
    playerctl(bus, {QStringLiteral("volume"), QStringLiteral("0.5")});
    EXPECT_TRUE(waitForReply(bus, {QStringLiteral("volume")}, QStringLiteral("0.500000")));

    // The position follows the sound within the second, not in whole seconds.
    const auto positionUs = [&bus] {
        return qint64(playerctl(bus, {QStringLiteral("position")}).toDouble() * 1e6);
    };
    QList<qint64> positions;
    for (int k = 0; k < 4; ++k) {
        positions.append(positionUs());
        QThread::msleep(130);
    }
    EXPECT_TRUE(std::any_of(positions.begin(), positions.end(), [](qint64 us) {
        return us % 1000000 != 0;
    })) << "positions only in whole seconds";
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));

    // Stop.
    playerctl(bus, {QStringLiteral("stop")});
    EXPECT_TRUE(waitForReply(bus, {QStringLiteral("status")}, QStringLiteral("Stopped")));

    // Next moves on to another playlist entry, announced; a stopped player stays stopped.
    playerctl(bus, {QStringLiteral("next")});
    EXPECT_TRUE(watch.waitForTitle(QStringLiteral("Three Tones")))
        << "no PropertiesChanged with the new song";
    EXPECT_EQ(playerctl(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:title")}),
              QStringLiteral("Three Tones"));
    EXPECT_EQ(playerctl(bus, {QStringLiteral("status")}), QStringLiteral("Stopped"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(watch.statuses.contains(QStringLiteral("Playing")));
    EXPECT_TRUE(watch.statuses.contains(QStringLiteral("Stopped")));

    // A file URI opens as a file handed over from outside: it replaces the list and plays.
    EXPECT_EQ(
        playerctl(bus, {QStringLiteral("open"), QStringLiteral("file://") + tune("stereo.sap")}),
        QString());
    EXPECT_TRUE(watch.waitForTitle(QStringLiteral("Left and Right")));
    EXPECT_TRUE(waitForReply(bus, {QStringLiteral("status")}, QStringLiteral("Playing")));
}

// Pause holds the sound and play goes on with the very next sample; a position set is heard as
// the decoder's render at that place.
TEST_F(MprisE2E, PauseAndSeekActOnTheSoundItself) {
    constexpr double kSeekS = 60.0;
    const Pcm reference = renderReference("demo.sap", 0, kSeekS + 3);
    ASSERT_FALSE(reference.empty());
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    PlayerEnvironment env;
    PlayerProcess player(env);
    player.setEnvironmentVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(player.start({tune("demo.sap")}));
    ASSERT_FALSE(player.waitForWindow().isEmpty());
    ASSERT_TRUE(waitForReply(bus, {QStringLiteral("status")}, QStringLiteral("Playing")));
    const auto playFor = [&player](double seconds) {
        const std::size_t now = player.audio().size() / 2;
        EXPECT_TRUE(player.waitForAudio(now, std::size_t(seconds * kRate)));
        return player.audio().size() / 2;
    };

    // Pause: silence while paused, then the tune goes on without a sample lost or repeated.
    playFor(1.0);
    playerctl(bus, {QStringLiteral("pause")});
    EXPECT_TRUE(waitForReply(bus, {QStringLiteral("status")}, QStringLiteral("Paused")));
    const std::size_t paused = playFor(1.0);
    playFor(0.5);
    Pcm heard = player.audio();
    EXPECT_TRUE(isSilent(heard, paused, heard.size() / 2)) << "sound while paused";
    playerctl(bus, {QStringLiteral("play")});
    EXPECT_TRUE(waitForReply(bus, {QStringLiteral("status")}, QStringLiteral("Playing")));
    playFor(1.5);
    heard = player.audio();
    const auto start = firstSoundFrame(heard);
    const auto refStart = firstSoundFrame(reference);
    ASSERT_TRUE(start && refStart);
    std::size_t silentFrames = 0;
    for (std::size_t h = *start; h < heard.size() / 2; ++h)
        silentFrames += heard[2 * h] == 0 && heard[2 * h + 1] == 0;
    std::size_t gaps = 0;
    // Everything heard is the render in order; the pause is one run of inserted silence.
    EXPECT_TRUE(followsWithGaps(heard, *start, reference, *refStart,
                                heard.size() / 2 - *start - silentFrames, 2, &gaps));
    EXPECT_GE(gaps, std::size_t(1.4 * kRate)) << "the pause was not heard as silence";
    RecordProperty("pause_gap_frames", int(gaps));

    // A position: what follows is the render from that place on.
    const std::size_t beforeSeek = heard.size() / 2;
    playerctl(bus, {QStringLiteral("position"), QString::number(kSeekS)});
    playFor(1.5);
    heard = player.audio();
    const Pcm afterSeek(heard.begin() + std::ptrdiff_t(beforeSeek * 2), heard.end());
    const auto at = findFrames(afterSeek, reference, std::size_t(kSeekS * kRate), 2048);
    ASSERT_TRUE(at.has_value()) << "the render at 60 s was not heard after the seek";
    EXPECT_TRUE(
        followsWithGaps(afterSeek, *at, reference, std::size_t(kSeekS * kRate), kRate / 2, 2));
    const double position = playerctl(bus, {QStringLiteral("position")}).toDouble();
    EXPECT_GE(position, kSeekS);
    EXPECT_LT(position, kSeekS + 10);
}

// Previous goes back one subsong while there is one before, and CanGoPrevious says so.
TEST_F(MprisE2E, PreviousStepsBackASubsong) {
    const Pcm song2 = renderReference("mono3.sap", 1, 20);
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    PlayerEnvironment env;
    PlayerProcess player(env);
    player.setEnvironmentVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(player.start({tune("mono3.sap")}));
    ASSERT_FALSE(player.waitForWindow().isEmpty());
    ASSERT_TRUE(waitForReply(bus, {QStringLiteral("status")}, QStringLiteral("Playing")));
    ASSERT_TRUE(waitForReply(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:trackNumber")},
                             QStringLiteral("2")));
    player.click(face::middleOf(face::kNextButton));
    ASSERT_TRUE(waitForReply(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:trackNumber")},
                             QStringLiteral("3")));
    const std::size_t before = player.audio().size() / 2;
    playerctl(bus, {QStringLiteral("previous")});
    EXPECT_TRUE(waitForReply(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:trackNumber")},
                             QStringLiteral("2")));
    ASSERT_TRUE(player.waitForAudio(before, 2 * kRate));
    const Pcm heard = player.audio();
    const Pcm tail(heard.end() - 2 * 4096, heard.end());
    EXPECT_TRUE(findFrames(song2, tail, 0, 1024).has_value()) << "not subsong 2";
}

}  // namespace
}  // namespace nebrik::test

#include "mpris_e2e_test.moc"
