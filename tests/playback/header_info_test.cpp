// SPDX-License-Identifier: GPL-3.0-or-later
// Song information from the decoder's header text: two independent groups, fixed cut widths,
// and no field left over from the previous song.
#include <gtest/gtest.h>

#include "playback/HeaderInfo.h"
#include "playback/HeaderText.h"

namespace nebrik {
namespace {

// Runs raw header texts through fillSongInfo and compares the four fields of TsongInfo with the
// values expected in each row. The expected strings are UTF-8, while the headers hold UTF-8 or
// Windows-1250 bytes in escapes. The later tests cover a null header and call decodeHeaderText
// directly, so a wrong letter can be told apart from a wrong cut.
struct HeaderCase {
    const char* name;
    const char* header;
    std::uint32_t stereo;
    const char* author;
    const char* title;
    const char* date;
    bool isStereo;
};

class HeaderInfoTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderInfoTest, FillsBothGroupsAndClearsTheRest) {
    const HeaderCase& c = GetParam();
    // Every field starts with a stale value, and Stereo with the opposite of the expected one, so
    // a field that fillSongInfo leaves alone fails the row.
    TsongInfo info{QStringLiteral("old author"), QStringLiteral("old title"),
                   QStringLiteral("old date"), !c.isStereo};
    fillSongInfo(info, c.header, c.stereo);
    EXPECT_EQ(info.Author, QString::fromUtf8(c.author));
    EXPECT_EQ(info.Title, QString::fromUtf8(c.title));
    EXPECT_EQ(info.Date, QString::fromUtf8(c.date));
    EXPECT_EQ(info.Stereo, c.isStereo);
}

// The first line loses 7 characters and the second 5, so AUTHOR "Ann" leaves "Ann" with its
// quotes; the third loses 6 and its last one, so DATE "1990" leaves 1990 without them. Lines
// shorter than the cut give empty text. With one line only, a stereo value of 1 still gives false,
// and 0x100 gives false although it is not zero.
INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderInfoTest,
    ::testing::Values(
        HeaderCase{"full_crlf", "AUTHOR \"Ann\"\r\nNAME \"Tune\"\r\nDATE \"1990\"", 1, "\"Ann\"",
                   "\"Tune\"", "1990", true},
        HeaderCase{"lf_only", "AUTHOR \"Ann\"\nNAME \"Tune\"\nDATE \"1990\"\n", 0, "\"Ann\"",
                   "\"Tune\"", "1990", false},
        HeaderCase{"cr_only", "AUTHOR \"A\"\rNAME \"T\"\rDATE \"D\"", 0x100, "\"A\"", "\"T\"", "D",
                   false},
        HeaderCase{"empty_values", "AUTHOR \"\"\r\nNAME \"\"\r\nDATE \"\"", 0, "\"\"", "\"\"", "",
                   false},
        HeaderCase{"one_line_only", "AUTHOR \"Solo\"", 1, "\"Solo\"", "", "", false},
        HeaderCase{"third_line_one_char", "AUTHOR \"A\"\r\nNAME \"T\"\r\nX", 0, "\"A\"", "\"T\"",
                   "", false},
        HeaderCase{"short_lines", "AUT\r\nNA\r\nDATE \"", 0, "", "", "", false},
        HeaderCase{"utf8_text", "AUTHOR \"Łukasz\"\r\nNAME \"Żółw\"\r\nDATE \"2001\"", 0,
                   "\"Łukasz\"", "\"Żółw\"", "2001", false},
        HeaderCase{"windows1250_text",
                   "AUTHOR \"\xa3ukasz\"\r\nNAME \"\xaf\xf3\xb3w \x9c\xe6\"\r\nDATE \"2001\"", 0,
                   "\"Łukasz\"", "\"Żółw ść\"", "2001", false},
        HeaderCase{"one_bad_byte_makes_all_windows1250",
                   "AUTHOR \"\xc5\x82\"\r\nNAME \"\xb9\"\r\nDATE \"\"", 0, "\"Ĺ‚\"", "\"ą\"", "",
                   false},
        HeaderCase{"no_text", "", 1, "", "", "", false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A stereo value of 1 does not count without text: the flag is cleared with the three strings.
TEST(HeaderInfo, NullTextClearsEverything) {
    TsongInfo info{QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("d"), true};
    fillSongInfo(info, nullptr, 1);
    EXPECT_TRUE(info.Author.isEmpty() && info.Title.isEmpty() && info.Date.isEmpty());
    EXPECT_FALSE(info.Stereo);
}

// The choice of encoding falls on the whole text. C5 82 is a valid UTF-8 pair and gives ł, while
// B3 alone cannot start a UTF-8 character, so it is read as Windows-1250, which has ł there too.
TEST(HeaderText, Utf8WhenValidAndWindows1250Otherwise) {
    const struct {
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain", QStringLiteral("plain")},
        {"Pawe\xc5\x82", QStringLiteral("Paweł")},          // UTF-8
        {"Pawe\xb3", QStringLiteral("Paweł")},              // Windows-1250
        {"\x8a\x8c\x8d\x8e\x8f", QStringLiteral("ŠŚŤŽŹ")},  // the 0x80 row
        {"\xa5\xca\xd1\xd3\xea\xf1", QStringLiteral("ĄĘŃÓęń")},
        {"\x80\x81\xff", QStringLiteral("€\uFFFD˙")},  // 0x81 is unassigned
        {"\xc5", QStringLiteral("Ĺ")},                 // UTF-8 cut short
        {"\xc0\xaf", QStringLiteral("ŔŻ")},            // an overlong '/'
        {"\xed\xa0\x80", QStringLiteral("í\u00A0€")},  // a surrogate in UTF-8
    };
    for (const auto& c : cases) {
        // The bytes are reported in hex because some rows are not valid text in a terminal.
        EXPECT_EQ(decodeHeaderText(c.bytes), c.text) << c.bytes.toHex().constData();
    }
}

}  // namespace
}  // namespace nebrik
