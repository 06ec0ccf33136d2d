// SPDX-License-Identifier: GPL-3.0-or-later
// The part of a picture that differs from the one shown before: what a repaint is limited to.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "display/ChangedArea.h"

namespace nebrik {
namespace {

// Checks that ChangedArea gives the smallest rectangle around the pixels that differ between two
// pictures, and the whole of the new picture when size or format rules out a comparison. Both
// tests start from one uniform picture, so a difference comes only from what a case sets or
// converts.
QImage picture(QSize size = QSize(96, 45)) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(10, 20, 30));
    return image;
}

TEST(ChangedAreaTest, BoundsEveryDifferingPixel) {
    struct Case {
        const char* what;
        std::vector<QPoint> changedPixels;
        QRect expected;
    };
    // The far-apart case takes its left and top edges from different pixels: (12, 40) and (70, 5)
    // span x 12..70 and y 5..40, both ends included.
    const Case cases[] = {
        {"nothing", {}, QRect()},
        {"top-left corner", {{0, 0}}, QRect(0, 0, 1, 1)},
        {"bottom-right corner", {{95, 44}}, QRect(95, 44, 1, 1)},
        {"one bar column", {{40, 30}, {40, 31}, {40, 32}}, QRect(40, 30, 1, 3)},
        {"two far apart", {{12, 40}, {70, 5}}, QRect(QPoint(12, 5), QPoint(70, 40))},
        {"a row", {{3, 20}, {80, 20}}, QRect(3, 20, 78, 1)},
    };
    for (const Case& c : cases) {
        const QImage shown = picture();
        QImage next = shown.copy();
        for (const QPoint& p : c.changedPixels) next.setPixel(p, qRgb(250, 200, 0));
        EXPECT_EQ(ChangedArea(shown, next), c.expected) << c.what;
    }
}

TEST(ChangedAreaTest, APictureOfAnotherSizeOrFormatDiffersEverywhere) {
    const QImage next = picture();
    EXPECT_EQ(ChangedArea(picture(QSize(95, 45)), next), next.rect());
    EXPECT_EQ(ChangedArea(QImage(), next), next.rect());
    EXPECT_EQ(ChangedArea(picture().convertToFormat(QImage::Format_ARGB32), next), next.rect());
}

}  // namespace
}  // namespace nebrik
