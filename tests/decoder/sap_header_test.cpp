// SPDX-License-Identifier: GPL-3.0-or-later
// The header check that stands between a SAP file and the emulator: what it accepts, what it
// refuses and the clean copy it hands on.
#include <gme/gme.h>
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "decoder/DecoderTestSupport.h"
#include "decoder/SapHeader.h"

namespace nebrik::test {
namespace {

// Hand-built SAP files go through parseSap, and the tests compare the header it returns, or its
// error text and warnings, with what the lines and blocks should give. Some tests follow an
// accepted file further: sapHeaderText turns the header into display text, and sapDecoderImage
// turns header and file bytes into the copy that libgme has to open. Many inputs share the same 12
// bytes of code at 2000-200B, so plain arithmetic tells whether an address lies inside the data.
// The last test starts from a fixture tune instead and damages it at random.
SapParseResult parse(const SapBytes& sap) {
    // These bytes are gone when the caller reads the result, so the tests rely on a header that
    // keeps no view into the file.
    const auto bytes = sap.bytes();
    return parseSap(bytes);
}

// The lines go in as given, so the caller must supply TYPE and the addresses. The block covers
// 2000-200B: INIT 2000 is its first byte and PLAYER 200B its last.
SapBytes withLines(const std::vector<std::string>& lines) {
    SapBytes sap;
    sap.lines = lines;
    sap.block(0x2000, toneCode());
    return sap;
}

// Characters above 7F keep their bit pattern in the conversion, so "\xFF\xFF" in a literal arrives
// as the marker bytes FF FF.
std::vector<std::uint8_t> asBytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(SapHeader, ReadsEveryTagOfAWellFormedFile) {
    SapBytes sap;
    sap.line("AUTHOR \"Some One\"").line("NAME \"A Tune\"").line("DATE \"01/02/1990\"");
    sap.line("SONGS 4").line("DEFSONG 2").line("STEREO").line("FASTPLAY 156");
    sap.line("TYPE C").line("PLAYER 2000").line("MUSIC 3000").line("TIME 01:02.5");
    sap.line("TIME 00:03.250 LOOP").line("TIME bad").line("COVOX D600");
    sap.block(0x2000, toneCode()).block(0x3000, {1, 2, 3});

    const SapParseResult result = parse(sap);
    // An ASSERT, because the next line dereferences the header and a refused file has none.
    ASSERT_TRUE(result.header) << result.error;
    const SapHeader& h = *result.header;
    EXPECT_EQ(h.author, "Some One");
    EXPECT_EQ(h.name, "A Tune");
    EXPECT_EQ(h.date, "01/02/1990");
    EXPECT_EQ(h.songCount, 4);
    EXPECT_EQ(h.defaultSong, 2);
    EXPECT_TRUE(h.stereo);
    EXPECT_EQ(h.linesPerCall(), 156);
    EXPECT_EQ(h.type, 'C');
    EXPECT_EQ(h.playerAddress, 0x2000);
    EXPECT_EQ(h.musicAddress, 0x3000);
    EXPECT_FALSE(h.initAddress);
    // Minutes, seconds and fraction become milliseconds: 01:02.5 is 62 * 1000 + 500 = 62500. An
    // unreadable TIME is held as -1 instead of being dropped, so that the times after it would
    // still belong to the right song.
    EXPECT_EQ(h.songLengthsMs, (std::vector<int>{62500, 3250, -1}));
    ASSERT_EQ(h.blocks.size(), 2u);
    EXPECT_EQ(h.blocks[1].start, 0x3000);
    // The end address is inclusive: three bytes from 3000 end at 3002.
    EXPECT_EQ(h.blocks[1].end, 0x3002);
    // Neither the unreadable TIME nor having three times for four songs counts as worth a warning.
    EXPECT_TRUE(result.warnings.empty());
}

TEST(SapHeader, AbsentTagsTakeTheirDefaults) {
    const SapParseResult result = parse(withLines({"TYPE B", "INIT 2000", "PLAYER 200B"}));
    ASSERT_TRUE(result.header) << result.error;
    EXPECT_EQ(result.header->songCount, 1);
    EXPECT_EQ(result.header->defaultSong, 0);
    EXPECT_FALSE(result.header->stereo);
    EXPECT_EQ(result.header->linesPerCall(), 312);
    // Absent texts still give their three lines with empty quotes, and no line end follows the
    // last one.
    EXPECT_EQ(sapHeaderText(*result.header), "AUTHOR \"\"\r\nNAME \"\"\r\nDATE \"\"");
}

TEST(SapHeader, AcceptsEveryKindOfLineEnd) {
    for (const std::string eol : {"\r\n", "\n", "\r"}) {
        SapBytes sap = toneTune();
        sap.eol = eol;
        // The line lands in the header although toneTune has already added its block, because
        // SapBytes keeps lines and binary apart until bytes() joins them.
        sap.line("SONGS 3");
        const SapParseResult result = parse(sap);
        ASSERT_TRUE(result.header) << "line end " << int(eol.back()) << ": " << result.error;
        EXPECT_EQ(result.header->songCount, 3);
        EXPECT_EQ(result.header->name, "Tone");
    }
}

// The display cuts fixed widths off these lines, so their shape matters more than the file's.
TEST(SapHeader, HeaderTextHasAuthorNameDateInThatOrderAndShape) {
    struct Case {
        std::vector<std::string> lines;
        std::string text;
    };
    // The cases cover tags in another order, missing tags, spaces around the value, a lower case
    // keyword and missing quotes. Just the outer pair of quotes is taken off, so the inner ones in
    // Say "Hi" twice survive.
    const std::vector<Case> cases = {
        {{"DATE \"2001\"", "NAME \"N\"", "AUTHOR \"A\""},
         "AUTHOR \"A\"\r\nNAME \"N\"\r\nDATE \"2001\""},
        {{"NAME \"Only Name\""}, "AUTHOR \"\"\r\nNAME \"Only Name\"\r\nDATE \"\""},
        {{"AUTHOR    \"Spaced\"  ", "name \"lower case keyword\""},
         "AUTHOR \"Spaced\"\r\nNAME \"lower case keyword\"\r\nDATE \"\""},
        {{"AUTHOR Unquoted Person", "NAME \"Say \"Hi\" twice\""},
         "AUTHOR \"Unquoted Person\"\r\nNAME \"Say \"Hi\" twice\"\r\nDATE \"\""},
        {{"AUTHOR \"<?>\"", "NAME \"\"", "DATE \"\""}, "AUTHOR \"<?>\"\r\nNAME \"\"\r\nDATE \"\""},
    };
    for (const Case& c : cases) {
        auto lines = c.lines;
        // The tags that make the file playable come last, so the text lines under test stand first
        // in the header.
        lines.insert(lines.end(), {"TYPE B", "INIT 2000", "PLAYER 200B"});
        const SapParseResult result = parse(withLines(lines));
        ASSERT_TRUE(result.header) << result.error;
        EXPECT_EQ(sapHeaderText(*result.header), c.text);
    }
}

TEST(SapHeader, RefusesBrokenFilesWithAClearReason) {
    const std::vector<std::string> tune = {"TYPE B", "INIT 2000", "PLAYER 200B"};
    // The extra lines come before a complete set of valid tags, so the refusal can be put down to
    // them. It also means that a good TYPE B further down does not make up for an earlier TYPE Q.
    auto plus = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), tune.begin(), tune.end());
        return withLines(extra).bytes();
    };
    // Nothing is added here, which is what the cases with a missing tag or a misplaced address
    // need.
    auto header = [](std::vector<std::string> lines) { return withLines(lines).bytes(); };
    SapBytes noData = toneTune();
    // bytes() writes the FF FF marker itself, so clearing the blocks leaves a file that ends right
    // after it.
    noData.binary.clear();
    std::vector<std::uint8_t> garbage = asBytes("SAP\r\nAUTHOR \"x\"\r\n");
    for (int i = 0; i < 64; ++i) garbage.push_back(static_cast<std::uint8_t>(i * 37 + 1));

    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        std::string error;
    };
    // The addresses sit at the edges of the data. For TYPE C the entry is PLAYER+3, so PLAYER 2009
    // gives 200C, one past the last loaded byte 200B, although 2009 itself is loaded. The TYPE R
    // case has 8 bytes of music, one short of a 9-byte frame.
    const std::vector<Case> cases = {
        {"empty file", {}, "Not a SAP file"},
        {"other format", asBytes("RIFF\x24\0\0\0WAVEfmt "), "Not a SAP file"},
        {"signature without line end", asBytes("SAPPHIRE\r\n"), "Not a SAP file"},
        {"header only", asBytes("SAP\r\nTYPE B\r\nINIT 2000\r\n"), "Truncated SAP file"},
        {"marker without blocks", noData.bytes(), "Truncated SAP file"},
        {"binary garbage in the header", garbage, "Damaged SAP file: header line 3 is not text"},
        {"SONGS 0", plus({"SONGS 0"}), "SONGS \"0\" is not a number from 1 to 256"},
        {"SONGS huge", plus({"SONGS 99999999999"}), "SONGS \"99999999999\" is not a number"},
        {"SONGS 257", plus({"SONGS 257"}), "SONGS \"257\""},
        {"SONGS text", plus({"SONGS many"}), "SONGS \"many\""},
        {"DEFSONG negative", plus({"SONGS 3", "DEFSONG -1"}), "DEFSONG \"-1\""},
        {"DEFSONG text", plus({"DEFSONG one"}), "DEFSONG \"one\""},
        {"FASTPLAY 0", plus({"FASTPLAY 0"}), "FASTPLAY \"0\""},
        {"FASTPLAY beyond 65535", plus({"FASTPLAY 65536"}), "FASTPLAY \"65536\""},
        {"TYPE unknown", plus({"TYPE Q"}), "Unsupported SAP type Q"},
        {"TYPE two letters", plus({"TYPE BD"}), "Unsupported SAP type BD"},
        {"TYPE empty", plus({"TYPE"}), "Unsupported SAP type ?"},
        {"INIT not hex", plus({"INIT 2G00"}), "INIT \"2G00\" is not a hexadecimal address"},
        {"PLAYER too long", plus({"PLAYER 12000"}), "PLAYER \"12000\""},
        {"no PLAYER", header({"TYPE B", "INIT 2000"}), "the PLAYER address is missing"},
        {"no INIT", header({"TYPE B", "PLAYER 200B"}), "the INIT address is missing"},
        {"TYPE C without MUSIC", header({"TYPE C", "PLAYER 2000"}), "the MUSIC address is missing"},
        {"TYPE C entered outside the data", header({"TYPE C", "PLAYER 2009", "MUSIC 2000"}),
         "no code is loaded at the PLAYER+3 address 200C"},
        {"TYPE D without INIT", header({"TYPE D", "PLAYER 200B"}), "the INIT address is missing"},
        {"TYPE D with PLAYER outside the data", header({"TYPE D", "INIT 2000", "PLAYER 3000"}),
         "no code is loaded at the PLAYER address 3000"},
        {"TYPE S without INIT", header({"TYPE S"}), "the INIT address is missing"},
        {"TYPE R without a whole frame", asBytes("SAP\r\nTYPE R\r\n\r\n12345678"),
         "Truncated SAP file: the music data is missing"},
        {"INIT outside the data", header({"TYPE B", "INIT 5000", "PLAYER 200B"}),
         "no code is loaded at the INIT address 5000"},
    };
    for (const Case& c : cases) {
        const SapParseResult result = parseSap(c.file);
        EXPECT_FALSE(result.header) << c.what;
        // A part of the message is enough, so a case can name just the tag and value it is about.
        EXPECT_NE(result.error.find(c.error), std::string::npos)
            << c.what << ": got \"" << result.error << "\"";
    }
}

// Every type is read; what each needs besides the type, and where its code may start.
TEST(SapHeader, AcceptsEveryTypeWithWhatItNeeds) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        std::uint16_t blockStart;
        char type;
        int linesPerCall;
    };
    // PLAYER 1FFD lies below the block and is still accepted for TYPE C, since 1FFD + 3 = 2000 is
    // its first byte. Without FASTPLAY a call comes every 312 lines, or 262 with NTSC. A FASTPLAY
    // above 312 is valid too and means less than one call per PAL frame.
    const std::vector<Case> cases = {
        {"B", {"TYPE B", "INIT 2000", "PLAYER 200B"}, 0x2000, 'B', 312},
        {"C whose code starts at PLAYER+3",
         {"TYPE C", "PLAYER 1FFD", "MUSIC 2005"},
         0x2000,
         'C',
         312},
        {"D with INIT only", {"TYPE D", "INIT 2000"}, 0x2000, 'D', 312},
        {"D with INIT and PLAYER",
         {"TYPE D", "INIT 2000", "PLAYER 200B", "NTSC"},
         0x2000,
         'D',
         262},
        {"S with INIT", {"TYPE S", "INIT 2000", "FASTPLAY 78"}, 0x2000, 'S', 78},
        {"slow player, FASTPLAY 1686",
         {"TYPE B", "INIT 2000", "PLAYER 200B", "FASTPLAY 1686"},
         0x2000,
         'B',
         1686},
        {"slow player, FASTPLAY 3944",
         {"TYPE B", "INIT 2000", "PLAYER 200B", "FASTPLAY 3944"},
         0x2000,
         'B',
         3944},
    };
    for (const Case& c : cases) {
        SapBytes sap;
        sap.lines = c.lines;
        sap.block(c.blockStart, toneCode());
        const SapParseResult result = parse(sap);
        ASSERT_TRUE(result.header) << c.what << ": " << result.error;
        EXPECT_EQ(result.header->type, c.type) << c.what;
        EXPECT_EQ(result.header->linesPerCall(), c.linesPerCall) << c.what;
        EXPECT_EQ(result.header->blocks.size(), 1u) << c.what;
    }
}

// TYPE R carries POKEY frames instead of blocks, after a blank line or the usual FF FF marker;
// a cut-off last frame is dropped.
TEST(SapHeader, RegisterFramesOfTypeRFollowTheHeader) {
    struct Case {
        const char* what;
        std::string header;
        std::size_t frameBytes;
        std::size_t frames;
    };
    // At 9 bytes a frame, 27 bytes give 3 frames and 9 give 1, while 20 give 2 with 2 bytes left
    // over.
    const std::vector<Case> cases = {
        {"blank line", "SAP\r\nTYPE R\r\nNAME \"Regs\"\r\n\r\n", 27, 3},
        {"blank line, LF only", "SAP\nTYPE R\n\n", 9, 1},
        {"marker", "SAP\r\nTYPE R\r\n\xFF\xFF", 20, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> file = asBytes(c.header);
        // Taken before the frames are added, so it is the place just past the blank line or
        // marker. The first data byte is a CR, and a parser that went on skipping line ends would
        // report a later offset.
        const std::size_t offset = file.size();
        // Frames that look like header text and markers must still be taken as data.
        for (std::size_t i = 0; i < c.frameBytes; ++i) file.push_back(i % 2 ? 0xFF : '\r');
        const SapParseResult result = parseSap(file);
        ASSERT_TRUE(result.header) << c.what << ": " << result.error;
        EXPECT_EQ(result.header->type, 'R') << c.what;
        EXPECT_EQ(result.header->registerFramesOffset, offset) << c.what;
        EXPECT_EQ(result.header->registerFrameCount, c.frames) << c.what;
        EXPECT_TRUE(result.header->blocks.empty()) << c.what;
    }
}

TEST(SapHeader, CovoxAddressIsReadWhenItIsOne) {
    struct Case {
        const char* line;
        std::optional<std::uint16_t> address;
    };
    // Hexadecimal digits may be in either case. A missing or unreadable address leaves the field
    // empty and the file is still accepted, unlike a bad INIT or PLAYER.
    const std::vector<Case> cases = {{"COVOX D600", 0xD600},
                                     {"COVOX d700", 0xD700},
                                     {"COVOX", std::nullopt},
                                     {"COVOX here", std::nullopt}};
    for (const Case& c : cases) {
        const SapParseResult result =
            parse(withLines({c.line, "TYPE B", "INIT 2000", "PLAYER 200B"}));
        ASSERT_TRUE(result.header) << c.line << ": " << result.error;
        EXPECT_EQ(result.header->covoxAddress, c.address) << c.line;
    }
}

TEST(SapHeader, BlockEndingBeforeItStartsIsRefused) {
    SapBytes sap = toneTune();
    // Addresses are stored low byte first, so this block runs from 3000 to 2FFF. That is the
    // closest miss there is: end - start + 1 comes to 0.
    sap.binary.insert(sap.binary.end(), {0x00, 0x30, 0xFF, 0x2F, 0x00});
    const SapParseResult result = parse(sap);
    EXPECT_FALSE(result.header);
    EXPECT_NE(result.error.find("ends before it starts"), std::string::npos) << result.error;
}

TEST(SapHeader, TruncatedPlayerCodeIsAnError) {
    SapBytes sap;
    sap.line("TYPE B").line("INIT 2000").line("PLAYER 200B");
    // The block still announces 2000-200B, but its data stops at 2008, so INIT is there and the
    // PLAYER entry at 200B is not.
    sap.block(0x2000, toneCode(), 3);
    const SapParseResult result = parse(sap);
    EXPECT_FALSE(result.header);
    EXPECT_EQ(result.error,
              "Truncated SAP file: the file ends 3 bytes before the end of its "
              "player code");
}

// A cut-off block that holds no entry point still lets the tune start; the user is warned and
// the emulator never sees the partial block.
TEST(SapHeader, TruncatedDataBlockIsLeftOutWithAWarning) {
    SapBytes sap = toneTune();
    // The block announces 256 bytes and the file holds the first 56 of them.
    sap.block(0x3000, std::vector<std::uint8_t>(256, 0xEA), 200);
    const auto file = sap.bytes();
    const SapParseResult result = parseSap(file);
    ASSERT_TRUE(result.header) << result.error;
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].find("3000-30FF lacks its last 200 bytes"), std::string::npos)
        << result.warnings[0];
    EXPECT_EQ(result.header->blocks.size(), 1u);

    const auto image = sapDecoderImage(*result.header, file);
    // The same tune without the second block gives the image to compare with, so a single byte
    // left over from the cut block would show.
    const auto clean = sapDecoderImage(*parse(toneTune()).header, toneTune().bytes());
    EXPECT_EQ(image, clean);
}

TEST(SapHeader, DefaultSongBeyondTheSongsIsClampedWithAWarning) {
    const SapParseResult result =
        parse(withLines({"SONGS 3", "DEFSONG 5", "TYPE B", "INIT 2000", "PLAYER 200B"}));
    ASSERT_TRUE(result.header) << result.error;
    // Songs count from 0, so SONGS 3 allows 0 to 2 and DEFSONG 5 becomes 2. Too high a number is
    // put right, while a negative one or text is refused.
    EXPECT_EQ(result.header->defaultSong, 2);
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(result.warnings[0].find("DEFSONG 5"), std::string::npos);
}

TEST(SapHeader, RepeatedMarkersBetweenBlocksAreSkipped) {
    SapBytes sap = toneTune();
    // bytes() already writes one marker, so the file now has two in a row. Read as a block header,
    // the second would start at FFFF and end at 2000, the first block's own start address.
    sap.binary.insert(sap.binary.begin(), {0xFF, 0xFF});
    // This must come before the next block() call, which appends to the same bytes; in the other
    // order the marker would not stand between the blocks.
    sap.binary.insert(sap.binary.end(), {0xFF, 0xFF});
    sap.block(0x3000, {7, 8});
    sap.binary.push_back(0x42);  // a stray byte at the end is no block
    const SapParseResult result = parse(sap);
    ASSERT_TRUE(result.header) << result.error;
    ASSERT_EQ(result.header->blocks.size(), 2u);
    EXPECT_EQ(result.header->blocks[0].start, 0x2000);
    EXPECT_EQ(result.header->blocks[1].start, 0x3000);
}

// The emulator rejects LF-only headers and knows nothing of NTSC: the copy it gets must be
// CR LF throughout and carry the NTSC frame rate as FASTPLAY.
TEST(SapHeader, DecoderImageIsWhatTheEmulatorAccepts) {
    SapBytes sap = toneTune();
    sap.eol = "\n";
    // These lines follow PLAYER in the file, yet the image is expected in an order of its own,
    // with SONGS first and without the author, name and date.
    sap.line("SONGS 5").line("NTSC").line("STEREO");
    const auto file = sap.bytes();
    const SapParseResult result = parseSap(file);
    ASSERT_TRUE(result.header) << result.error;
    const auto image = sapDecoderImage(*result.header, file);

    const std::string text(image.begin(), image.end());
    // The header is plain text, so the first FF FF is the marker that ends it.
    const std::string headerPart = text.substr(0, text.find("\xFF\xFF"));
    EXPECT_EQ(headerPart,
              "SAP\r\nSONGS 5\r\nTYPE B\r\nINIT 2000\r\nPLAYER 200B\r\nFASTPLAY 262\r\n"
              "STEREO\r\n");

    Music_Emu* emu = nullptr;
    // libgme returns null for success and an error text otherwise. The emulator it hands out
    // belongs to the caller, who frees it with gme_delete.
    ASSERT_EQ(gme_open_data(image.data(), static_cast<long>(image.size()), &emu, kRateHz), nullptr);
    EXPECT_EQ(gme_track_count(emu), 5);
    gme_delete(emu);

    // Starts as null so that gme_delete does not get an uninitialised pointer when the open fails.
    Music_Emu* raw = nullptr;  // the file as it stood is refused by the emulator
    EXPECT_NE(gme_open_data(file.data(), static_cast<long>(file.size()), &raw, kRateHz), nullptr);
    gme_delete(raw);
}

// Damaged copies of a real tune: the check must never crash, and whatever it accepts the
// emulator must load (an emulator abort would end the test program).
TEST(SapHeader, RandomDamageIsRefusedOrLoadsCleanly) {
    const auto original = readFile(tunePath("mono3.sap"));
    // An empty file would make the random() % file.size() below a division by zero.
    ASSERT_FALSE(original.empty());
    // The fixed seed repeats the same damage on every run, so a failing round can be reproduced.
    std::mt19937 random(20260101);
    int accepted = 0;
    for (int round = 0; round < 400; ++round) {
        auto file = original;
        // One to four bytes are overwritten. Two hits may fall on the same place, or write the
        // value that was already there, so a round can leave the tune unchanged.
        const int hits = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < hits; ++i) {
            file[random() % file.size()] = static_cast<std::uint8_t>(random());
        }
        // Every fifth round also cuts the file, to anything from 0 bytes to one less than its full
        // length.
        if (round % 5 == 0) file.resize(random() % file.size());
        const SapParseResult result = parseSap(file);
        if (!result.header) {
            EXPECT_FALSE(result.error.empty());
            continue;
        }
        // Damage can turn the type into one that libgme does not play; it never gets those.
        if (result.header->type != 'B' && result.header->type != 'C') continue;
        // Counts the rounds that reach libgme, not each file that parseSap accepts.
        ++accepted;
        const auto image = sapDecoderImage(*result.header, file);
        Music_Emu* emu = nullptr;
        EXPECT_EQ(gme_open_data(image.data(), static_cast<long>(image.size()), &emu, kRateHz),
                  nullptr);
        gme_delete(emu);
    }
    // Without this the test would also pass if every copy were refused and libgme never tried.
    EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace nebrik::test
