// SPDX-License-Identifier: GPL-3.0-or-later
// The playback controller over the real decoder and the real audio library (no device).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "core/ApplicationTitle.h"
#include "playback/OptionValues.h"
#include "playback/PlaybackController.h"
#include "playback/PlaylistAccess.h"
#include "playback/SongPresenter.h"
#include "playback/SongTimer.h"
#include "playback/StreamProc.h"
#include "playback/SubsongText.h"
#include "support/TestPaths.h"

namespace nebrik {
namespace {

// Runs the controller through loads, subsong steps, pauses, seeks and playlist picks on real tune
// files, and reads the outcome from its song state, its signals and the presenter's texts. With no
// device nothing pulls the sound by itself, so a test that needs a tune to advance renders the mix
// by hand. The playlists are small classes defined here that use up or count their picks, and the
// song timer gets a clock the test sets. A rejected file or a halted emulator must leave an error
// and nothing playing.
QByteArray fixture(const char* name) {
    return QByteArray::fromStdString(test::tunePath(name).string());
}

// Members are destroyed in reverse order: the presenter goes before the controller it was given,
// and the controller before the decoder and the library it was given. Keep the declarations in
// this order.
class ControllerTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp makes the framework skip the test body, so tests can use controller
    // and presenter without a null check.
    void SetUp() override {
        ASSERT_TRUE(audio.init(audio::AudioLibrary::Options{.openDevice = false}));
        ASSERT_TRUE(sap.LoadSapLibrary());
        controller = std::make_unique<PlaybackController>(sap, audio);
        presenter = std::make_unique<SongPresenter>(*controller);
    }
    SapLibrary sap;
    audio::AudioLibrary audio;
    std::unique_ptr<PlaybackController> controller;
    std::unique_ptr<SongPresenter> presenter;
};

// Songs are numbered from 0, so lastSong 3 means four songs and lastSong 0 a single one.
struct SelectCase {
    int lastSong;
    int currentSong;
    int step;
    int expectedSong;
    bool prevEnabled;
    bool nextEnabled;
};

class SelectSongTest : public ::testing::TestWithParam<SelectCase> {};

TEST_P(SelectSongTest, KeepsTheBoundsAndTheButtons) {
    const SelectCase& c = GetParam();
    // The step is added and the result held within 0 to lastSong. With lastSong 3, a step of 1
    // from song 2 gives 3, where Next goes off, and a further step stays at 3. With lastSong 0
    // both buttons are off.
    const SubsongPosition position = SubsongPosition{c.currentSong, c.lastSong}.stepped(c.step);
    EXPECT_EQ(position.CurrentSong, c.expectedSong);
    EXPECT_EQ(position.prevEnabled(), c.prevEnabled);
    EXPECT_EQ(position.nextEnabled(), c.nextEnabled);
}

INSTANTIATE_TEST_SUITE_P(Bounds, SelectSongTest,
                         ::testing::Values(SelectCase{0, 0, 0, 0, false, false},     // one song
                                           SelectCase{0, 0, 1, 0, false, false},     // Next, none
                                           SelectCase{3, 1, 1, 2, true, true},       // middle
                                           SelectCase{3, 0, 0, 0, false, true},      // first
                                           SelectCase{3, 2, 1, 3, true, false},      // to the end
                                           SelectCase{3, 3, 1, 3, true, false},      // stays last
                                           SelectCase{1, 0, 1, 1, true, false},      // two songs
                                           SelectCase{3, 2, -1, 1, true, true},      // back
                                           SelectCase{3, 1, -1, 0, false, true},     // to the first
                                           SelectCase{3, 0, -1, 0, false, true},     // stays first
                                           SelectCase{0, 0, -1, 0, false, false}));  // one song

// Which subsong of how many, and its own length, as the information window and the rolled-up
// bar show them.
TEST(SubsongTextTest, SaysWhichOfHowManyAndItsLength) {
    // loaded stays true even when an error is given, so the error alone has to blank the texts.
    const auto song = [](int subsong, int last, int lengthMs, QString error = {}) {
        SongState state;
        state.loaded = true;
        state.subsong = subsong;
        state.lastSubsong = last;
        state.subsongLengthMs = lengthMs;
        state.loadError = std::move(error);
        return state;
    };
    // Numbers are shown from 1: subsong 1 with last 5 reads 2 of 6. 19310 ms gives 0:19, and
    // 754000 ms is 754 s, or 12:34. A length of -1 is unknown and leaves the time out. The badge
    // also drops the count for a lone subsong, so it ends up empty when the length is unknown too.
    const struct {
        SongState state;
        const char* line;
        const char* badge;
    } cases[] = {
        {song(1, 5, 19310), "subsong 2 of 6, 0:19", "2/6 0:19"},
        {song(0, 2, -1), "subsong 1 of 3", "1/3"},
        {song(0, 0, 754000), "subsong 1 of 1, 12:34", "12:34"},
        {song(0, 0, -1), "subsong 1 of 1", ""},
        {song(0, 0, 2000, QStringLiteral("Not a SAP file")), "", ""},
        {SongState{}, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SubsongLine(c.state), QLatin1String(c.line));
        EXPECT_EQ(SubsongBadge(c.state), QLatin1String(c.badge));
    }
}

TEST_F(ControllerTest, LoadTakesTheDefaultSongAndTheHeader) {
    controller->LoadSong(fixture("mono3.sap"));
    EXPECT_TRUE(controller->song().loadError.isEmpty())
        << controller->song().loadError.toStdString();
    EXPECT_TRUE(controller->song().loaded);
    // The tune has three subsongs, 0 to 2, and starts on the middle one, which is why both buttons
    // are on.
    EXPECT_EQ(controller->song().lastSubsong, 2);
    EXPECT_EQ(controller->song().subsong, 1);
    EXPECT_TRUE(controller->prevEnabled());
    EXPECT_TRUE(controller->nextEnabled());
    EXPECT_FALSE(controller->song().info.Author.isEmpty());
    EXPECT_EQ(presenter->channels(), ChannelIndicator::Mono);
    EXPECT_TRUE(
        presenter->MarqueeText().startsWith(QString(30, QLatin1Char(' ')) + QLatin1String("*** ")));
    EXPECT_TRUE(presenter->MarqueeText().endsWith(QLatin1String(" ***")));

    controller->LoadSong(fixture("stereo.sap"));
    EXPECT_EQ(presenter->channels(), ChannelIndicator::Stereo);
}

// The subsong's own length comes with the song state, from the decoder, whatever reads it.
TEST_F(ControllerTest, TheSongStateCarriesTheSubsongsOwnLength) {
    const struct {
        QByteArray file;
        int lengthMs;
    } cases[] = {
        {fixture("shortsilent.sap"), 2000},
        {fixture("mono3.sap"), -1},  // no TIME line
        {fixture("no-such-file.sap"), -1},
        {QByteArray(NEBRIK_SOURCE_DIR "/README.md"), -1},  // not a SAP file
    };
    // One controller takes the files in turn, so the 2000 ms of the first must not linger for the
    // files after it.
    for (const auto& c : cases) {
        controller->LoadSong(c.file);
        EXPECT_EQ(controller->song().subsongLengthMs, c.lengthMs) << c.file.toStdString();
    }
    // The last case was refused, so a real tune is loaded again before the decoder is asked. Its
    // only subsong is 0, and the indexes on either side give -1.
    controller->LoadSong(fixture("shortsilent.sap"));
    EXPECT_EQ(sap.songLengthMs(1), -1) << "no such subsong";
    EXPECT_EQ(sap.songLengthMs(-1), -1);
}

// Every change of the song state is announced once, saying what changed.
TEST_F(ControllerTest, EachSongChangeIsAnnouncedOnceWithItsKind) {
    std::vector<SongChange> changes;
    QObject::connect(controller.get(), &PlaybackController::songChanged,
                     [&changes](SongChange change) { changes.push_back(change); });
    // A refused load still reports Loaded; a listener tells it from a good one by loadError. When
    // a subsong halts the emulator, the selection is announced first and the failure second, and
    // comparing whole vectors checks that order too.
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<SongChange> expected;
    } cases[] = {
        {"a load", [&] { controller->LoadSong(fixture("halting.sap")); }, {SongChange::Loaded}},
        {"a refused load",
         [&] { controller->LoadSong(fixture("typed.sap")); },
         {SongChange::Loaded}},
        {"a subsong that plays",
         [&] {
             controller->LoadSong(fixture("mono3.sap"));
             // Drops the Loaded entry of the preparing load, leaving only what the click
             // announces.
             changes.clear();
             controller->NextBClick();
         },
         {SongChange::SubsongSelected}},
        {"a subsong that halts the emulator",
         [&] {
             controller->LoadSong(fixture("halting.sap"));
             changes.clear();
             controller->NextBClick();
         },
         {SongChange::SubsongSelected, SongChange::Failed}},
        {"Start and Stop",
         [&] {
             controller->LoadSong(fixture("mono3.sap"));
             changes.clear();
             controller->StartBClick();
             controller->StopBClick();
         },
         {}},
    };
    for (const auto& c : cases) {
        changes.clear();
        c.act();
        EXPECT_EQ(changes, c.expected) << c.what;
    }
}

// Pause holds the output and the clock's timers and lets Start resume; Stop ends a pause. A
// pause or a seek needs a song that plays.
TEST_F(ControllerTest, PauseHoldsTheOutputUntilResumeOrStop) {
    std::vector<bool> pauses;
    QObject::connect(controller.get(), &PlaybackController::pausedChanged,
                     [&pauses](bool paused) { pauses.push_back(paused); });
    controller->LoadSong(fixture("mono3.sap"));
    controller->pause();
    EXPECT_FALSE(controller->Paused()) << "nothing plays";
    EXPECT_FALSE(controller->seekTo(1000)) << "nothing plays";

    controller->StartBClick();
    controller->togglePause();
    EXPECT_TRUE(controller->Paused());
    EXPECT_TRUE(audio.isPaused());
    EXPECT_FALSE(controller->soundRunning());
    EXPECT_FALSE(controller->clockRunning());
    EXPECT_TRUE(controller->startEnabled()) << "Start resumes";

    controller->StartBClick();
    EXPECT_FALSE(controller->Paused());
    EXPECT_FALSE(audio.isPaused());
    EXPECT_TRUE(controller->clockRunning());
    EXPECT_FALSE(controller->startEnabled());

    controller->pause();
    controller->StopBClick();
    EXPECT_FALSE(controller->Paused());
    EXPECT_FALSE(controller->Playing());
    // In order these come from togglePause(), Start, pause() and Stop. The first pause() had
    // nothing to hold and adds no entry.
    EXPECT_EQ(pauses, (std::vector<bool>{true, false, true, false}));
}

// A seek is announced with the place it went to; the previous subsong is the one before, and
// from the first there is nothing before it to restart.
TEST_F(ControllerTest, SeekAndPreviousSubsongMoveWithinTheFile) {
    std::vector<qint64> jumps;
    QObject::connect(controller.get(), &PlaybackController::positionJumped,
                     [&jumps](qint64 ms) { jumps.push_back(ms); });
    int selections = 0;
    QObject::connect(controller.get(), &PlaybackController::songChanged,
                     [&selections](SongChange change) {
                         if (change == SongChange::SubsongSelected) ++selections;
                     });
    controller->LoadSong(fixture("mono3.sap"));
    controller->StartBClick();
    EXPECT_TRUE(controller->seekTo(2500));
    EXPECT_TRUE(controller->seekTo(-300));
    // A target before the start is held at 0, and the signal carries the held value, not the -300
    // asked for.
    EXPECT_EQ(jumps, (std::vector<qint64>{2500, 0}));

    controller->previousSubsong();
    EXPECT_EQ(controller->song().subsong, 0);
    controller->previousSubsong();
    EXPECT_EQ(controller->song().subsong, 0);
    // Only the step from 1 to 0 counts; at the first subsong the call announces nothing.
    EXPECT_EQ(selections, 1);
    EXPECT_TRUE(controller->Playing());
}

// An output that cannot start is the song's error, shown as a load error is, and nothing
// counts as playing.
TEST_F(ControllerTest, AStreamThatCannotStartIsTheSongsError) {
    audio.free();  // every call of the library now fails
    // Loading still succeeds because decoding does not need the audio library; the failure appears
    // when the output is started.
    controller->LoadSong(fixture("mono3.sap"));
    ASSERT_TRUE(controller->song().loadError.isEmpty());
    controller->StartBClick();
    EXPECT_FALSE(controller->Playing());
    EXPECT_FALSE(controller->clockRunning());
    EXPECT_TRUE(controller->startEnabled());
    // Only the start of the text is compared; what follows the colon is left open.
    EXPECT_TRUE(
        controller->song().songError.startsWith(QStringLiteral("Cannot start the sound output: ")))
        << controller->song().songError.toStdString();
    EXPECT_EQ(
        presenter->MarqueeText().trimmed(),
        QStringLiteral("*** ERROR: ") + controller->song().songError + QStringLiteral(" ***"));
}

TEST_F(ControllerTest, MissingDateDoesNotKeepThePreviousOne) {
    controller->LoadSong(fixture("mono3.sap"));
    // Without this check the test would prove nothing if the first file had no date to begin with.
    ASSERT_FALSE(controller->song().info.Date.isEmpty());
    controller->LoadSong(fixture("nodate.sap"));
    EXPECT_TRUE(controller->song().info.Date.isEmpty());
}

TEST_F(ControllerTest, UnplayableFileIsAnErrorAndNothingPlays) {
    controller->LoadSong(fixture("mono3.sap"));
    controller->StartBClick();
    ASSERT_TRUE(controller->Playing());
    for (const char* bad : {"haltsatload.sap", "does-not-exist.sap"}) {
        controller->LoadSong(fixture(bad));
        EXPECT_FALSE(controller->song().loadError.isEmpty()) << bad;
        EXPECT_TRUE(controller->song().info.Author.isEmpty() &&
                    controller->song().info.Title.isEmpty());
        EXPECT_TRUE(presenter->MarqueeText().contains(QStringLiteral("ERROR"))) << bad;
        // mono3.sap had 2 here, so 0 shows that the refused file left no subsongs to step through.
        EXPECT_EQ(controller->song().lastSubsong, 0);
        controller->StartBClick();
        EXPECT_FALSE(controller->Playing()) << bad;
        EXPECT_EQ(audio.channelIsActive(controller->StreamHandle()), audio::ChannelState::Stopped);
    }
    controller->LoadSong(fixture("mono3.sap"));
    controller->StartBClick();
    EXPECT_TRUE(controller->Playing());
}

// Pulls `seconds` of the mix as the device would; true when anything but silence came out.
bool mixHeardSomething(audio::AudioLibrary& audio, double seconds) {
    // Interleaved stereo, 4410 frames a block. Ten blocks make a second at 44100 Hz, so 3.0
    // seconds is 30 blocks.
    std::array<std::int16_t, 2 * 4410> pcm{};
    bool heard = false;
    for (int block = 0; block < static_cast<int>(seconds * 10); ++block) {
        // The count is in frames, half the number of samples. A short result ends the pull early
        // and returns what was heard so far.
        if (audio.renderMix(pcm.data(), pcm.size() / 2) != pcm.size() / 2) return heard;
        // Once sound is found the samples are no longer searched, but rendering goes on to the
        // full time, because callers also use it to move the tune forward.
        heard = heard || std::any_of(pcm.begin(), pcm.end(), [](std::int16_t v) { return v != 0; });
    }
    return heard;
}

TEST_F(ControllerTest, SubsongThatCannotPlayIsAnErrorInTheTitleAndStartRefusesIt) {
    controller->LoadSong(fixture("halting.sap"));
    controller->StartBClick();
    ASSERT_TRUE(controller->Playing());
    // Kept while the song is in order, to compare with the title once the error is gone.
    const QString songTitle = presenter->MarqueeText();

    controller->NextBClick();  // subsong 2 halts the 6502 in INIT
    const QString error = QStringLiteral(
        "Song 2: This SAP file cannot be played: The 6502 stopped at $200C (illegal "
        "instruction $02)");
    EXPECT_EQ(controller->song().songError, error);
    EXPECT_EQ(presenter->MarqueeText().trimmed(),
              QStringLiteral("*** ERROR: ") + error + QStringLiteral(" ***"));
    EXPECT_FALSE(controller->Playing()) << "the output stops rather than play silence";
    controller->StartBClick();
    EXPECT_FALSE(controller->Playing()) << "Start refuses the subsong";

    controller->NextBClick();  // subsong 3 plays (for a while)
    EXPECT_TRUE(controller->song().songError.isEmpty());
    EXPECT_EQ(presenter->MarqueeText(), songTitle) << "the song's title is back";
    controller->StartBClick();
    EXPECT_TRUE(controller->Playing());
}

TEST_F(ControllerTest, TuneThatStopsWhilePlayingIsPickedUpOnTheNextTick) {
    controller->LoadSong(fixture("halting.sap"));
    // The first step lands on the subsong that halts in INIT; the second must clear its error,
    // which the next ASSERT checks.
    controller->SelectSong(+1);
    controller->SelectSong(+1);  // subsong 3 halts the 6502 about 5 s in
    ASSERT_TRUE(controller->song().songError.isEmpty());
    controller->StartBClick();
    ASSERT_TRUE(controller->Playing());
    // 3 s is short of the halt at about 5 s; the second 3 s make 6 s and pass it.
    EXPECT_TRUE(mixHeardSomething(audio, 3.0));
    controller->checkRenderFailure();
    EXPECT_TRUE(controller->Playing()) << "nothing failed yet";

    (void)mixHeardSomething(audio, 3.0);  // the mixing thread's part: it only flags the failure
    EXPECT_TRUE(controller->Playing()) << "nothing changes before the tick";
    // This call is what turns the flag into songError and stops playback, so without it the
    // controller would go on reporting that it plays.
    controller->checkRenderFailure();
    const QString error = QStringLiteral(
        "Song 3: This SAP file cannot be played: The 6502 stopped at $2038 (illegal "
        "instruction $02)");
    EXPECT_EQ(controller->song().songError, error);
    EXPECT_EQ(presenter->MarqueeText().trimmed(),
              QStringLiteral("*** ERROR: ") + error + QStringLiteral(" ***"));
    EXPECT_FALSE(controller->Playing());
    controller->StartBClick();
    EXPECT_FALSE(controller->Playing());

    controller->LoadSong(fixture("mono3.sap"));  // another file clears it
    EXPECT_TRUE(controller->song().songError.isEmpty());
    controller->StartBClick();
    EXPECT_TRUE(controller->Playing());
}

// The Polish scene wrote its headers in Windows-1250; today's tools write UTF-8.
TEST_F(ControllerTest, HeaderTextsInWindows1250ReachTheTitleDecoded) {
    QFile original(QString::fromUtf8(fixture("mono3.sap")));
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    QTemporaryDir dir;
    // 0xA3 cannot begin a UTF-8 character, so the first row is not valid UTF-8 and has to be read
    // as Windows-1250. The second row spells the same first letter as the two UTF-8 bytes 0xC5
    // 0x81.
    const struct {
        QByteArray author;
        QString shown;
    } cases[] = {{"\xa3ukasz \xaf\xf3\xb3w", QStringLiteral("Łukasz Żółw")},
                 {"\xc5\x81ukasz", QStringLiteral("Łukasz")}};
    for (const auto& c : cases) {
        // Starts from the untouched bytes each time; the second replacement would find nothing in
        // an already changed copy.
        QByteArray changed = bytes;
        const QByteArray author = QByteArray("AUTHOR \"") + c.author + QByteArray("\"");
        changed.replace(QByteArrayView("AUTHOR \"Nebrik team\""), QByteArrayView(author));
        const QString path = dir.filePath(QStringLiteral("polish.sap"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(changed);
        file.close();
        controller->LoadSong(QFile::encodeName(path));
        ASSERT_TRUE(controller->song().loadError.isEmpty())
            << controller->song().loadError.toStdString();
        // The header's quotes are kept in Author, so they are part of the expected text.
        EXPECT_EQ(controller->song().info.Author, QLatin1Char('"') + c.shown + QLatin1Char('"'));
        EXPECT_TRUE(presenter->MarqueeText().contains(c.shown));
    }
}

TEST_F(ControllerTest, StartAndStopFollowTheInvariants) {
    controller->StartBClick();  // nothing loaded, no playlist: nothing happens
    EXPECT_FALSE(controller->Playing());
    EXPECT_TRUE(controller->startEnabled());
    EXPECT_FALSE(controller->analyserRunning());

    controller->LoadSong(fixture("mono3.sap"));
    controller->StartBClick();
    EXPECT_TRUE(controller->Playing());
    EXPECT_FALSE(controller->startEnabled());
    EXPECT_TRUE(controller->analyserRunning() && controller->clockRunning());
    EXPECT_NE(controller->StreamHandle(), 0u);
    EXPECT_EQ(audio.channelIsActive(controller->StreamHandle()), audio::ChannelState::Playing);

    controller->StopBClick();
    EXPECT_FALSE(controller->Playing());
    EXPECT_TRUE(controller->startEnabled());
    // The analyser and the clock part ways here: both run after Start, but Stop halts the clock
    // alone.
    EXPECT_TRUE(controller->analyserRunning());
    EXPECT_FALSE(controller->clockRunning());
}

// Hands out picks from the front and uses them up; once empty it returns false and leaves name
// untouched. The position and the count are fixed and do not follow the picks.
class FixedPlaylist : public PlaylistAccess {
public:
    QByteArray first;
    QList<QByteArray> picks;
    QByteArray chooseFirstEntry() override { return first; }
    bool pickNextEntry(QByteArray& name) override {
        if (picks.isEmpty()) return false;
        name = picks.takeFirst();
        return true;
    }
    int currentItemPosition() const override { return 4; }
    int entryCount() const override { return 5; }
};

// A list drawn in its order, round after round, as long as it is asked.
class RoundsPlaylist : public PlaylistAccess {
public:
    explicit RoundsPlaylist(QList<QByteArray> entries) : entries_(std::move(entries)) {}
    // Counts the draws and also decides the next one, so a test can set it to choose the entry
    // drawn next.
    int picks = 0;
    // value() yields an empty name for an empty list, where indexing would be out of range.
    QByteArray chooseFirstEntry() override { return entries_.value(current_ = 0); }
    bool pickNextEntry(QByteArray& name) override {
        if (entries_.isEmpty()) return false;
        // Wraps round the list: with three entries, draws 0, 1, 2 and 3 give entries 0, 1, 2 and
        // 0. An empty list has already returned, so the remainder is not taken by zero.
        current_ = picks++ % int(entries_.size());
        name = entries_[current_];
        return true;
    }
    int currentItemPosition() const override { return current_; }
    int entryCount() const override { return int(entries_.size()); }

private:
    QList<QByteArray> entries_;
    int current_ = -1;
};

// Moving on by itself, the player passes over a pick that cannot play: the next one plays at
// once, and its title says what was passed over and why.
TEST_F(ControllerTest, APickThatCannotPlayIsPassedOverAndTheNextPlays) {
    const QByteArray text(NEBRIK_SOURCE_DIR "/README.md");
    RoundsPlaylist list({fixture("stereo.sap"), text, fixture("mono3.sap")});
    controller->setPlaylist(&list);
    // Start with nothing loaded takes the first entry through chooseFirstEntry(), which leaves
    // picks at 0.
    controller->StartBClick();
    ASSERT_TRUE(controller->Playing());
    std::vector<QString> loadErrors;
    // Connected after Start, so the first song's load is not in the list. The error is read inside
    // the slot, since the next load replaces it.
    QObject::connect(controller.get(), &PlaybackController::songChanged, [&](SongChange change) {
        if (change == SongChange::Loaded) loadErrors.push_back(controller->song().loadError);
    });
    list.picks = 1;  // the text file is drawn next
    // Draws entry 1, which is refused, then entry 2, which plays; the caller sees one successful
    // call.
    EXPECT_TRUE(controller->playNextPick());
    ASSERT_EQ(loadErrors.size(), 2u);
    EXPECT_FALSE(loadErrors[0].isEmpty()) << "the text file was tried and refused";
    EXPECT_TRUE(loadErrors[1].isEmpty());
    EXPECT_TRUE(controller->Playing());
    EXPECT_EQ(controller->song().file, fixture("mono3.sap"));
    EXPECT_EQ(controller->song().skipped,
              QStringList{QStringLiteral("README.md: ") + loadErrors[0]});
    EXPECT_TRUE(presenter->MarqueeText().contains(QStringLiteral("(skipped README.md: ")))
        << presenter->MarqueeText().toStdString();
    // The next song played by itself or chosen has nothing passed over.
    EXPECT_TRUE(controller->playNextPick());
    EXPECT_TRUE(controller->song().skipped.isEmpty());
    EXPECT_FALSE(presenter->MarqueeText().contains(QStringLiteral("skipped")));
}

// When every entry fails, each is tried and the player stops once, on the last failure: no
// endless drawing, nothing playing, the clock halted.
TEST_F(ControllerTest, WhenNoEntryCanPlayThePlayerStopsOnce) {
    const QByteArray text(NEBRIK_SOURCE_DIR "/README.md");
    RoundsPlaylist list({fixture("no-such-file.sap"), text, fixture("typed-missing.sap")});
    controller->setPlaylist(&list);
    controller->LoadSong(fixture("stereo.sap"));
    controller->StartBClick();
    ASSERT_TRUE(controller->Playing());
    EXPECT_FALSE(controller->playNextPick());
    EXPECT_EQ(list.picks, 3) << "each entry once";
    EXPECT_FALSE(controller->Playing());
    EXPECT_FALSE(controller->clockRunning());
    EXPECT_FALSE(controller->song().playable());
    // Asked again (Prev), one more round, and the same stop.
    EXPECT_FALSE(controller->playNextPick());
    // Three more draws, so the limit is counted anew for each call.
    EXPECT_EQ(list.picks, 6);
}

TEST_F(ControllerTest, StartWithNothingLoadedPlaysTheFirstEntry) {
    FixedPlaylist list;
    list.first = fixture("stereo.sap");
    controller->setPlaylist(&list);
    controller->StartBClick();
    EXPECT_TRUE(controller->Playing());
    EXPECT_TRUE(controller->song().info.Stereo);
    EXPECT_TRUE(presenter->MarqueeText().contains(QStringLiteral("*** 5. ")));
}

TEST_F(ControllerTest, PrevPlaysTheNextPickAndNeverAnEmptyName) {
    FixedPlaylist list;
    // The empty name uses up the first call, which fails without going on to the next pick; that
    // leaves mono3.sap for Prev.
    list.picks = {QByteArray(), fixture("mono3.sap")};
    controller->setPlaylist(&list);
    EXPECT_FALSE(controller->playNextPick());  // an empty name is not handed on
    EXPECT_FALSE(controller->song().loaded);
    controller->PrevBClick();
    EXPECT_TRUE(controller->Playing());
    EXPECT_EQ(controller->song().subsong, 1);
    controller->PrevBClick();  // empty playlist now: nothing changes
    EXPECT_TRUE(controller->Playing());
}

// Each load starts exactly one emulation of the new tune, whether it comes from a load while
// playing (a hand-off or a drop), from Start with nothing loaded or from moving on to the next
// pick; only Stop rewinds, with one more.
TEST_F(ControllerTest, EachLoadStartsOneEmulation) {
    FixedPlaylist list;
    list.first = fixture("stereo.sap");
    list.picks = {fixture("mono3.sap"), fixture("demo.sap")};
    controller->setPlaylist(&list);
    // before is taken once, when the lambda is made, so started() gives the total since then and
    // the expected numbers below grow step by step.
    const auto started = [this, before = sap.emulationsStarted()] {
        return sap.emulationsStarted() - before;
    };
    controller->StartBClick();
    EXPECT_EQ(started(), 1);
    controller->LoadSong(fixture("mono3.sap"));
    EXPECT_EQ(started(), 2);
    // Start adds no emulation here: the 3 expected below comes from the pick alone.
    controller->StartBClick();
    EXPECT_TRUE(controller->playNextPick());
    EXPECT_EQ(started(), 3);
    EXPECT_TRUE(controller->playNextPick());
    EXPECT_EQ(started(), 4);
    EXPECT_TRUE(controller->Playing());
    controller->StopBClick();
    EXPECT_EQ(started(), 5);
}

// Yoomp.sap through the real controller and decoder, its song timer wired as the player wires it
// (a steady clock of the test's own): Next 11.9 s after Start steps to subsong 2 (TIME 0:19.31),
// which then plays its own 19.31 s from the step before the player moves on, while the song
// clock runs on from the first subsong's start.
TEST_F(ControllerTest, ASteppedSubsongPlaysItsOwnLengthFromTheStep) {
    const std::filesystem::path yoomp = test::samplesDir() / "Yoomp.sap";
    if (!std::filesystem::exists(yoomp)) GTEST_SKIP() << "no Yoomp.sap among the samples";
    test::OptionValues options;
    options.jump = true;
    options.songLength = true;
    std::int64_t now = 5000000;
    std::vector<std::int64_t> moves;
    // The callback takes the place of moving on: its comma expression notes the time and then
    // returns true.
    SongTimer timer(
        options, [&] { return moves.push_back(now), true; }, [&now] { return now; });
    QObject::connect(controller.get(), &PlaybackController::songChanged,
                     [&](SongChange change) { timer.follow(controller->song(), change); });
    QObject::connect(controller.get(), &PlaybackController::outputRestarted,
                     [&] { timer.ResetSongClock(); });
    controller->LoadSong(QByteArray::fromStdString(yoomp.string()));
    controller->StartBClick();
    ASSERT_TRUE(controller->Playing());
    ASSERT_EQ(controller->song().subsongLengthMs, 46260);
    const std::int64_t started = now;
    // The first subsong lasts 46.26 s, so none of these eleven ticks reaches its end.
    for (int second = 1; second <= 11; ++second) {
        now = started + second * 1000;
        timer.clockTick();
    }
    // Puts the step at 11.9 s, between two ticks, so that a length counted from the last tick
    // would differ from one counted from the step.
    now += 900;
    const std::int64_t step = now;
    controller->NextBClick();
    ASSERT_EQ(controller->song().subsong, 1);
    ASSERT_EQ(controller->song().subsongLengthMs, 19310);
    // Ticks stay on whole seconds from Start. Subsong 2 ends at 11.9 + 19.31 = 31.21 s, so the
    // tick at 32 s is the first past it.
    for (int second = 12; second <= 60 && moves.empty(); ++second) {
        now = started + second * 1000;
        timer.clockTick();
    }
    ASSERT_EQ(moves.size(), 1u);
    // The move comes 32000 - 11900 = 20100 ms after the step, within the one tick allowed above
    // 19310. Counting from Start would have moved at the 20 s tick, just 8100 ms after the step.
    EXPECT_GT(moves[0] - step, 19310) << "subsong 2 was left before its end";
    EXPECT_LE(moves[0] - step, 19310 + 1000);
    EXPECT_EQ(timer.songClockSeconds(), 32) << "the song clock counts from Start";
}

TEST_F(ControllerTest, RolledUpCaptionShowsTheTitle) {
    presenter->setRolledUp(true);
    controller->LoadSong(fixture("mono3.sap"));
    EXPECT_EQ(presenter->caption(), QStringLiteral(" Nebrik - ") + controller->song().info.Title);
    presenter->setRolledUp(false);
    // The file is loaded again after the change of mode, so caption() is read with both the mode
    // and the song set.
    controller->LoadSong(fixture("mono3.sap"));
    EXPECT_EQ(presenter->caption(), kAppTitle);
}

TEST(StreamProcTest, ReportsOnlyWholeDecodedFrames) {
    SapLibrary sap;
    ASSERT_TRUE(sap.LoadSapLibrary());
    ASSERT_NE(sap.sapLoadMusicFile(fixture("mono3.sap").constData()), nullptr);
    struct Case {
        std::uint32_t length;
        std::uint32_t reported;
    };
    // A frame is 4 bytes, two 16-bit samples. 3 bytes hold none, and 4099 is 1024 frames and 3
    // bytes over, so 4096 is reported.
    for (const Case c : {Case{4, 4}, Case{3, 0}, Case{4099, 4096}, Case{8192, 8192}}) {
        // 8 bytes longer than the largest request, which leaves room to catch writing past 8192.
        std::array<std::uint8_t, 8200> buffer;
        buffer.fill(0xAB);
        EXPECT_EQ(StreamProc(1, buffer.data(), c.length, &sap), c.reported) << c.length;
        const auto untouched = std::count(buffer.begin(), buffer.begin() + c.reported, 0xAB);
        // A rendered byte may happen to equal the 0xAB filling, so up to half are let through: 2
        // of 4, or 2048 of 4096. With 0 reported, 0 < 1 holds.
        EXPECT_LT(untouched, std::ptrdiff_t(c.reported / 2) + 1) << "reported bytes not rendered";
        // Nothing beyond the reported bytes is touched.
        for (std::size_t i = c.reported; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xAB) << "length " << c.length << " byte " << i;
    }
}

}  // namespace
}  // namespace nebrik
