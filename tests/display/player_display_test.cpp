// SPDX-License-Identifier: GPL-3.0-or-later
// The drawn parts of the display: time digits, marquee glyphs and scrolling.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "display/DataModule.h"
#include "display/PlayerDisplay.h"

namespace nebrik {
namespace {

// Checks the time digits, the mapping of characters to glyph cells and the scrolling title by
// comparing drawn areas with the embedded cells they should show. A clock call redraws
// DisplayBackground and hands it to SpectrumView as backdrop, while DrawMarquee turns MarqueeText
// into cells on MarqueeBitmap and StepMarquee moves the text on first. PaintFace then puts the
// indicators and the strip on the window. This helper cuts out the area and converts it to RGB32,
// because QImage treats pictures of different formats as unequal even when their colours agree.
QImage region(const QImage& image, int x, int y, QSize size) {
    return image.copy(QRect(QPoint(x, y), size)).convertToFormat(QImage::Format_RGB32);
}

class PlayerDisplayTest : public ::testing::Test {
protected:
    // Must stay above display, which is built from it: members are initialised in the order of
    // their declaration.
    const TdmData& data = TdmData::shared();
    PlayerDisplay display{data};

    QImage digit(int value) const { return data.image(ImageList::Numbers, value); }
    QImage glyph(int index) const { return data.image(ImageList::Text, index); }
    QImage digitPlace(int x) const { return region(display.DisplayBackground, x, 2, {9, 13}); }
    QImage lcdPlace(int x) const { return region(data.lcdBackground(), x, 2, {9, 13}); }
    // Cells are 5 wide and start at x 4, so cell 29 covers x 149..153. The glyph row takes y
    // 5..10.
    QImage marqueeCell(int i) const { return region(display.MarqueeBitmap, 4 + 5 * i, 5, {5, 6}); }
};

TEST_F(PlayerDisplayTest, ClockDigitsStandAtTheirPlaces) {
    struct Case {
        int seconds;
        int minuteTens;  // -1: the place shows the LCD background
        int minuteOnes, secondTens, secondOnes;
    };
    // In the last case 25 hours drop out and 42:07 remains, giving 4, 2, 0, 7.
    const Case cases[] = {
        {0, -1, 0, 0, 0},           {9 * 60 + 5, -1, 9, 0, 5},
        {10 * 60, 1, 0, 0, 0},      {61 * 60 + 2, -1, 1, 0, 2},  // whole hours are dropped
        {59 * 60 + 59, 5, 9, 5, 9}, {25 * 3600 + 42 * 60 + 7, 4, 2, 0, 7},
    };
    // One display runs through all cases in order, so 1:02 coming after 10:00 also proves that the
    // old ten-minutes digit is wiped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        display.DrawSongClock(c.seconds);
        EXPECT_EQ(digitPlace(49), c.minuteTens < 0 ? lcdPlace(49) : digit(c.minuteTens));
        EXPECT_EQ(digitPlace(59), digit(c.minuteOnes));
        EXPECT_EQ(digitPlace(73), digit(c.secondTens));
        EXPECT_EQ(digitPlace(83), digit(c.secondOnes));
        // The colon is two lit squares of 2 x 2 pixels in the gap between the minute digits and
        // the second digits.
        for (int y : {5, 6, 11, 12}) {
            for (int x : {70, 71}) {
                EXPECT_EQ(display.DisplayBackground.pixel(x, y), qRgb(0, 213, 0)) << x << "," << y;
            }
        }
        // Row 8 lies between the two squares, so the background must show through there.
        EXPECT_EQ(display.DisplayBackground.pixel(70, 8), data.lcdBackground().pixel(70, 8));
        // Outside the digits the picture is the untouched LCD background.
        EXPECT_EQ(region(display.DisplayBackground, 0, 15, {96, 30}),
                  region(data.lcdBackground(), 0, 15, {96, 30}));
        // The renderer got the new picture as its backdrop.
        EXPECT_TRUE(display.SpectrumView.UseBackdrop);
        EXPECT_EQ(display.SpectrumView.BackdropBitmap, display.DisplayBackground);
    }
}

TEST_F(PlayerDisplayTest, ClockFromDaysMatchesClockFromSeconds) {
    for (int seconds : {0, 9 * 60 + 5, 10 * 60, 61 * 60 + 2, 3599}) {
        display.DrawSongClock(seconds);
        // Held by value, so this picture stays as it is while the next call redraws the member.
        const QImage fromSeconds = display.DisplayBackground;
        // The time is a fraction of a day of 86400 seconds. Such fractions are seldom exact in
        // binary, so a conversion that merely cut off the remainder could show one second too few.
        display.DrawSongClockDays(seconds / 86400.0);
        EXPECT_EQ(display.DisplayBackground, fromSeconds) << seconds;
    }
    display.DrawSongClockDays(-1.0);  // nonsense reads as 0:00
    const QImage zero = display.DisplayBackground;
    display.DrawSongClock(0);
    EXPECT_EQ(display.DisplayBackground, zero);
}

TEST_F(PlayerDisplayTest, ClearedFrameShowsTheDigits) {
    display.DrawSongClock(10 * 60 + 23);
    // Both data pointers are null here, so the call must manage without input and still bring the
    // backdrop with the digits into its output. At 10:23 the place at x 73 shows the 2.
    display.SpectrumView.RenderFrame(nullptr, nullptr, 10, true);
    EXPECT_EQ(region(display.SpectrumView.OutputBitmap, 73, 2, {9, 13}), digit(2));
}

TEST(GlyphIndexTest, CharactersMapToTheirCells) {
    struct Case {
        char32_t character;
        int index;
    };
    // Letters count from 0 and digits from 29, so '5' gives 29 + 5 = 34. A character without a
    // glyph gives the blank cell 28, and so does a small letter, because GlyphIndex does not
    // change case.
    const Case cases[] = {
        {U'A', 0},       {U'N', 13},          {U'Z', 25},      {U'"', 26},      {U'@', 27},
        {U' ', 28},      {U'0', 29},          {U'5', 34},      {U'9', 38},      {U'_', 39},
        {U':', 41},      {U'(', 42},          {U')', 43},      {U'-', 44},      {U'\'', 45},
        {U'!', 46},      {U'+', 48},          {U'\\', 49},     {U'/', 50},      {U'%', 55},
        {U'.', 56},      {U'*', 64},          {U',', 28},      {U'?', 28},      {U'a', 28},
        {U'#', 28},      {U'\t', 28},         {U'\u00e9', 28}, {U'\u00c4', 28}, {U'\u0160', 28},
        {U'\u20ac', 28}, {U'\U0001F600', 28}, {0x7f, 28},
    };
    for (const Case& c : cases) {
        // The cast makes the stream print the code point as a hexadecimal number.
        EXPECT_EQ(GlyphIndex(c.character), c.index) << "U+" << std::hex << unsigned(c.character);
    }
}

TEST(GlyphIndexTest, QCharsMapLikeTheirCodePoints) {
    EXPECT_EQ(GlyphIndex(QChar(u'(')), 42);
    EXPECT_EQ(GlyphIndex(QChar(u'\u00e9')), 28);
    EXPECT_EQ(GlyphIndex(QChar(0xd83c)), 28);  // half of a surrogate pair
}

TEST(GlyphIndexTest, OnlyLatinSmallLettersAreUpperCased) {
    EXPECT_EQ(MarqueeCase(U'a'), U'A');
    EXPECT_EQ(MarqueeCase(U'z'), U'Z');
    EXPECT_EQ(MarqueeCase(U'A'), U'A');
    // An accented letter is left as it is and so still ends on the blank cell, not on a plain E.
    EXPECT_EQ(MarqueeCase(U'\u00e9'), U'\u00e9');
    EXPECT_EQ(MarqueeCase(U'\u00df'), U'\u00df');
    EXPECT_EQ(MarqueeCase(U'1'), U'1');
}

TEST_F(PlayerDisplayTest, MarqueeDrawsThirtyGlyphCellsOnTheStrip) {
    display.MarqueeText = QStringLiteral("Ab,(\u00e9)?9\"") + QString(40, QLatin1Char('X'));
    display.DrawMarquee();
    // The small b lands on cell 1, although GlyphIndex alone would give 28 for it, so the case is
    // changed before the lookup. The comma, the accented letter and the question mark become
    // blanks but keep their places.
    const int expected[] = {0, 1, 28, 42, 28, 43, 28, 38, 26};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(marqueeCell(i), glyph(expected[i])) << "cell " << i;
    // The text has 9 + 40 = 49 characters, and the 21 cells that are left all show X. The rest of
    // the text must not be drawn.
    for (int i = 9; i < 30; ++i) EXPECT_EQ(marqueeCell(i), glyph(23)) << "cell " << i;
    // Around the glyph row the strip shows its own picture; nothing past the 30th cell.
    const QImage strip = data.image(ImageList::DisplayL, 0);
    EXPECT_EQ(region(display.MarqueeBitmap, 0, 0, {160, 5}), region(strip, 0, 0, {160, 5}));
    // The thirty cells end at 4 + 30 * 5 = 154, so the last six columns belong to the strip.
    EXPECT_EQ(region(display.MarqueeBitmap, 154, 0, {6, 15}), region(strip, 154, 0, {6, 15}));
    EXPECT_EQ(region(display.MarqueeBitmap, 0, 11, {160, 4}), region(strip, 0, 11, {160, 4}));
}

TEST_F(PlayerDisplayTest, ShortOrEmptyTitleLeavesBlankCells) {
    display.MarqueeText = QStringLiteral("OK");
    display.DrawMarquee();
    EXPECT_EQ(marqueeCell(1), glyph(10));
    for (int i = 2; i < 30; ++i) EXPECT_EQ(marqueeCell(i), glyph(28)) << i;

    display.MarqueeText.clear();
    // An empty text must survive a step: there is no first character to move, yet the strip is
    // redrawn and loses the old letters.
    display.StepMarquee();
    EXPECT_TRUE(display.MarqueeText.isEmpty());
    for (int i = 0; i < 30; ++i) EXPECT_EQ(marqueeCell(i), glyph(28)) << i;
}

TEST_F(PlayerDisplayTest, FirstLetterOfTheInitialTitleEntersAtTheRightEndAfterTwoSteps) {
    // The step counts below depend on this exact text. N stands at index 31 behind 31 spaces, so
    // after k steps it is in cell 31 - k: cell 29 after 2 steps and cell 0 after 31.
    ASSERT_EQ(display.MarqueeText,
              QString(30, QLatin1Char(' ')) + QStringLiteral(" Nebrik v 1.73 by Dovan"));
    display.DrawMarquee();
    for (int i = 0; i < 30; ++i) EXPECT_EQ(marqueeCell(i), glyph(28)) << i;
    display.StepMarquee();
    EXPECT_EQ(marqueeCell(29), glyph(28));
    display.StepMarquee();
    EXPECT_EQ(marqueeCell(29), glyph(13));  // N
    for (int i = 0; i < 29; ++i) EXPECT_EQ(marqueeCell(i), glyph(28)) << i;
    // Two steps are already done, so the loop adds the 29 that bring the total to 31.
    for (int step = 2; step < 31; ++step) display.StepMarquee();
    EXPECT_EQ(marqueeCell(0), glyph(13));  // at the left end after 31 steps
    EXPECT_EQ(marqueeCell(1), glyph(4));   // E
}

TEST(MarqueeRotationTest, FirstCharacterMovesToTheEnd) {
    QString text = QStringLiteral("abc");
    RotateMarquee(text);
    EXPECT_EQ(text, QStringLiteral("bca"));

    QString empty;
    RotateMarquee(empty);
    EXPECT_TRUE(empty.isEmpty());

    // A character outside the basic plane moves as one.
    QString emoji = QString::fromUcs4(U"\U0001F3B5xy");
    // The note takes two UTF-16 units in a QString. Moving a single unit would split the pair and
    // leave two broken halves.
    RotateMarquee(emoji);
    EXPECT_EQ(emoji, QString::fromUcs4(U"xy\U0001F3B5"));

    // One full cycle of n steps brings the text back.
    const QString title = InitialMarqueeText();
    QString turning = title;
    // size() counts UTF-16 units, which equals the number of steps only because the initial title
    // has no surrogate pairs.
    for (qsizetype i = 0; i < title.size(); ++i) {
        RotateMarquee(turning);
        // Before the last step the text must differ from the start, which proves that each step
        // moved something and that the cycle is no shorter.
        if (i + 1 < title.size()) {
            EXPECT_NE(turning, title) << i;
        }
    }
    EXPECT_EQ(turning, title);
}

TEST_F(PlayerDisplayTest, FaceShowsFrameIndicatorsAndStrip) {
    QImage face(278, 114, QImage::Format_RGB32);
    face.fill(qRgb(57, 57, 82));
    display.MonoImageIndex = 2;
    display.StereoImageIndex = 1;
    {
        // The inner scope ends the painter before the pixels of the picture are read.
        QPainter painter(&face);
        display.PaintFace(painter, face.size());
    }
    for (QPoint p : {QPoint(0, 0), QPoint(1, 1), QPoint(277, 60), QPoint(276, 60), QPoint(140, 113),
                     QPoint(140, 112), QPoint(0, 113), QPoint(1, 50)}) {
        EXPECT_EQ(face.pixel(p), qRgb(192, 192, 192)) << p.x() << "," << p.y();
    }
    // The frame is two pixels thick, so columns 2 and 275 are the first inside it. They keep the
    // colour filled in above, which shows that PaintFace leaves the ground to its caller.
    EXPECT_EQ(face.pixel(2, 60), qRgb(57, 57, 82));
    EXPECT_EQ(face.pixel(275, 60), qRgb(57, 57, 82));
    EXPECT_EQ(region(face, 210, 40, {29, 12}), data.image(ImageList::MonoSterL, 2));
    // Both indicators come from the same list and stand side by side: 210 + 29 = 239.
    EXPECT_EQ(region(face, 239, 40, {29, 12}), data.image(ImageList::MonoSterL, 1));
    EXPECT_EQ(region(face, 112, 20, {160, 15}), display.MarqueeBitmap);
}

}  // namespace
}  // namespace nebrik
