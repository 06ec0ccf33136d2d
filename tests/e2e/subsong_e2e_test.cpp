// SPDX-License-Identifier: GPL-3.0-or-later
// What the desktop's media controls are told of the real player's subsongs: every click on Next at
// once, with the new track number and that subsong's own length; and a load is one track, of the
// file loaded.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <optional>

#include "display/FaceLayout.h"
#include "e2e/PlayerProcess.h"
#include "e2e/PrivateBus.h"
#include "e2e/Waiting.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

// Yoomp.sap: six subsongs, the first the default, with their TIME lines.
constexpr int kYoompSongs = 6;
constexpr qint64 kYoompLengthsUs[kYoompSongs] = {46260000, 19310000, 105310000,
                                                 5830000,  5190000,  11950000};

QString yoomp() { return QString::fromStdString((samplesDir() / "Yoomp.sap").string()); }

struct Announced {
    QString trackId;
    int trackNumber = -1;
    qint64 lengthUs = -1;
    QString title;
};

// The Metadata of every PropertiesChanged of the player's Player interface, in order.
class MetadataWatch : public QObject {
    Q_OBJECT
public:
    explicit MetadataWatch(const QDBusConnection& bus) : bus_(bus) {
        bus_.connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"),
                     QStringLiteral("org.freedesktop.DBus.Properties"),
                     QStringLiteral("PropertiesChanged"), this,
                     SLOT(changed(QString, QVariantMap, QStringList)));
    }
    QList<Announced> announced;
    QStringList statuses;

    // Takes the signals that arrived until `done` holds or the wait is over.
    template <typename Done>
    bool waitFor(Done&& done, int timeoutMs = kWaitMs) {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (done()) return true;
            if (timer.elapsed() >= timeoutMs) return false;
            QThread::msleep(20);
        }
    }
    // Lets signals on their way arrive.
    void settle(int ms) {
        waitFor([] { return false; }, ms);
    }

public Q_SLOTS:
    void changed(const QString& interface, const QVariantMap& properties, const QStringList&) {
        if (interface != QLatin1String("org.mpris.MediaPlayer2.Player")) return;
        if (properties.contains(QStringLiteral("PlaybackStatus")))
            statuses.append(properties.value(QStringLiteral("PlaybackStatus")).toString());
        if (!properties.contains(QStringLiteral("Metadata"))) return;
        QVariantMap metadata;
        properties.value(QStringLiteral("Metadata")).value<QDBusArgument>() >> metadata;
        Announced track;
        track.trackId =
            metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
        track.trackNumber = metadata.value(QStringLiteral("xesam:trackNumber"), -1).toInt();
        track.lengthUs = metadata.value(QStringLiteral("mpris:length"), -1).toLongLong();
        track.title = metadata.value(QStringLiteral("xesam:title")).toString();
        announced.append(track);
    }

private:
    QDBusConnection bus_;
};

class SubsongE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server";
        if (!haveBusTools()) GTEST_SKIP() << "no dbus-daemon or playerctl";
        if (!QFile::exists(yoomp())) GTEST_SKIP() << "no Yoomp.sap among the samples";
    }
};

// `nebrik Yoomp.sap`, then Next to the last subsong, two seconds apart, without moving the
// pointer: each click is one PropertiesChanged with the new subsong's number and length, and the
// metadata the desktop reads says the same at once. Then a second start hands over a tune that
// starts on its second subsong: that is one new track, the new tune's, never the old tune on the
// new number.
TEST_F(SubsongE2E, EveryStepAndEveryLoadIsOneTrackAnnouncedAtOnce) {
    PrivateBus bus;
    ASSERT_TRUE(bus.start());
    QDBusConnection watchBus =
        QDBusConnection::connectToBus(bus.address(), QStringLiteral("test-bus"));
    ASSERT_TRUE(watchBus.isConnected());
    MetadataWatch watch(watchBus);

    PlayerEnvironment env;
    PlayerProcess player(env);
    player.setEnvironmentVariable(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    ASSERT_TRUE(player.start({yoomp()}));
    ASSERT_FALSE(player.waitForWindow().isEmpty());
    ASSERT_TRUE(waitForReply(bus, {QStringLiteral("status")}, QStringLiteral("Playing")));
    ASSERT_TRUE(waitForReply(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:trackNumber")},
                             QStringLiteral("1")));
    watch.settle(500);
    watch.announced.clear();

    for (int click = 1; click <= kYoompSongs - 1; ++click) {
        SCOPED_TRACE(click);
        const int number = click + 1;
        const qsizetype before = watch.announced.size();
        player.click(face::middleOf(face::kNextButton));
        // At once: well within the two seconds before the next click.
        EXPECT_TRUE(watch.waitFor([&] { return watch.announced.size() > before; }, 1500))
            << "no PropertiesChanged for the step";
        EXPECT_EQ(playerctl(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:trackNumber")}),
                  QString::number(number));
        watch.settle(2000 - 200);
        ASSERT_EQ(watch.announced.size(), before + 1) << "one announcement per step";
        const Announced& told = watch.announced.last();
        EXPECT_EQ(told.trackNumber, number);
        EXPECT_EQ(told.lengthUs, kYoompLengthsUs[number - 1]);
        EXPECT_EQ(told.title, QStringLiteral("Yoomp!"));
        if (before > 0) {
            EXPECT_NE(told.trackId, watch.announced[before - 1].trackId);
        }
    }

    // mono3.sap ("Three Tones") starts on its subsong 2 of 3, the old tune stood on its last.
    watch.announced.clear();
    QProcess second;
    second.setProcessEnvironment(env.environment());
    second.start(QString::fromStdString(binPath("nebrik").string()),
                 {QString::fromStdString(tunePath("mono3.sap").string())});
    ASSERT_TRUE(second.waitForFinished(kWaitMs));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(watch.waitFor([&] {
        return std::any_of(watch.announced.begin(), watch.announced.end(),
                           [](const Announced& a) { return a.title == u"Three Tones"; });
    })) << "the loaded tune was not announced";
    watch.settle(1000);
    ASSERT_EQ(watch.announced.size(), 1)
        << "a load is one track; first: " << watch.announced.value(0).title.toStdString() << " "
        << watch.announced.value(0).trackNumber;
    EXPECT_EQ(watch.announced.first().title, QStringLiteral("Three Tones"));
    EXPECT_EQ(watch.announced.first().trackNumber, 2);
    EXPECT_EQ(watch.announced.first().lengthUs, -1) << "mono3.sap gives no TIME";
    EXPECT_EQ(playerctl(bus, {QStringLiteral("metadata"), QStringLiteral("xesam:title")}),
              QStringLiteral("Three Tones"));
}

}  // namespace
}  // namespace nebrik::test

#include "subsong_e2e_test.moc"
