// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist moves on by itself in the real player, heard in the sound it writes: after a
// stretch of silence, after the song time, and at the song's own length.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <optional>

#include "e2e/AudioMatch.h"
#include "e2e/PlayerProcess.h"
#include "e2e/Waiting.h"
#include "e2e/XDesktop.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

constexpr std::size_t kRate = 44100;
constexpr std::size_t kMatchFrames = 4096;
// The Start key, in the main window's client area.
constexpr int kStartX = 46, kStartY = 97;

struct Entry {
    const char* tune;
    int song;  // the subsong the player starts (the file's default)
};

class AutoAdvanceE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (xvfb-run)";
    }
    // The default playlist and the settings the player starts with.
    void prepare(const QList<const char*>& tunes, const QByteArray& settings) {
        prepareIn(env_, tunes, settings);
    }
    static void prepareIn(const PlayerEnvironment& env, const QList<const char*>& tunes,
                          const QByteArray& settings) {
        PlaylistModel model;
        for (const char* name : tunes)
            EXPECT_TRUE(model.AddEntry(QByteArray::fromStdString(tunePath(name).string())));
        QDir().mkpath(env.path(QStringLiteral("data/nebrik")));
        ASSERT_TRUE(SavePlaylist(
            model, QFile::encodeName(env.path(QStringLiteral("data/nebrik/Nebrik.pla")))));
        QDir().mkpath(env.path(QStringLiteral("config/nebrik")));
        QFile file(env.path(QStringLiteral("config/nebrik/nebrik.ini")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    // Starts the player without an argument and presses Start: the first entry plays.
    void startFirstEntry() {
        ASSERT_TRUE(player_.start({}));
        ASSERT_FALSE(player_.waitForWindow().isEmpty());
        player_.click(kStartX, kStartY);
    }
    // Where in the heard sound the entry's sound begins (searched from `from`), if it plays. The
    // onset out of silence is matched, since the tunes repeat themselves soon after it.
    static std::optional<std::size_t> startOf(const Pcm& heard, const Entry& entry,
                                              std::size_t from) {
        return soundStartOf(heard, entry.tune, entry.song, from, kMatchFrames);
    }

    PlayerEnvironment env_;
    PlayerProcess player_{env_};
};

// Two seconds of tone, then silence: 1 to 1¼ s later (plus what is on its way to the output)
// the other entry plays.
TEST_F(AutoAdvanceE2E, SilenceMovesOnToTheNextEntry) {
    prepare({"shortsilent.sap", "stereo.sap"},
            "[OPTIONS]\nSilenceDetection=1\nJumpTonextSong=0\nUseSongLength=0\n");
    startFirstEntry();
    // Room for a slow start on a busy machine: the next entry is due about 3¼ s after the first.
    ASSERT_TRUE(player_.waitForAudio(0, 9 * kRate));
    const Pcm heard = player_.audio();
    const std::optional<std::size_t> first = startOf(heard, {"shortsilent.sap", 0}, 0);
    ASSERT_TRUE(first.has_value()) << "the first entry plays";
    const std::optional<std::size_t> next = startOf(heard, {"stereo.sap", 0}, *first);
    ASSERT_TRUE(next.has_value()) << "the next entry follows by itself";
    // The tone lasts two seconds; the countdown then takes 1 to 1.25 s.
    const double gapSeconds = double(*next - *first) / kRate - 2.0;
    EXPECT_GE(gapSeconds, 0.95);
    EXPECT_LE(gapSeconds, 1.75);
}

// SongTime 0:03 with the jump option: each entry plays for 3 s and a tick, so three entries are
// heard in about nine seconds.
TEST_F(AutoAdvanceE2E, SongTimeMovesThroughThreeEntries) {
    prepare({"mono3.sap", "stereo.sap", "demo.sap"},
            "[OPTIONS]\nSongTime=0:03\nJumpTonextSong=1\nSilenceDetection=0\nUseSongLength=0\n");
    startFirstEntry();
    ASSERT_TRUE(player_.waitForAudio(0, 11 * kRate));
    const Pcm heard = player_.audio();
    const std::optional<std::size_t> first = startOf(heard, {"mono3.sap", 1}, 0);
    ASSERT_TRUE(first.has_value());
    const std::optional<std::size_t> stereo = startOf(heard, {"stereo.sap", 0}, *first);
    const std::optional<std::size_t> demo = startOf(heard, {"demo.sap", 0}, *first);
    ASSERT_TRUE(stereo && demo) << "both other entries are heard";
    std::vector<std::size_t> starts{*first, *stereo, *demo};
    std::sort(starts.begin(), starts.end());
    for (std::size_t i = 1; i < starts.size(); ++i) {
        const double playedSeconds = double(starts[i] - starts[i - 1]) / kRate;
        EXPECT_GE(playedSeconds, 3.0) << "entry " << i;
        EXPECT_LE(playedSeconds, 4.75) << "entry " << i;
    }
}

// A tune whose header gives TIME 00:04.000 plays to its end and is followed by the next entry 4 to
// 5 s after it starts,
// long before the song time of five minutes.
TEST_F(AutoAdvanceE2E, TheSongsOwnLengthEndsIt) {
    prepare({"timed.sap", "stereo.sap"}, "[OPTIONS]\nJumpTonextSong=1\nUseSongLength=1\n");
    startFirstEntry();
    ASSERT_TRUE(player_.waitForAudio(0, 8 * kRate));
    const Pcm heard = player_.audio();
    const std::optional<std::size_t> first = startOf(heard, {"timed.sap", 0}, 0);
    ASSERT_TRUE(first.has_value());
    const std::optional<std::size_t> next = startOf(heard, {"stereo.sap", 0}, *first);
    ASSERT_TRUE(next.has_value()) << "the next entry follows at the song's end";
    const double playedSeconds = double(*next - *first) / kRate;
    EXPECT_GE(playedSeconds, 4.0);
    EXPECT_LE(playedSeconds, 5.5);
}

// Minimised under a window manager, where the player only keeps what the listener needs
// running, it moves on as it does on screen: after the silence that follows a tone, and after
// the song time.
TEST_F(AutoAdvanceE2E, MinimisedItMovesOnAsOnScreen) {
    for (const char* program : {"Xvfb", "openbox", "xdotool"})
        if (!haveProgram(program)) GTEST_SKIP() << "needs " << program;
    const struct {
        const char* what;
        QList<const char*> tunes;
        QByteArray settings;
        Entry first, next;
        double leadSeconds;  // the part of the first entry with sound
        double minGapSeconds, maxGapSeconds;
    } cases[] = {
        {"silence",
         {"shortsilent.sap", "stereo.sap"},
         "[OPTIONS]\nSilenceDetection=1\nJumpTonextSong=0\nUseSongLength=0\n",
         {"shortsilent.sap", 0},
         {"stereo.sap", 0},
         2.0,
         0.95,
         1.75},
        {"song time",
         {"mono3.sap", "stereo.sap"},
         "[OPTIONS]\nSongTime=0:03\nJumpTonextSong=1\nSilenceDetection=0\nUseSongLength=0\n",
         {"mono3.sap", 1},
         {"stereo.sap", 0},
         0.0,
         3.0,
         4.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PrivateDisplay display;
        ASSERT_TRUE(display.start(QSize(1024, 768)));
        WindowManager manager;
        ASSERT_TRUE(manager.start());
        PlayerEnvironment env;
        prepareIn(env, c.tunes, c.settings);
        PlayerProcess player(env);
        ASSERT_TRUE(player.start({}));
        const QString window = player.waitForWindow();
        ASSERT_FALSE(window.isEmpty());
        ASSERT_TRUE(waitUntilManaged(window));
        player.click(kStartX, kStartY);
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), window});
        ASSERT_TRUE(waitUntilShown(window, false)) << "the window was not minimised";

        ASSERT_TRUE(player.waitForAudio(0, 9 * kRate));
        const Pcm heard = player.audio();
        const std::optional<std::size_t> first = startOf(heard, c.first, 0);
        ASSERT_TRUE(first.has_value()) << "the first entry plays";
        const std::optional<std::size_t> next = startOf(heard, c.next, *first);
        ASSERT_TRUE(next.has_value()) << "the next entry follows by itself";
        const double gapSeconds = double(*next - *first) / kRate - c.leadSeconds;
        EXPECT_GE(gapSeconds, c.minGapSeconds);
        EXPECT_LE(gapSeconds, c.maxGapSeconds);
    }
}

}  // namespace
}  // namespace nebrik::test
