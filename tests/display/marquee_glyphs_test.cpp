// SPDX-License-Identifier: GPL-3.0-or-later
// The marquee font read from the embedded pictures as the player draws them: every glyph can be
// told from every other at the screen's own size.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "display/DataModule.h"
#include "display/PlayerDisplay.h"

namespace nebrik {
namespace {

constexpr int kGlyphCells = 65;

int differingPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    return count;
}

// Two cells may look alike only when characters share a cell; since every cell is its own
// picture, any two different cells must differ in at least two pixels.
TEST(MarqueeGlyphsTest, NoTwoGlyphsAreEqualOrOnePixelApart) {
    const TdmData& data = TdmData::shared();
    ASSERT_TRUE(data.isValid()) << data.error().toStdString();
    for (int i = 0; i < kGlyphCells; ++i) {
        const QImage a = data.image(ImageList::Text, i);
        for (int j = i + 1; j < kGlyphCells; ++j) {
            const QImage b = data.image(ImageList::Text, j);
            EXPECT_GE(differingPixels(a, b), 2) << "cells " << i << " and " << j;
        }
    }
}

// The pairs a reader confused on the screen, through the characters' own mapping: letters
// that differ in a single bar or stroke are at least four pixels apart.
TEST(MarqueeGlyphsTest, LettersOftenConfusedAreClearlyApart) {
    const TdmData& data = TdmData::shared();
    const char* pairs[][2] = {{"M", "H"}, {"M", "W"}, {"W", "H"}, {"M", "N"}, {"*", "X"}};
    for (const auto& pair : pairs) {
        const QImage a =
            data.image(ImageList::Text, GlyphIndex(QString::fromLatin1(pair[0]).at(0)));
        const QImage b =
            data.image(ImageList::Text, GlyphIndex(QString::fromLatin1(pair[1]).at(0)));
        EXPECT_GE(differingPixels(a, b), 4) << pair[0] << " and " << pair[1];
    }
}

}  // namespace
}  // namespace nebrik
