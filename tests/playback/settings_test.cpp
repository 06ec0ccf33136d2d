// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: song time and number rules, what a file gives, and writes that keep every
// other line of the file.
#include "playback/Settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>

#include "playback/OptionValues.h"
#include "playback/ProfileFile.h"

namespace nebrik {
namespace {

// Tests the settings from the bottom up: the parsers for song times and integers on plain strings,
// then reading, applying and saving on real files in a temporary folder, and last ProfileFile on
// bytes in memory. A song time is held as a fraction of a day, so 86400 converts it to seconds. A
// value the file does not give is carried as nullopt, which lets ApplySettings leave that option
// alone. Saves are compared byte for byte where the layout matters, since the user's own lines and
// comments have to survive.
struct SongTimeCase {
    const char* text;
    int seconds;  // -1: an error
};

TEST(SettingsTest, ParseSongTimeGivesMinutesAndTwoSecondDigits) {
    // The colon is required, and both parts must stay below 60. At most two digits count after it,
    // so 5:007 reads 00, ignores the 7 and gives 300, while 0:3 gives 3 seconds. Minutes may be
    // hexadecimal: 0x1:00 is 60 seconds.
    const SongTimeCase cases[] = {
        {"10:30", 630}, {"0:00", 0},   {"5:00", 300}, {"5:007", 300}, {"59:59", 3599}, {"0:3", 3},
        {"0x1:00", 60}, {"5", -1},     {"60:00", -1}, {"5:60", -1},   {"a:00", -1},    {"5:", -1},
        {":30", -1},    {"-1:00", -1}, {"5:x0", -1},  {"", -1},
    };
    for (const SongTimeCase& c : cases) {
        SCOPED_TRACE(c.text);
        const SongTimeResult result = ParseSongTime(c.text);
        if (c.seconds < 0) {
            EXPECT_FALSE(result.ok());
            // The message has to quote the text it refused, so the user can find it in the file.
            EXPECT_NE(result.error.find(c.text), std::string::npos) << result.error;
        } else {
            ASSERT_TRUE(result.ok()) << result.error;
            EXPECT_DOUBLE_EQ(result.days * 86400.0, c.seconds);
        }
    }
}

// Every song time the field can take reads back as itself.
TEST(SettingsTest, FormattedSongTimesReadBackAsTheSameTime) {
    const struct {
        int seconds;
        const char* text;
    } cases[] = {{0, "0:00"}, {9, "0:09"}, {300, "5:00"}, {630, "10:30"}, {3599, "59:59"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Most such quotients have no exact binary form, so a formatter that cut the fraction off
        // instead of rounding could print 0:08 for 9 seconds.
        const double days = c.seconds / 86400.0;
        // Seconds are padded to two digits and minutes are not: 9 seconds give 0:09.
        EXPECT_EQ(FormatSongTime(days), c.text);
        const SongTimeResult back = ParseSongTime(FormatSongTime(days));
        ASSERT_TRUE(back.ok()) << back.error;
        EXPECT_DOUBLE_EQ(back.days, days);
    }
}

struct IntegerCase {
    const char* text;
    // Holds nullopt where the text is not an integer, which is different from a stored 0.
    std::optional<long long> value;
};

TEST(SettingsTest, ProfileIntegersAreDecimalOrHexAfter0x) {
    // The whole text has to be a number: 12a and 1.5 are refused instead of being read up to the
    // odd character, and 0x needs at least one digit. Hexadecimal values wrap at 32 bits, so
    // 0xFFFFFFFF is -1, while the decimal 99999999999 does not fit and gives nothing. One sign is
    // allowed, not two.
    const IntegerCase cases[] = {
        {"1", 1},
        {"0", 0},
        {"0x1", 1},
        {"0X1f", 31},
        {"-7", -7},
        {"+3", 3},
        {"0xFFFFFFFF", -1},
        {"0x", std::nullopt},
        {"yes", std::nullopt},
        {"12a", std::nullopt},
        {"", std::nullopt},
        {"1.5", std::nullopt},
        {"0x1G", std::nullopt},
        {"99999999999", std::nullopt},
        {"+-1", std::nullopt},
    };
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ProfileInteger(c.text), c.value);
    }
}

// Gives each test an empty temporary folder with helpers to write and read files in it. Nothing is
// created at first, so a test can also start without a file or its folder.
class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Converts to the file system's encoding, the form in which ReadSettings and SaveSettings take
    // their path.
    std::string path(const char* name = "nebrik/nebrik.ini") const {
        return QFile::encodeName(dir.filePath(QString::fromUtf8(name))).toStdString();
    }
    // Creates the parent folder and replaces the former content. The file is opened without text
    // mode, so CR LF and a missing last line end reach the disk as given, and it is closed on
    // return, before the code under test opens it.
    void write(const std::string& file, const std::string& bytes) const {
        QDir().mkpath(QFileInfo(QFile::decodeName(QByteArray::fromStdString(file))).absolutePath());
        QFile out(QFile::decodeName(QByteArray::fromStdString(file)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    std::string read(const std::string& file) const {
        QFile in(QFile::decodeName(QByteArray::fromStdString(file)));
        // A marker instead of empty text, so a missing file is not mistaken for an empty one.
        if (!in.open(QIODevice::ReadOnly)) return "<missing>";
        return in.readAll().toStdString();
    }
    QTemporaryDir dir;
};

// The name is both the trace text and the file name, so the rows do not see each other's files. An
// empty optional means that the file does not give the option; the time limit has no such state
// and falls back to 300 seconds.
struct ReadCase {
    const char* name;
    const char* file;  // nullptr: no file
    int limitSeconds;
    std::optional<bool> silence;
    std::optional<bool> jump;
    std::optional<bool> songLength;
};

TEST_F(SettingsFileTest, ReadSettingsTakesWhatTheFileGives) {
    // Section and key names match in any case, and blanks and quotes around a value are dropped,
    // so "1:05" gives 65 seconds. Only the first section of a name counts: of 1:00 and 2:00 the
    // result is 60. An [OPTIONS] section with nothing but a comment does not borrow the keys of
    // the section after it.
    const ReadCase cases[] = {
        {"no file", nullptr, 300, {}, {}, {}},
        {"SongTime 10:30", "[OPTIONS]\nSongTime=10:30\n", 630, {}, {}, {}},
        {"SongTime 0:00", "[OPTIONS]\nSongTime=0:00\n", 0, {}, {}, {}},
        {"SongTime 5:007", "[OPTIONS]\nSongTime=5:007\n", 300, {}, {}, {}},
        {"any case", "[options]\nJUMPTONEXTSONG=1\nsilencedetection=1\n", 300, true, true, {}},
        {"not a number", "[OPTIONS]\nSilenceDetection=yes\n", 300, {}, {}, {}},
        {"hex", "[OPTIONS]\nSilenceDetection=0x1\nJumpTonextSong=0x0\n", 300, true, false, {}},
        {"own length off", "[OPTIONS]\nUseSongLength=0\n", 300, {}, {}, false},
        {"written spelling", "[OPTIONS]\nJumpTonextSong=1\n", 300, {}, true, {}},
        {"blanks and quotes", "[ OPTIONS ]\r\n  SongTime = \"1:05\" \r\n", 65, {}, {}, {}},
        {"a section without keys is missing",
         "[OPTIONS]\n; nothing\n[X]\nSongTime=1:00\n",
         300,
         {},
         {},
         {}},
        {"the first of two sections",
         "[OPTIONS]\nSongTime=1:00\n[OPTIONS]\nSongTime=2:00\n",
         60,
         {},
         {},
         {}},
        {"other sections do not count",
         "[OTHER]\nSongTime=1:00\nSilenceDetection=1\n",
         300,
         {},
         {},
         {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        if (c.file) write(file, c.file);
        const SettingsReadResult result = ReadSettings(file);
        ASSERT_TRUE(result.ok()) << result.error;
        // Holds for SilenceDetection=yes as well: an integer that cannot be read is passed over
        // without a word, unlike a malformed song time.
        EXPECT_TRUE(result.warning.empty());
        EXPECT_DOUBLE_EQ(result.settings.songTimeLimit * 86400.0, c.limitSeconds);
        EXPECT_EQ(result.settings.silenceDetection, c.silence);
        EXPECT_EQ(result.settings.jumpToNextSong, c.jump);
        EXPECT_EQ(result.settings.useSongLength, c.songLength);
    }
}

struct EngineCase {
    const char* name;
    const char* file;
    // Stays nullopt for an unknown name as well as for a missing one; only the warned flag tells
    // the two apart.
    std::optional<std::string> engine;
    bool warned;
};

// Section Decoder names the engine (the decoder's own spelling comes back, whatever the case);
// a name no engine has is said in the warning, with the file, and leaves the default.
TEST_F(SettingsFileTest, TheDecoderSectionNamesTheEngine) {
    // An empty value counts as not given and raises no warning. A bad engine name is no error
    // either: the read succeeds, so a typing mistake there does not cost the user the other
    // settings.
    const EngineCase cases[] = {
        {"no section", "[OPTIONS]\nSongTime=1:00\n", std::nullopt, false},
        {"libgme", "[OPTIONS]\nSongTime=1:00\n[Decoder]\nEngine=libgme\n", "libgme", false},
        {"without OPTIONS, any case", "[DECODER]\nengine = LIBGME\n", "libgme", false},
        {"ours", "[Decoder]\nEngine=nebrik\n", "nebrik", false},
        {"empty", "[Decoder]\nEngine=\n", std::nullopt, false},
        {"in another section", "[OPTIONS]\nEngine=libgme\n", std::nullopt, false},
        {"unknown", "[OPTIONS]\nSongTime=1:00\n[Decoder]\nEngine=sidplay\n", std::nullopt, true},
    };
    for (const EngineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        write(file, c.file);
        const SettingsReadResult result = ReadSettings(file);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.settings.engine, c.engine);
        EXPECT_EQ(!result.warning.empty(), c.warned) << result.warning;
        if (c.warned) {
            // The name is fixed here because only one row expects a warning.
            EXPECT_NE(result.warning.find("\"sidplay\""), std::string::npos) << result.warning;
            EXPECT_NE(result.warning.find(file), std::string::npos) << result.warning;
            EXPECT_NE(result.warning.find("nebrik"), std::string::npos) << result.warning;
        }
    }
    // Only read: a save keeps the section as it is.
    const std::string file = path("kept.ini");
    write(file, "[Decoder]\nEngine=libgme\n");
    // The file has no [OPTIONS] section, so the save adds one after the last line and leaves
    // [Decoder] where it was.
    ASSERT_TRUE(SaveSettings(file, test::OptionValues{}).ok());
    EXPECT_EQ(read(file),
              "[Decoder]\nEngine=libgme\n[OPTIONS]\nSilenceDetection=0\nJumpTonextSong=0\n"
              "UseSongLength=1\n");
    EXPECT_EQ(ReadSettings(file).settings.engine, "libgme");
}

TEST_F(SettingsFileTest, ThePlaylistSectionKeepsShowAuthorAndTitleOnceItWasOn) {
    const struct {
        const char* name;
        const char* file;
        std::optional<bool> shown;
    } cases[] = {
        {"no section", "[OPTIONS]\nSongTime=1:00\n", std::nullopt},
        {"on", "[OPTIONS]\nSongTime=1:00\n[Playlist]\nShowAuthorAndTitle=1\n", true},
        {"on without OPTIONS, any case", "[playlist]\nshowauthorandtitle = 1\n", true},
        {"off", "[Playlist]\nShowAuthorAndTitle=0\n", false},
        {"not a number", "[Playlist]\nShowAuthorAndTitle=yes\n", std::nullopt},
        {"in another section", "[OPTIONS]\nShowAuthorAndTitle=1\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        write(file, c.file);
        const SettingsReadResult result = ReadSettings(file);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(result.settings.showAuthorAndTitle, c.shown);
        test::OptionValues options;
        // Starts as the opposite of what the file says. With 1 in the file it starts false and
        // must become true; without a value, value_or(true) makes it start false, and it must
        // still be false afterwards.
        options.titles = !c.shown.value_or(true);
        ApplySettings(result.settings, options);
        // The inner expression repeats the starting value, which is what a file without the key
        // has to leave in place.
        EXPECT_EQ(options.titles, c.shown.value_or(!c.shown.value_or(true)));
    }
    // Written once on, and from then on kept as it is; never into a file that never had it.
    const std::string file = path("saved.ini");
    // Three saves into one file: off with no key writes nothing, on adds the section, and off
    // again rewrites the key to 0 because it is now there.
    test::OptionValues options;
    ASSERT_TRUE(SaveSettings(file, options).ok());
    EXPECT_EQ(read(file), "[OPTIONS]\nSilenceDetection=0\nJumpTonextSong=0\nUseSongLength=1\n");
    options.titles = true;
    ASSERT_TRUE(SaveSettings(file, options).ok());
    EXPECT_EQ(read(file),
              "[OPTIONS]\nSilenceDetection=0\nJumpTonextSong=0\nUseSongLength=1\n"
              "[Playlist]\nShowAuthorAndTitle=1\n");
    options.titles = false;
    ASSERT_TRUE(SaveSettings(file, options).ok());
    // The result is false and not nullopt, so the next start switches the titles off explicitly
    // instead of using its default.
    EXPECT_EQ(ReadSettings(file).settings.showAuthorAndTitle, false);
}

TEST_F(SettingsFileTest, AMalformedSongTimeIsAnErrorNamingTheValueAndTheFile) {
    // Each value breaks another rule: no colon, minutes out of range, seconds out of range, and
    // minutes that are no number.
    for (const char* value : {"5", "60:00", "1:99", "x:10"}) {
        SCOPED_TRACE(value);
        const std::string file = path("bad.ini");
        write(file, std::string("[OPTIONS]\nSongTime=") + value + "\n");
        const SettingsReadResult result = ReadSettings(file);
        EXPECT_FALSE(result.ok());
        // Searched with its quotes, since a bare 5 could also turn up in the temporary folder's
        // name.
        EXPECT_NE(result.error.find(std::string("\"") + value + "\""), std::string::npos);
        EXPECT_NE(result.error.find(file), std::string::npos);
    }
}

TEST_F(SettingsFileTest, AppliedSettingsSetOnlyTheOptionsTheFileGives) {
    test::OptionValues options;
    // Set against its default, so resetting an option that the file does not give would show.
    options.silence = true;
    // The values go by position: no silence setting, jump on, song length off. A member inserted
    // into StoredSettings shifts those behind it.
    ApplySettings(StoredSettings{0.0, std::nullopt, true, false, std::nullopt, {}, std::nullopt},
                  options);
    EXPECT_TRUE(options.silence);
    EXPECT_TRUE(options.jump);
    EXPECT_FALSE(options.songLength);
}

TEST_F(SettingsFileTest, FirstRunWritesTheThreeOptionsAndNoSongTime) {
    // Neither the file nor its folder exists yet, so SaveSettings has to create both.
    const std::string file = path();
    const test::OptionValues options;
    const SettingsWriteResult written = SaveSettings(file, options);
    ASSERT_TRUE(written.ok()) << written.error << written.reason;
    EXPECT_EQ(read(file), "[OPTIONS]\nSilenceDetection=0\nJumpTonextSong=0\nUseSongLength=1\n");
    const SettingsReadResult back = ReadSettings(file);
    // Once written, an option reads back as false instead of nullopt: the file now decides it, not
    // the default.
    EXPECT_EQ(back.settings.silenceDetection, false);
    EXPECT_EQ(back.settings.jumpToNextSong, false);
    EXPECT_EQ(back.settings.useSongLength, true);
}

// A song time set in the preferences replaces the file's line in place, or joins the options.
TEST_F(SettingsFileTest, ASongTimeGivenIsWrittenWhereTheFileHadIt) {
    const std::string file = path();
    const test::OptionValues options;
    // The SongTime in [Other] is there to be left alone; a search that ignored sections could
    // change the wrong line.
    write(file, "[OPTIONS]\nSongTime=10:30\nJumpTonextSong=1\n[Other]\nSongTime=1:00\n");
    // 150 seconds are 2:30. SongTime and JumpTonextSong keep their places, and the two options the
    // file lacked follow the last key of the section, before [Other].
    ASSERT_TRUE(SaveSettings(file, options, 150 / 86400.0).ok());
    EXPECT_EQ(read(file),
              "[OPTIONS]\nSongTime=2:30\nJumpTonextSong=0\nSilenceDetection=0\n"
              "UseSongLength=1\n[Other]\nSongTime=1:00\n");
    const std::string fresh = path("nebrik/fresh.ini");
    // Zero is a time of its own and has to be written: if it were taken for not given, the file
    // would read back as the default of 300 seconds.
    ASSERT_TRUE(SaveSettings(fresh, options, 0.0).ok());
    const SettingsReadResult back = ReadSettings(fresh);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_DOUBLE_EQ(back.settings.songTimeLimit, 0.0);
}

// What the player remembers goes into its own section and comes back the same, a path with
// blanks at its ends included; broken values are left unknown one by one, and a file without
// the section remembers nothing.
TEST_F(SettingsFileTest, TheRememberedStateRoundTripsInItsOwnSection) {
    const std::string file = path();
    const test::OptionValues options;
    // Every value here differs from its neighbours or carries a sign, so swapped fields or a lost
    // minus break the comparison.
    PlayerMemory memory;
    memory.volume = 70;
    memory.effects = std::vector<bool>{true, false, false, true, false, false, false};
    memory.effectSliders = std::vector<int>{-10, 0, 1000, -5, 50};
    memory.windows["Main"] = WindowPlace{100, -20, 278, 114, true};
    memory.windows["Info"] = WindowPlace{400, 50, 225, 125, false};
    // Values are trimmed on reading, so the blanks at both ends survive only if the writer
    // protects them.
    memory.lastFile = " /music/Some Tune.sap ";
    memory.lastEntry = 12;
    memory.lastSubsong = 2;
    memory.addOpenedFiles = true;
    write(file, "[OPTIONS]\nJumpTonextSong=1\n");
    ASSERT_TRUE(SaveSettings(file, options, std::nullopt, &memory).ok());
    const SettingsReadResult back = ReadSettings(file);
    ASSERT_TRUE(back.ok()) << back.error;
    EXPECT_EQ(back.settings.memory, memory);
    // The section that was there stays first in the file, with its value rewritten from 1 to 0.
    EXPECT_EQ(read(file).find("[OPTIONS]\nJumpTonextSong=0\n"), 0u) << read(file);

    // Volume 101 is out of range, Effects has a character that is no flag, EffectSliders has an
    // empty item, Window.Main has 0 as its third number and LastSubsong is negative. None of them
    // may spoil the good lines next to them, so Window.Playlist and LastEntry are kept.
    write(file,
          "[Nebrik]\nVolume=101\nEffects=10x\nEffectSliders=1,,2\nWindow.Main=1,2,0,4,1\n"
          "Window.Playlist=1,2,3,4,1\nLastSubsong=-1\nLastEntry=3\n");
    PlayerMemory partial;
    partial.windows["Playlist"] = WindowPlace{1, 2, 3, 4, true};
    partial.lastEntry = 3;
    EXPECT_EQ(ReadSettings(file).settings.memory, partial);

    write(file, "[OPTIONS]\nSongTime=1:00\n");
    EXPECT_EQ(ReadSettings(file).settings.memory, PlayerMemory{});
}

// Holds the whole file before and after a save, so a change to any other byte fails the row.
struct KeepCase {
    const char* name;
    std::string before;
    std::string after;
};

TEST_F(SettingsFileTest, SavingChangesOnlyTheOptionLines) {
    // A key that exists is rewritten where it stands, in the standard spelling: JUMPTONEXTSONG = 1
    // becomes JumpTonextSong=1. Missing keys follow the last key, before trailing comments and
    // blank lines, with the file's own line ends. SongTime keeps even its blanks because no time
    // is passed. Where the last line has no end, one is added before the new section.
    const KeepCase cases[] = {
        {"comments, other sections, odd spacing, CR LF",
         "; my player\r\n\r\n[Window]\r\n  Left = 10 ; px\r\nnot a key\r\n"
         "[options]\r\n  SongTime = 10:30 \r\nJUMPTONEXTSONG = 1\r\n# hash\r\n\r\n"
         "[Last]\r\nX=y",
         "; my player\r\n\r\n[Window]\r\n  Left = 10 ; px\r\nnot a key\r\n"
         "[options]\r\n  SongTime = 10:30 \r\nJumpTonextSong=1\r\nSilenceDetection=1\r\n"
         "UseSongLength=0\r\n# hash\r\n\r\n[Last]\r\nX=y"},
        {"section added at the end of a file without a last line end", "[Other]\nA=1",
         "[Other]\nA=1\n[OPTIONS]\nSilenceDetection=1\nJumpTonextSong=1\nUseSongLength=0\n"},
        {"an empty section gets the keys under its name", "[OPTIONS]\n\n[Z]\n",
         "[OPTIONS]\nSilenceDetection=1\nJumpTonextSong=1\nUseSongLength=0\n\n[Z]\n"},
        {"values rewritten in place", "[OPTIONS]\nusesonglength=1\nsilencedetection=0\n",
         "[OPTIONS]\nUseSongLength=0\nSilenceDetection=1\nJumpTonextSong=1\n"},
    };
    // All three options differ from their defaults, so a save that wrote defaults would not match.
    test::OptionValues options;
    options.silence = true;
    options.jump = true;
    options.songLength = false;
    for (const KeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = path(c.name);
        write(file, c.before);
        const SettingsWriteResult written = SaveSettings(file, options);
        ASSERT_TRUE(written.ok()) << written.error;
        EXPECT_EQ(read(file), c.after);
        const SettingsWriteResult again = SaveSettings(file, options);  // a second save is a no-op
        ASSERT_TRUE(again.ok());
        EXPECT_EQ(read(file), c.after);
    }
}

TEST_F(SettingsFileTest, AFileThatCannotBeWrittenGivesTheMessageAndLosesNothing) {
    // Two causes of failure that also hold for root: a plain file stands where the folder should
    // be, and a folder stands where the file should be.
    const std::string fileAsFolder = path("plain-file");
    write(fileAsFolder, "x");
    const std::string folderAsFile = path("folder.ini");
    QDir().mkpath(QFile::decodeName(QByteArray::fromStdString(folderAsFile)));
    const std::string cases[] = {fileAsFolder + "/nebrik.ini", folderAsFile};
    const test::OptionValues options;
    for (const std::string& file : cases) {
        SCOPED_TRACE(file);
        const SettingsWriteResult written = SaveSettings(file, options);
        EXPECT_EQ(written.error, "Unable to write to " + file);
        // The fixed message and the system's reason are kept apart, so a caller can show one
        // without the other.
        EXPECT_FALSE(written.reason.empty());
    }
    EXPECT_EQ(read(fileAsFolder), "x");
    // Reading is more lenient than writing: a path that cannot be read gives the default limit and
    // a warning, so the player can still start.
    EXPECT_EQ(ReadSettings(folderAsFile).settings.songTimeLimit, kDefaultSongTimeLimit);
    EXPECT_FALSE(ReadSettings(folderAsFile).warning.empty());
}

TEST_F(SettingsFileTest, AWriteProtectedFolderIsReportedWithoutLosingTheFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into write-protected folders";
    const std::string file = path("locked/nebrik.ini");
    write(file, "[OPTIONS]\nSongTime=1:00\n");
    const QString folder =
        QFileInfo(QFile::decodeName(QByteArray::fromStdString(file))).absolutePath();
    // Only the folder loses its write permission, not the file, so the expected failure means that
    // a save needs to create something in the folder. The mode is put back right after the save,
    // before the checks, so that the temporary folder can be removed.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    const SettingsWriteResult written = SaveSettings(file, test::OptionValues{});
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    EXPECT_EQ(written.error, "Unable to write to " + file);
    EXPECT_EQ(read(file), "[OPTIONS]\nSongTime=1:00\n");
}

TEST(SettingsPathTest, TheFileLivesInTheUsersConfigFolder) {
    QTemporaryDir home;
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    // Set before settingsFilePath is called, which has to take the variable's value at that
    // moment; the former value is put back at the end for the tests that follow.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(settingsFilePath(),
              QFile::encodeName(home.path()).toStdString() + "/nebrik/nebrik.ini");
    qputenv("XDG_CONFIG_HOME", saved);
}

TEST(ProfileFileTest, ValuesAreTrimmedUnquotedAndCut) {
    // Covers one rule per key: blanks around a value, both kinds of quotes, a quote without its
    // partner, a value of 3000 characters, a commented line and a line without a key name.
    const ProfileFile file("[S]\nA=  x y  \nB=\"q\"\nC='r'\nD=\"s\nE=" + std::string(3000, 'v') +
                           "\n;F=1\n=G\n");
    EXPECT_EQ(file.readString("s", "a"), "x y");
    EXPECT_EQ(file.readString("S", "B"), "q");
    EXPECT_EQ(file.readString("S", "C"), "r");
    // Quotes are removed only as a pair, so a single one belongs to the value.
    EXPECT_EQ(file.readString("S", "D"), "\"s");
    EXPECT_EQ(file.readString("S", "E")->size(), ProfileFile::kMaxValueChars);
    // A line starting with a semicolon is a comment, even when the semicolon is asked for as part
    // of the key.
    EXPECT_EQ(file.readString("S", ";F"), std::nullopt);
    EXPECT_EQ(file.readString("S", "Z"), std::nullopt);
    EXPECT_EQ(file.readString("T", "A"), std::nullopt);
    // Trimming and cutting affect only what readString returns; the stored text keeps all 3000
    // characters, so a save does not shorten the user's line.
    EXPECT_EQ(file.bytes(), "[S]\nA=  x y  \nB=\"q\"\nC='r'\nD=\"s\nE=" + std::string(3000, 'v') +
                                "\n;F=1\n=G\n");
}

// Removing a key takes its line only; a section goes only when nothing but its header is left,
// so a write that added a section and its key is undone byte for byte.
TEST(ProfileFileTest, RemovingKeysAndBareSectionsTouchesNothingElse) {
    struct Case {
        const char* name;
        const char* before;
        // Works on a file object made afresh for each row, so the edits of one row cannot reach
        // the next.
        std::function<void(ProfileFile&)> edit;
        const char* after;
    };
    // Keys are looked up in the first section of a name only, so A in the second [S] is not found
    // and stays. In the undo row the write adds [T] with B=2, removing the key leaves the bare
    // header, and the last call takes that away too. Of S, T and U only U goes: a comment or a
    // blank line is enough to keep a section.
    const Case cases[] = {
        {"a key among others", "[S]\r\nA=1\r\nB=2\r\n",
         [](ProfileFile& f) { f.removeKey("s", "a"); }, "[S]\r\nB=2\r\n"},
        {"a missing key or section", "[S]\nA=1\n",
         [](ProfileFile& f) {
             f.removeKey("S", "B");
             f.removeKey("T", "A");
         },
         "[S]\nA=1\n"},
        {"a key of the second section of that name stays", "[S]\n[T]\n[S]\nA=1\n",
         [](ProfileFile& f) { f.removeKey("S", "A"); }, "[S]\n[T]\n[S]\nA=1\n"},
        {"an added section and key undone", "; top\n[S]\nA=1\n",
         [](ProfileFile& f) {
             f.writeString("T", "B", "2");
             f.removeKey("T", "B");
             f.removeSectionWhenBare("T");
         },
         "; top\n[S]\nA=1\n"},
        {"a section with a comment or a blank line stays", "[S]\n; note\n[T]\n\n[U]\n",
         [](ProfileFile& f) {
             f.removeSectionWhenBare("S");
             f.removeSectionWhenBare("T");
             f.removeSectionWhenBare("U");
         },
         "[S]\n; note\n[T]\n\n"},
        {"a section with keys stays", "[S]\nA=1\n",
         [](ProfileFile& f) { f.removeSectionWhenBare("S"); }, "[S]\nA=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileFile file(c.before);
        c.edit(file);
        // Compared as bytes, so a changed line end or a lost blank line counts as a failure too.
        EXPECT_EQ(file.bytes(), c.after);
    }
}

}  // namespace
}  // namespace nebrik
