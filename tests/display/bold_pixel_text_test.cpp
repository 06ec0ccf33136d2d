// SPDX-License-Identifier: GPL-3.0-or-later
// Bold pixel text: drawn from the player's own glyph table, the same whatever font the system
// resolves, with a background column between every two letters; cut captions end in three
// separate dots; wrapped lines fit their box.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "display/BoldPixelText.h"
#include "display/PixelFont.h"

namespace nebrik {
namespace {

const QColor kInk(255, 255, 255);

// Renders the text centred on black, so each pixel that isn't black is ink. The canvas must be
// wider than the text, since clipped letters would change the runs that inkedRuns counts; longer
// captions therefore pass their own size.
QImage drawn(const QString& text, const QFont& font = PixelFont(), QSize size = {120, 21}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(kInk);
    DrawPixelText(painter, image.rect(), Qt::AlignCenter, text);
    return image;
}

bool columnHasInk(const QImage& image, int x) {
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) != QColor(Qt::black).rgb()) return true;
    return false;
}

// Runs of inked columns, each [first, last].
std::vector<std::pair<int, int>> inkedRuns(const QImage& image) {
    // Scans left to right and joins neighbouring inked columns into one run. Ink in columns 3, 4
    // and 6 gives {3, 4} and {6, 6}; an image without ink gives an empty list.
    std::vector<std::pair<int, int>> runs;
    bool inRun = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool ink = columnHasInk(image, x);
        // A new run must be pushed before its end is updated, because back() needs an element to
        // refer to.
        if (ink && !inRun) runs.push_back({x, x});
        if (ink) runs.back().second = x;
        inRun = ink;
    }
    return runs;
}

TEST(BoldPixelText, AdjacentLettersOfREMAreSeparatedByABackgroundColumn) {
    const auto runs = inkedRuns(drawn(QStringLiteral("REM")));
    ASSERT_EQ(runs.size(), 3u) << "R, E and M must not touch";
    // Both ends are inclusive: a run ending in column 5 and the next starting in column 7 differ
    // by 2, which leaves column 6 blank.
    for (std::size_t i = 1; i < runs.size(); ++i)
        EXPECT_GE(runs[i].first - runs[i - 1].second, 2)
            << "between letters " << i - 1 << ", " << i;
    for (const auto& [first, last] : runs) EXPECT_EQ(last - first + 1, 6) << "a bold letter";
}

TEST(BoldPixelText, EveryLetterOfTheKeysAndTheTitleStandsApart) {
    // The run count equals the letter count only while no glyph has an empty column inside it and
    // no two glyphs touch. The dot in "1.73" counts as a letter.
    const struct {
        const char* text;
        std::size_t letters;
    } cases[] = {{"ADD", 3}, {"SAV", 3}, {"Nebrik", 6}, {"Dovan", 5}, {"MWmw", 4}, {"1.73", 4}};
    for (const auto& c : cases)
        EXPECT_EQ(inkedRuns(drawn(QString::fromLatin1(c.text))).size(), c.letters) << c.text;
}

TEST(BoldPixelText, LooksTheSameWhateverFaceTheSystemResolves) {
    QFont other(QStringLiteral("DejaVu Sans"));
    other.setPixelSize(11);
    other.setBold(true);
    const QString text = QStringLiteral(" Nebrik v 1.73 by Dovan");
    // QImage equality compares size and pixels, so a single differing pixel fails.
    EXPECT_EQ(drawn(text, other, {200, 18}), drawn(text, PixelFont(), {200, 18}));
}

TEST(BoldPixelText, ACutCaptionEndsInThreeSeparateDotsAndFits) {
    const QFont font = PixelFont();
    const QString caption = QStringLiteral(" Nebrik - \"A very long title that cannot fit\"");
    const int width = 120;
    const QString cut = ElidedPixelText(font, caption, width);
    EXPECT_TRUE(cut.endsWith(QLatin1String("..."))) << cut.toStdString();
    EXPECT_LE(PixelTextSize(font, cut).width(), width);
    // The lower bound catches a cut that drops more than needed: the result must come within two
    // advances of the full width.
    EXPECT_GT(PixelTextSize(font, cut).width(), width - BoldPixelText::kAdvance * 2);
    EXPECT_EQ(inkedRuns(drawn(QStringLiteral("..."))).size(), 3u);
    EXPECT_EQ(ElidedPixelText(font, QStringLiteral("REM"), width), QStringLiteral("REM"));
}

TEST(BoldPixelText, WrappedLinesFitTheirBoxAndKeepEveryCharacter) {
    const BoldPixelText face(PixelFont());
    const QString text = QStringLiteral("File name: a_rather_long_file_name_without_blanks.sap");
    const int width = 100;
    const QStringList lines = face.wrapped(text, width);
    EXPECT_GT(lines.size(), 1);
    for (const QString& line : lines) EXPECT_LE(face.width(line), width) << line.toStdString();
    // Blanks are removed on both sides, so a line break may swallow one, but losing, repeating or
    // reordering any other character fails.
    EXPECT_EQ(lines.join(QString()).remove(QLatin1Char(' ')),
              QString(text).remove(QLatin1Char(' ')));
}

TEST(BoldPixelText, CharactersOutsideTheTableStillShow) {
    // Confirms first that the table lacks this character, so the checks below exercise the path
    // for uncovered ones, in both drawing and measuring.
    EXPECT_FALSE(BoldPixelText::covers(QChar(0xe9)));
    const QImage image = drawn(QStringLiteral("\u00e9"));
    EXPECT_EQ(inkedRuns(image).size(), 1u);
    EXPECT_GT(PixelTextSize(PixelFont(), QStringLiteral("\u00e9")).width(), 0);
}

}  // namespace
}  // namespace nebrik
