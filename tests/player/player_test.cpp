// SPDX-License-Identifier: GPL-3.0-or-later
// The player without a window, over the real decoder and audio library (no device): what it is
// built from, the song clock it alone keeps, the playlist window's requests.
#include "app/player/Player.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "decoder/DecoderEngine.h"
#include "playback/Settings.h"
#include "support/TestPaths.h"

namespace nebrik {
namespace {

QByteArray fixture(const char* name) {
    return QByteArray::fromStdString(test::tunePath(name).string());
}

Player::Setup withoutDevice(std::optional<StoredSettings> settings = std::nullopt) {
    return Player::Setup{.audio = {.openDevice = false}, .settings = std::move(settings)};
}

// Settings and the default playlist go to a temporary folder.
class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home_.isValid());
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_.filePath(QStringLiteral("data"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_.filePath(QStringLiteral("config"))));
    }
    QTemporaryDir home_;
};

// No window is needed for any of this: the test program has no widget library.
TEST_F(PlayerTest, RunsWithoutAnyWidgetLibrary) {
    EXPECT_FALSE(QCoreApplication::instance()->inherits("QGuiApplication"));
    Player player(withoutDevice());
    EXPECT_TRUE(player.startupProblems().isEmpty())
        << player.startupProblems().join(u'|').toStdString();
    player.controller().LoadSong(fixture("mono3.sap"));
    player.controller().StartBClick();
    EXPECT_TRUE(player.controller().Playing());
}

// What the settings file gave is in force from the start, and only then is it written back.
TEST_F(PlayerTest, SettingsGivenAreInForceAndOnlyThenWrittenBack) {
    StoredSettings given;
    given.songTimeLimit = 90.0 / kSecondsPerDay;
    given.silenceDetection = true;
    given.useSongLength = false;
    const struct {
        const char* what;
        std::optional<StoredSettings> settings;
        bool silenceDetection;
        bool useSongLength;
        double limitSeconds;
        bool written;
    } cases[] = {
        {"no settings file read", std::nullopt, false, true, 300.0, false},
        {"a file that gives some", given, true, false, 90.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QString::fromStdString(settingsFilePath()));
        Player player(withoutDevice(c.settings));
        EXPECT_EQ(player.options().silenceDetection(), c.silenceDetection);
        EXPECT_EQ(player.options().useSongLength(), c.useSongLength);
        EXPECT_FALSE(player.options().jumpToNextSong());
        EXPECT_DOUBLE_EQ(player.songTimer().SongTimeLimit() * kSecondsPerDay, c.limitSeconds);
        player.shutDown();
        EXPECT_EQ(QFile::exists(QString::fromStdString(settingsFilePath())), c.written);
    }
}

// A song time set in the preferences is in force at once and kept in the settings file; one only
// read from the file is never written back.
TEST_F(PlayerTest, ASongTimeSetIsInForceAtOnceAndKept) {
    for (const bool set : {false, true}) {
        SCOPED_TRACE(set ? "set in the preferences" : "only read");
        QFile::remove(QString::fromStdString(settingsFilePath()));
        Player player(withoutDevice(StoredSettings{}));
        if (set) player.setSongTimeLimit(42.0 / kSecondsPerDay);
        EXPECT_DOUBLE_EQ(player.songTimer().SongTimeLimit() * kSecondsPerDay, set ? 42.0 : 300.0);
        player.shutDown();
        const SettingsReadResult back = ReadSettings(settingsFilePath());
        ASSERT_TRUE(back.ok()) << back.error;
        EXPECT_DOUBLE_EQ(back.settings.songTimeLimit * kSecondsPerDay, set ? 42.0 : 300.0);
        QFile file(QString::fromStdString(settingsFilePath()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().contains("SongTime="), set);
    }
}

// The entry and subsong that played last come back at the next start, loaded and stopped, also
// when the entry moved down the list; a file no longer in the list brings nothing back.
TEST_F(PlayerTest, TheNextStartStandsOnTheEntryAndSubsongThatPlayedLast) {
    {
        Player player(withoutDevice(StoredSettings{}));
        ASSERT_TRUE(player.playlist().AddEntry(fixture("stereo.sap")));
        ASSERT_TRUE(player.playlist().AddEntry(fixture("mono3.sap")));
        player.playEntry(fixture("mono3.sap"));
        player.controller().chooseSubsong(0);
        ASSERT_EQ(player.controller().song().subsong, 0);
        player.shutDown();
    }
    const auto restart = [](const QList<QByteArray>& list) {
        const SettingsReadResult read = ReadSettings(settingsFilePath());
        EXPECT_TRUE(read.ok()) << read.error;
        auto player = std::make_unique<Player>(withoutDevice(read.settings));
        player->playlist().ClearPlaylist();
        for (const QByteArray& entry : list) EXPECT_TRUE(player->playlist().AddEntry(entry));
        player->returnToLastPlace();
        return player;
    };
    const auto again = restart({fixture("demo.sap"), fixture("stereo.sap"), fixture("mono3.sap")});
    const SongState& song = again->controller().song();
    EXPECT_EQ(song.file, fixture("mono3.sap"));
    EXPECT_EQ(song.subsong, 0);
    EXPECT_EQ(again->playlist().CurrentItem(), 2);
    EXPECT_FALSE(again->controller().Playing());

    const auto gone = restart({fixture("stereo.sap")});
    EXPECT_FALSE(gone->controller().song().loaded);
}

// The settings file's section Decoder chooses the engine of the player's decoding library; without
// one, or with a name no engine has, our own engine (the first, the default) plays.
TEST_F(PlayerTest, TheSettingsFileChoosesTheDecoderEngine) {
    const std::string file = settingsFilePath();
    const auto writeSettings = [&file](const QByteArray& bytes) {
        const QString path = QString::fromStdString(file);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    const std::string ours(decoderEngineNames().front());
    ASSERT_EQ(ours, "nebrik");
    const struct {
        const char* what;
        QByteArray file;  // empty: no settings file
        std::string engine;
    } cases[] = {
        {"no settings file", {}, ours},
        {"a file without the section", "[OPTIONS]\nJumpTonextSong=1\n", ours},
        {"Engine=libgme", "[OPTIONS]\nJumpTonextSong=1\n[Decoder]\nEngine=libgme\n", "libgme"},
        {"only the section, any case", "[decoder]\nENGINE=LibGme\n", "libgme"},
        {"Engine=nebrik", "[Decoder]\nEngine=nebrik\n", ours},
        {"an unknown name", "[Decoder]\nEngine=sidplay\n", ours},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(QString::fromStdString(file));
        if (!c.file.isEmpty()) writeSettings(c.file);
        const SettingsReadResult read = ReadSettings(file);
        ASSERT_TRUE(read.ok()) << read.error;
        Player player(withoutDevice(read.settings));
        EXPECT_TRUE(player.startupProblems().isEmpty());
        EXPECT_EQ(player.decoder().engineName(), c.engine);
        // The engine plays what the player loads: libgme refuses type D, which ours plays.
        player.controller().LoadSong(fixture("typed.sap"));
        EXPECT_EQ(player.controller().song().playable(), c.engine == ours)
            << player.controller().song().loadError.toStdString();
        player.controller().LoadSong(fixture("mono3.sap"));
        player.controller().StartBClick();
        EXPECT_TRUE(player.controller().Playing());
        player.shutDown();
    }
}

// The clock is told at every reset and every second, by the song timer alone: Start and Stop
// (and a load, which halts the output) begin it at 0.
TEST_F(PlayerTest, TheSongClockIsToldByTheSongTimerAlone) {
    Player player(withoutDevice());
    std::vector<qint64> told;
    QObject::connect(&player, &Player::songClockChanged,
                     [&told](qint64 seconds) { told.push_back(seconds); });
    PlaybackController& controller = player.controller();
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<qint64> expected;
    } cases[] = {
        {"a load halts the output", [&] { controller.LoadSong(fixture("mono3.sap")); }, {0}},
        {"Start", [&] { controller.StartBClick(); }, {0}},
        {"Next, a subsong step: the clock runs on", [&] { controller.NextBClick(); }, {}},
        {"Stop", [&] { controller.StopBClick(); }, {0}},
    };
    for (const auto& c : cases) {
        told.clear();
        c.act();
        EXPECT_EQ(told, c.expected) << c.what;
    }
    EXPECT_EQ(player.songTimer().songClockSeconds(), 0);
}

// The playlist window's two requests: play an entry; stop before a file goes to the trash.
TEST_F(PlayerTest, PlaylistRequestsPlayAndStop) {
    Player player(withoutDevice());
    player.playEntry(fixture("stereo.sap"));
    EXPECT_TRUE(player.controller().Playing());
    EXPECT_TRUE(player.controller().song().stereo());
    player.filesAboutToGo({fixture("mono3.sap")});
    EXPECT_TRUE(player.controller().Playing()) << "another file goes: the song plays on";
    player.filesAboutToGo({fixture("mono3.sap"), fixture("stereo.sap")});
    EXPECT_FALSE(player.controller().Playing());
}

}  // namespace
}  // namespace nebrik
