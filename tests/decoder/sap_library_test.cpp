// SPDX-License-Identifier: GPL-3.0-or-later
// The decoder as the player uses it: loading fixture tunes and broken files, rendering, subsong
// changes and what is heard after a failure.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <random>

#include "decoder/DecoderEngine.h"
#include "decoder/DecoderTestSupport.h"
#include "decoder/SapLibrary.h"

namespace nebrik::test {
namespace {

class SapLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library.LoadSapLibrary()) << library.lastError(); }

    const TSapMusicInfo* load(const std::filesystem::path& path) {
        return library.sapLoadMusicFile(path.c_str());
    }
    const TSapMusicInfo* loadTune(const std::string& name) { return load(tunePath(name)); }
    void expectUnplayableFilesFail(std::string_view engine);

    SapLibrary library;
};

std::string headerText(const std::string& author, const std::string& name,
                       const std::string& date) {
    return "AUTHOR \"" + author + "\"\r\nNAME \"" + name + "\"\r\nDATE \"" + date + "\"";
}

TEST_F(SapLibraryTest, FixtureTunesLoadWithTheirHeaderFacts) {
    struct Case {
        std::string file;
        std::int32_t songs, defaultSong;
        std::uint32_t stereo;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"mono3.sap", 3, 1, 0, headerText("Nebrik team", "Three Tones", "2026")},
        {"stereo.sap", 1, 0, 1, headerText("Nebrik team", "Left and Right", "2026")},
        {"shortsilent.sap", 1, 0, 0, headerText("Nebrik team", "Two Seconds", "2026")},
        {"fastplay.sap", 1, 0, 0, headerText("Nebrik team", "Twice a Frame", "2026")},
        {"nodate.sap", 1, 0, 0, headerText("Nebrik team", "No Date", "")},
        {"lfonly.sap", 3, 0, 0, headerText("Nebrik team", "Unix Lines", "2026")},
        {"demo.sap", 1, 0, 0, headerText("Nebrik team", "Demo Loop", "2026")},
    };
    for (const Case& c : cases) {
        const TSapMusicInfo* info = loadTune(c.file);
        ASSERT_NE(info, nullptr) << c.file << ": " << library.lastError();
        EXPECT_EQ(info->SongCount, c.songs) << c.file;
        EXPECT_EQ(info->DefaultSong, c.defaultSong) << c.file;
        EXPECT_EQ(info->Stereo, c.stereo) << c.file;
        EXPECT_EQ(std::string(info->HeaderText), c.text) << c.file;
        EXPECT_EQ(library.lastError(), "") << c.file;
        EXPECT_EQ(library.lastWarning(), "") << c.file;
        EXPECT_GT(rms(channel(render(library, 0.5), Channel::kMix)), 500) << c.file;
    }
}

// How each engine words a 6502 that halts on an illegal opcode at `address` ($02 here).
std::string haltText(std::string_view engine, const char* address) {
    if (engine == "libgme") return "Emulation error (illegal instruction)";
    return std::string("The 6502 stopped at $") + address + " (illegal instruction $02)";
}

TEST_F(SapLibraryTest, UnplayableFilesFailWithAReasonAndSilence) {
    for (std::string_view engine : decoderEngineNames()) {
        SCOPED_TRACE(std::string(engine));
        ASSERT_TRUE(library.selectEngine(engine));
        expectUnplayableFilesFail(engine);
    }
}

void SapLibraryTest::expectUnplayableFilesFail(std::string_view engine) {
    TempDir dir;
    SapBytes illegal;  // PLAYER runs into an opcode that halts the 6502
    illegal.line("TYPE B").line("INIT 2000").line("PLAYER 2001").block(0x2000, {0x60, 0x02});
    const auto illegalFile = dir.write("illegal.sap", illegal.bytes());
    const auto textFile = dir.write("notes.sap", {'h', 'e', 'l', 'l', 'o', '\n'});

    struct Case {
        std::filesystem::path path;
        std::string error;
    };
    const std::string missing = (dir.path() / "missing.sap").string();
    const std::string fifo = (dir.path() / "pipe.sap").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open would never return
    const auto emptyFile = dir.write("empty.sap", {});
    const std::vector<Case> cases = {
        {fifo, "Cannot open file " + fifo + ": not a regular file"},
        {"/dev/zero", "Cannot open file /dev/zero: not a regular file"},
        {emptyFile, "Not a SAP file: " + emptyFile.string() + " is empty"},
        {tunePath("truncated.sap"), "Truncated SAP file"},
        {missing, "Cannot open file " + missing + ": No such file or directory"},
        {dir.path(), "Cannot open file " + dir.path().string() + ": Is a directory"},
        {textFile, "Not a SAP file"},
        {illegalFile, "This SAP file cannot be played: " + haltText(engine, "2001")},
        {tunePath("haltsatload.sap"),
         "This SAP file cannot be played: " + haltText(engine, "200C")},
    };
    for (const Case& c : cases) {
        ASSERT_NE(loadTune("mono3.sap"), nullptr);
        EXPECT_EQ(load(c.path), nullptr) << c.path;
        EXPECT_NE(library.lastError().find(c.error), std::string::npos)
            << c.path << ": got \"" << library.lastError() << "\"";
        // The previous song must not go on playing after a failed load.
        EXPECT_EQ(peakAbs(channel(render(library, 0.3), Channel::kMix)), 0) << c.path;
    }
}

// libgme plays types B and C only and refuses the others by their type; our engine plays them.
TEST_F(SapLibraryTest, OnlyLibgmeRefusesTypesBeyondBAndC) {
    ASSERT_EQ(decoderEngineNames().front(), "nebrik");
    const TSapMusicInfo* info = loadTune("typed.sap");
    ASSERT_NE(info, nullptr) << library.lastError();
    EXPECT_EQ(library.lastError(), "");
    EXPECT_GT(rms(channel(render(library, 0.5), Channel::kMix)), 500);

    ASSERT_TRUE(library.selectEngine("libgme"));
    ASSERT_NE(loadTune("mono3.sap"), nullptr);
    EXPECT_EQ(loadTune("typed.sap"), nullptr);
    EXPECT_EQ(library.lastError(), "Unsupported SAP type D (only types B and C can be played)");
    EXPECT_EQ(peakAbs(channel(render(library, 0.3), Channel::kMix)), 0);
}

TEST_F(SapLibraryTest, LoadWithoutTheDecoderFails) {
    library.UnloadSapLibrary();
    EXPECT_FALSE(library.isLoaded());
    EXPECT_EQ(loadTune("mono3.sap"), nullptr);
    EXPECT_EQ(library.lastError(), "The decoder is not loaded");
    library.sapPlaySong(1);
    EXPECT_EQ(peakAbs(channel(render(library, 0.1), Channel::kMix)), 0);
}

TEST_F(SapLibraryTest, UnloadSilencesAndReloadPlaysAgain) {
    ASSERT_NE(loadTune("mono3.sap"), nullptr);
    library.UnloadSapLibrary();
    library.UnloadSapLibrary();  // a second release does nothing
    EXPECT_EQ(peakAbs(channel(render(library, 0.2), Channel::kMix)), 0);
    ASSERT_TRUE(library.LoadSapLibrary());
    ASSERT_NE(loadTune("mono3.sap"), nullptr);
    EXPECT_GT(rms(channel(render(library, 0.2), Channel::kMix)), 500);
}

// Engines are chosen by name; an unknown name changes nothing, and a loaded library comes back
// loaded with the engine chosen.
TEST_F(SapLibraryTest, EnginesAreChosenByName) {
    const std::vector<std::string_view> names = decoderEngineNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(library.engineName(), names.front());
    EXPECT_FALSE(library.selectEngine("no-such-engine"));
    EXPECT_EQ(library.engineName(), names.front());
    EXPECT_TRUE(library.isLoaded());
    for (std::string_view name : names) {
        SCOPED_TRACE(std::string(name));
        ASSERT_TRUE(library.selectEngine(name));
        EXPECT_EQ(library.engineName(), name);
        EXPECT_TRUE(library.isLoaded());
        ASSERT_NE(loadTune("mono3.sap"), nullptr) << library.lastError();
        EXPECT_GT(rms(channel(render(library, 0.3), Channel::kMix)), 500);
    }
}

// A load and a subsong change each start one emulation; the trial play at load does not start
// another, and a failed load starts none after the header check.
TEST_F(SapLibraryTest, EachLoadAndSubsongChangeStartsOneEmulation) {
    ASSERT_EQ(library.emulationsStarted(), 0);
    ASSERT_NE(loadTune("mono3.sap"), nullptr);
    EXPECT_EQ(library.emulationsStarted(), 1);
    library.sapPlaySong(2);
    EXPECT_EQ(library.emulationsStarted(), 2);
    EXPECT_EQ(loadTune("no-such-file.sap"), nullptr);
    EXPECT_EQ(library.emulationsStarted(), 2);
}

// A seek forward or back is heard as exactly what an unbroken render gives at that place, on
// every engine; with nothing loaded there is nothing to seek.
TEST_F(SapLibraryTest, ASeekPlaysOnFromExactlyThatPlace) {
    EXPECT_FALSE(library.sapSeek(1000));
    for (std::string_view engine : decoderEngineNames()) {
        ASSERT_TRUE(library.selectEngine(engine));
        ASSERT_NE(loadTune("demo.sap"), nullptr) << library.lastError();
        const Pcm whole = render(library, 5.0);
        ASSERT_NE(loadTune("demo.sap"), nullptr);
        const auto stretch = [&whole](double fromS, double seconds) {
            const auto first = whole.begin() + static_cast<std::ptrdiff_t>(fromS * 44100) * 2;
            return Pcm(first, first + static_cast<std::ptrdiff_t>(seconds * 44100) * 2);
        };
        render(library, 0.5);
        ASSERT_TRUE(library.sapSeek(3000)) << library.lastWarning();
        EXPECT_EQ(render(library, 1.0), stretch(3.0, 1.0)) << engine << ": forward";
        ASSERT_TRUE(library.sapSeek(1000)) << library.lastWarning();
        EXPECT_EQ(render(library, 1.0), stretch(1.0, 1.0)) << engine << ": back";
    }
}

TEST_F(SapLibraryTest, NothingLoadedRendersSilenceAndSongSelectionIsHarmless) {
    library.sapPlaySong(0);
    library.sapPlaySong(-3);
    EXPECT_EQ(peakAbs(channel(render(library, 0.1), Channel::kMix)), 0);
}

TEST_F(SapLibraryTest, RenderingIsDeterministic) {
    SapLibrary other;
    ASSERT_TRUE(other.LoadSapLibrary());
    ASSERT_NE(loadTune("demo.sap"), nullptr);
    ASSERT_NE(other.sapLoadMusicFile(tunePath("demo.sap").c_str()), nullptr);
    const Pcm first = render(library, 3.0, 1024);
    const Pcm second = render(other, 3.0, 441);  // other buffer sizes, same sound
    EXPECT_GT(rms(channel(first, Channel::kMix)), 500);
    EXPECT_EQ(first, second);
}

TEST_F(SapLibraryTest, SubsongsPlayTheirOwnPitch) {
    ASSERT_NE(loadTune("mono3.sap"), nullptr);
    // Without a selection the default subsong (DEFSONG 1) plays.
    EXPECT_NEAR(dominantHz(channel(render(library, 0.5), Channel::kMix)), 660, 6);
    const double expectedHz[] = {440, 660, 880};
    for (int song : {0, 2, 1, 0}) {
        library.sapPlaySong(song);
        EXPECT_NEAR(dominantHz(channel(render(library, 0.5), Channel::kMix)), expectedHz[song], 6)
            << "song " << song;
    }
    // Out-of-range numbers are held to the songs there are.
    library.sapPlaySong(7);
    EXPECT_NEAR(dominantHz(channel(render(library, 0.5), Channel::kMix)), 880, 6);
    library.sapPlaySong(-1);
    EXPECT_NEAR(dominantHz(channel(render(library, 0.5), Channel::kMix)), 440, 6);
}

TEST_F(SapLibraryTest, PlaySongRestartsFromTheBeginning) {
    ASSERT_NE(loadTune("mono3.sap"), nullptr);
    library.sapPlaySong(2);
    const Pcm start = render(library, 1.3);
    const Pcm later = render(library, 1.3);
    library.sapPlaySong(2);
    const Pcm again = render(library, 1.3);
    EXPECT_NE(start, later);  // the tune moves on, so equality below means a real restart
    EXPECT_EQ(start, again);
}

TEST_F(SapLibraryTest, RenderFillsEveryFrameAndNoMore) {
    constexpr std::int16_t kPattern = 0x7A7A;
    for (const char* tune : {"", "shortsilent.sap", "mono3.sap"}) {
        if (*tune != '\0') {
            ASSERT_NE(loadTune(tune), nullptr);
        }
        for (std::int32_t frames : {1, 1023, 10000}) {
            Pcm buffer(static_cast<std::size_t>(frames + 8) * 2, kPattern);
            library.sapRenderBuffer(buffer.data(), frames);
            const auto written = buffer.begin() + frames * 2;
            EXPECT_EQ(std::count(buffer.begin(), written, kPattern), 0)
                << "'" << tune << "', " << frames << " frames";
            EXPECT_TRUE(std::all_of(written, buffer.end(), [](auto s) { return s == kPattern; }))
                << "'" << tune << "' wrote past " << frames << " frames";
        }
    }
    library.sapRenderBuffer(nullptr, 100);  // nothing to fill: nothing happens
}

TEST_F(SapLibraryTest, ShortTuneFallsSilentAfterTwoSeconds) {
    ASSERT_NE(loadTune("shortsilent.sap"), nullptr);
    const Pcm pcm = render(library, 8.0);
    EXPECT_GT(rms(channel(pcm, Channel::kMix, 0.1, 1.9)), 1000);
    EXPECT_LT(peakAbs(channel(pcm, Channel::kMix, 2.2, 8.0)), 64);
    // It keeps delivering (silent) frames: the end of a tune is the player's business.
    Pcm more(2048, 0x1234);
    library.sapRenderBuffer(more.data(), 1024);
    EXPECT_LT(peakAbs(channel(more, Channel::kMix)), 64);
    // Silence is not a stopped emulation.
    std::string why;
    EXPECT_FALSE(library.takeRenderFailure(why)) << why;
}

// libgme ends tracks on its own after silence or a fade; our player decides that itself.
TEST_F(SapLibraryTest, LongPlayDoesNotFadeOut) {
    ASSERT_NE(loadTune("stereo.sap"), nullptr);
    const Pcm pcm = render(library, 170.0, 4096);
    const double early = rms(channel(pcm, Channel::kMix, 1, 5));
    const double late = rms(channel(pcm, Channel::kMix, 165, 169));
    EXPECT_GT(early, 1000);
    EXPECT_NEAR(late, early, early * 0.05);
}

TEST_F(SapLibraryTest, StereoTuneHasDifferentSidesAndMonoTuneEqualSides) {
    ASSERT_NE(loadTune("stereo.sap"), nullptr);
    const Pcm stereo = render(library, 0.5);
    EXPECT_NEAR(dominantHz(channel(stereo, Channel::kLeft)), 440, 6);
    EXPECT_NEAR(dominantHz(channel(stereo, Channel::kRight)), 990, 6);

    ASSERT_NE(loadTune("mono3.sap"), nullptr);
    const Pcm mono = render(library, 0.5);
    EXPECT_EQ(channel(mono, Channel::kLeft), channel(mono, Channel::kRight));
}

// The fixture switches pitch every 25 player calls; FASTPLAY 156 makes that every 0.25 s.
TEST_F(SapLibraryTest, FastplayCallsThePlayerTwiceAFrame) {
    ASSERT_NE(loadTune("fastplay.sap"), nullptr);
    const Pcm pcm = render(library, 3.0);
    int changes = 0;
    double previous = 0;
    for (double t = 0; t + 0.0625 <= 3.0; t += 0.0625) {
        const double hz = dominantHz(channel(pcm, Channel::kMix, t, t + 0.0625), 300, 1000, 10);
        if (previous != 0 && std::abs(hz - previous) > 200) ++changes;
        previous = hz;
    }
    EXPECT_GE(changes, 10);
    EXPECT_LE(changes, 12);
}

TEST_F(SapLibraryTest, SubsongThatCrashesTheEmulatorIsReportedAndSilent) {
    TempDir dir;
    SapBytes sap;  // song 2 makes INIT run into an opcode that halts the 6502
    sap.line("SONGS 2").line("TYPE B").line("INIT 2000").line("PLAYER 2010");
    sap.block(0x2000, {0xC9, 0x01, 0xF0, 0x0B,              // cmp #1 / beq halt
                       0xA9, 0x47, 0x8D, 0x00, 0xD2,        // 440 Hz
                       0xA9, 0xAA, 0x8D, 0x01, 0xD2, 0x60,  // volume 10, rts
                       0x02,                                // halt:
                       0x60});                              // $2010: PLAYER
    const auto file = dir.write("two.sap", sap.bytes());
    for (std::string_view engine : decoderEngineNames()) {
        SCOPED_TRACE(std::string(engine));
        ASSERT_TRUE(library.selectEngine(engine));
        ASSERT_NE(load(file), nullptr) << library.lastError();
        EXPECT_NEAR(dominantHz(channel(render(library, 0.5), Channel::kMix)), 440, 6);

        library.sapPlaySong(1);
        EXPECT_EQ(library.lastWarning(),
                  "Song 2: This SAP file cannot be played: " + haltText(engine, "200F"));
        EXPECT_EQ(peakAbs(channel(render(library, 0.3), Channel::kMix)), 0);

        library.sapPlaySong(0);
        EXPECT_EQ(library.lastWarning(), "");
        EXPECT_NEAR(dominantHz(channel(render(library, 0.5), Channel::kMix)), 440, 6);
    }
}

TEST_F(SapLibraryTest, SubsongStateSaysWhetherItPlays) {
    TempDir dir;
    SapBytes sap;  // song 2 makes INIT run into an opcode that halts the 6502
    sap.line("SONGS 2").line("TYPE B").line("INIT 2000").line("PLAYER 2010");
    sap.block(0x2000, {0xC9, 0x01, 0xF0, 0x0B, 0xA9, 0x47, 0x8D, 0x00, 0xD2, 0xA9, 0xAA, 0x8D, 0x01,
                       0xD2, 0x60, 0x02, 0x60});
    ASSERT_NE(load(dir.write("two.sap", sap.bytes())), nullptr) << library.lastError();
    EXPECT_FALSE(library.songFailed());
    library.sapPlaySong(1);
    EXPECT_TRUE(library.songFailed());
    library.sapPlaySong(0);
    EXPECT_FALSE(library.songFailed());
    library.sapPlaySong(1);
    ASSERT_NE(loadTune("mono3.sap"), nullptr);
    EXPECT_FALSE(library.songFailed()) << "a new load starts afresh";
}

// A tune that passes the trial at load time and halts the 6502 later, while it plays: the render
// flags it and the control thread takes the flag once.
TEST_F(SapLibraryTest, TuneThatStopsWhilePlayingIsFlaggedOnce) {
    TempDir dir;
    SapBytes sap;  // PLAYER halts on its 256th call, about 5 s in (after the 2 s trial)
    sap.line("TYPE B").line("INIT 2000").line("PLAYER 2010");
    sap.block(0x2000, {0xA9, 0x47, 0x8D, 0x00, 0xD2, 0xA9, 0xAA, 0x8D,
                       0x01, 0xD2, 0x60, 0x60, 0x60, 0x60, 0x60, 0x60,  // INIT: 440 Hz at volume 10
                       0xE6, 0x80,                                      // $2010: inc $80
                       0xD0, 0x01,                                      //        bne done
                       0x02,                                            //        halt
                       0x60});                                          // done:  rts
    const auto file = dir.write("late.sap", sap.bytes());
    for (std::string_view engine : decoderEngineNames()) {
        SCOPED_TRACE(std::string(engine));
        ASSERT_TRUE(library.selectEngine(engine));
        ASSERT_NE(load(file), nullptr) << library.lastError();
        std::string why;
        EXPECT_NEAR(dominantHz(channel(render(library, 3.0), Channel::kMix)), 440, 6);
        EXPECT_FALSE(library.takeRenderFailure(why));
        EXPECT_TRUE(why.empty());

        (void)render(library, 3.0);
        ASSERT_TRUE(library.takeRenderFailure(why));
        EXPECT_EQ(why, "Song 1: This SAP file cannot be played: " + haltText(engine, "2014"));
        EXPECT_FALSE(library.takeRenderFailure(why)) << "taken once";
        EXPECT_EQ(peakAbs(channel(render(library, 0.3), Channel::kMix)), 0);

        library.sapPlaySong(0);
        EXPECT_NEAR(dominantHz(channel(render(library, 3.0), Channel::kMix)), 440, 6);
        EXPECT_FALSE(library.takeRenderFailure(why)) << "a restart clears the flag";
    }
}

TEST_F(SapLibraryTest, PartlyTruncatedFilePlaysWithAWarning) {
    TempDir dir;
    auto bytes = readFile(tunePath("mono3.sap"));
    const std::vector<std::uint8_t> cutBlock = {0x00, 0x40, 0xFF, 0x40, 0xEA, 0xEA};
    bytes.insert(bytes.end(), cutBlock.begin(), cutBlock.end());
    ASSERT_NE(load(dir.write("cut.sap", bytes)), nullptr) << library.lastError();
    EXPECT_NE(library.lastWarning().find("Truncated SAP file: the data block 4000-40FF"),
              std::string::npos)
        << library.lastWarning();
    EXPECT_NEAR(dominantHz(channel(render(library, 0.5), Channel::kMix)), 660, 6);

    ASSERT_NE(loadTune("mono3.sap"), nullptr);
    EXPECT_EQ(library.lastWarning(), "");  // a warning belongs to the file that caused it
}

// Refused by the engine: libgme by its type, every engine when the default subsong halts.
TEST_F(SapLibraryTest, FailedLoadLeavesNoTraceOfThePreviousSong) {
    const struct {
        std::string_view engine;
        const char* refused;
    } cases[] = {
        {"nebrik", "haltsatload.sap"}, {"libgme", "haltsatload.sap"}, {"libgme", "typed.sap"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.engine) + " " + c.refused);
        ASSERT_TRUE(library.selectEngine(c.engine));
        const TSapMusicInfo* info = loadTune("mono3.sap");
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(loadTune(c.refused), nullptr);
        EXPECT_FALSE(library.lastError().empty());
        EXPECT_EQ(library.lastWarning(), "");
        library.sapPlaySong(1);  // nothing to restart
        EXPECT_EQ(peakAbs(channel(render(library, 0.2), Channel::kMix)), 0);
        // A good file after the failure plays and clears the error.
        ASSERT_NE(loadTune("stereo.sap"), nullptr);
        EXPECT_EQ(library.lastError(), "");
        EXPECT_GT(rms(channel(render(library, 0.2), Channel::kMix)), 500);
    }
}

// Randomly damaged copies of the fixtures through the whole decoder: a clear error, or a tune
// that renders. An emulator assertion would abort the test program.
TEST_F(SapLibraryTest, DamagedFilesNeverCrashTheDecoder) {
    TempDir dir;
    std::mt19937 random(7);
    int played = 0, refused = 0;
    for (const char* tune : {"mono3.sap", "stereo.sap", "fastplay.sap", "demo.sap"}) {
        const auto original = readFile(tunePath(tune));
        for (int round = 0; round < 30; ++round) {
            auto bytes = original;
            for (int i = 0, hits = 1 + int(random() % 6); i < hits; ++i) {
                bytes[random() % bytes.size()] = static_cast<std::uint8_t>(random());
            }
            if (load(dir.write("damaged.sap", bytes)) == nullptr) {
                EXPECT_FALSE(library.lastError().empty());
                ++refused;
                continue;
            }
            ++played;
            Pcm pcm = render(library, 0.5, 2048);
            library.sapPlaySong(static_cast<std::int32_t>(random() % 4));
            pcm = render(library, 0.2, 2048);
        }
    }
    EXPECT_GT(played, 0);
    EXPECT_GT(refused, 0);
}

// The real tunes kept beside the project, when they are there.
TEST_F(SapLibraryTest, RealSampleTunes) {
    if (!haveSamples()) GTEST_SKIP() << "no sample tunes at " << samplesDir();
    struct Case {
        const char* file;
        std::int32_t songs;
        std::uint32_t stereo;
        const char* error;
        std::string_view engine = decoderEngineNames().front();
    };
    const std::vector<Case> cases = {
        {"Yoomp.sap", 6, 1, nullptr},
        {"Jam_Session.sap", 1, 1, nullptr},
        {"RMT_basix.sap", 9, 0, nullptr},
        {"Bells.sap", 1, 0, nullptr},
        {"VUPlayer_build_typeD.sap", 12, 1, nullptr},
        {"VUPlayer_build_typeD.sap", 0, 0, "Unsupported SAP type D", "libgme"},
    };
    for (const Case& c : cases) {
        const auto path = samplesDir() / c.file;
        if (!std::filesystem::exists(path)) continue;
        ASSERT_TRUE(library.selectEngine(c.engine));
        const TSapMusicInfo* info = load(path);
        if (c.error != nullptr) {
            EXPECT_EQ(info, nullptr) << c.file;
            EXPECT_NE(library.lastError().find(c.error), std::string::npos) << c.file;
            continue;
        }
        ASSERT_NE(info, nullptr) << c.file << ": " << library.lastError();
        EXPECT_EQ(info->SongCount, c.songs) << c.file;
        EXPECT_EQ(info->Stereo, c.stereo) << c.file;
        EXPECT_EQ(std::string(info->HeaderText).rfind("AUTHOR \"", 0), 0u) << c.file;
        EXPECT_GT(rms(channel(render(library, 2.0), Channel::kMix)), 100) << c.file;
    }
}

}  // namespace
}  // namespace nebrik::test

namespace nebrik::test {
namespace {

// The strongest note (C0 = 0) among `lowest`..`highest` in the samples. The power is averaged
// over five half-overlapping parts, so that a snare's noise on the same eighth, which differs
// from one pass to the next, cannot outweigh a held note.
int strongestNote(const std::vector<double>& samples, int lowest, int highest) {
    constexpr int kParts = 5;
    const std::size_t part = samples.size() * 2 / (kParts + 1);
    std::vector<std::vector<double>> windowed;
    for (int i = 0; i < kParts; ++i) {
        const auto first = samples.begin() + static_cast<std::ptrdiff_t>(i * part / 2);
        windowed.push_back(hannWindowed({first, first + static_cast<std::ptrdiff_t>(part)}));
    }
    int best = lowest;
    double bestLevel = -1;
    for (int note = lowest; note <= highest; ++note) {
        double level = 0;
        for (const std::vector<double>& w : windowed) {
            const double one = levelAt(w, 440.0 * std::pow(2.0, (note - 57) / 12.0));
            level += one * one;
        }
        if (level > bestLevel) {
            bestLevel = level;
            best = note;
        }
    }
    return best;
}

// The melody of bars `first`..`first + count - 1`, one note per eighth, heard in the mix.
std::vector<int> melodyEighths(const Pcm& pcm, int first, int count) {
    constexpr double kSixteenthS = 6 * 312 * 114 / 1773447.0;  // 6 PAL frames
    std::vector<int> notes;
    for (int eighth = (first - 1) * 8; eighth < (first - 1 + count) * 8; ++eighth) {
        const double start = eighth * 2 * kSixteenthS;
        notes.push_back(strongestNote(
            channel(pcm, Channel::kMix, start + 0.03, start + 2 * kSixteenthS - 0.01), 55, 81));
    }
    return notes;
}

TEST_F(SapLibraryTest, DemoTunePlaysItsTuneAndLoops) {
    ASSERT_NE(loadTune("demo.sap"), nullptr);
    const Pcm pcm = render(library, 72.0, 4096);
    // Bar 5, the first bar of the tune over A minor: E5 . D5 C5 D5 E5 A4 .
    const std::vector<int> bar5 = {64, 64, 62, 60, 62, 64, 57, 57};
    EXPECT_EQ(melodyEighths(pcm, 5, 1), bar5);
    // 28 bars later the same music comes round again; the next four bars are another phrase.
    const std::vector<int> phrase = melodyEighths(pcm, 5, 4);
    EXPECT_EQ(melodyEighths(pcm, 33, 4), phrase);
    EXPECT_NE(melodyEighths(pcm, 9, 4), phrase);
    // Loud enough everywhere, and never clipped.
    for (double t = 0; t + 2 < 72; t += 2) {
        EXPECT_GT(rms(channel(pcm, Channel::kMix, t, t + 2)), 1500) << "at " << t << " s";
    }
    EXPECT_LT(peakAbs(channel(pcm, Channel::kLeft)), 32000);
}

}  // namespace
}  // namespace nebrik::test
