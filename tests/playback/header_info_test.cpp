// Song information from the decoder's header text: two independent groups, fixed cut widths,
// and no field left over from the previous song.
#include <gtest/gtest.h>

#include "playback/HeaderInfo.h"

namespace nebrik {
namespace {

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
    TsongInfo info{QStringLiteral("old author"), QStringLiteral("old title"),
                   QStringLiteral("old date"), !c.isStereo};
    fillSongInfo(info, c.header, c.stereo);
    EXPECT_EQ(info.Author, QString::fromUtf8(c.author));
    EXPECT_EQ(info.Title, QString::fromUtf8(c.title));
    EXPECT_EQ(info.Date, QString::fromUtf8(c.date));
    EXPECT_EQ(info.Stereo, c.isStereo);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, HeaderInfoTest,
    ::testing::Values(HeaderCase{"full_crlf", "AUTHOR \"Ann\"\r\nNAME \"Tune\"\r\nDATE \"1990\"", 1,
                                 "\"Ann\"", "\"Tune\"", "1990", true},
                      HeaderCase{"lf_only", "AUTHOR \"Ann\"\nNAME \"Tune\"\nDATE \"1990\"\n", 0,
                                 "\"Ann\"", "\"Tune\"", "1990", false},
                      HeaderCase{"cr_only", "AUTHOR \"A\"\rNAME \"T\"\rDATE \"D\"", 0x100, "\"A\"",
                                 "\"T\"", "D", false},
                      HeaderCase{"empty_values", "AUTHOR \"\"\r\nNAME \"\"\r\nDATE \"\"", 0, "\"\"",
                                 "\"\"", "", false},
                      HeaderCase{"one_line_only", "AUTHOR \"Solo\"", 1, "\"Solo\"", "", "", false},
                      HeaderCase{"third_line_one_char", "AUTHOR \"A\"\r\nNAME \"T\"\r\nX", 0,
                                 "\"A\"", "\"T\"", "", false},
                      HeaderCase{"short_lines", "AUT\r\nNA\r\nDATE \"", 0, "", "", "", false},
                      HeaderCase{"utf8_text", "AUTHOR \"Łukasz\"\r\nNAME \"Żółw\"\r\nDATE \"2001\"",
                                 0, "\"Łukasz\"", "\"Żółw\"", "2001", false},
                      HeaderCase{"no_text", "", 1, "", "", "", false}),
    [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(HeaderInfo, NullTextClearsEverything) {
    TsongInfo info{QStringLiteral("a"), QStringLiteral("t"), QStringLiteral("d"), true};
    fillSongInfo(info, nullptr, 1);
    EXPECT_TRUE(info.Author.isEmpty() && info.Title.isEmpty() && info.Date.isEmpty());
    EXPECT_FALSE(info.Stereo);
}

}  // namespace
}  // namespace nebrik
