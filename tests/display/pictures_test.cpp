// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded pictures and the files the build puts beside the executable.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>

#include "display/DataModule.h"
#include "resources/pictures/PictureResources.h"
#include "support/TestPaths.h"

namespace nebrik {
namespace {

// Checks the pictures built into the program through TdmData, then the skin and icon files laid
// beside the executable. The image lists are tested first for cell size, count and opacity, then
// for the colours and differences that let a user read them. The colour tests rest on this helper,
// which gathers the distinct pixel values of a picture, so a cell can be compared with an exact
// palette or searched for one colour. TdmData is a shared instance that the tests only read.
QSet<QRgb> coloursOf(const QImage& image) {
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    }
    return colours;
}

TEST(PicturesTest, ImageListsHaveTheirCellSizesAndCounts) {
    ASSERT_TRUE(pictures::picturesEmbedded());
    const TdmData& data = TdmData::shared();
    // The image checks mean nothing if loading failed, so the test stops here and prints the
    // loader's own error.
    ASSERT_TRUE(data.isValid()) << data.error().toStdString();
    struct Case {
        ImageList list;
        QSize cell;
        int count;
    };
    const Case cases[] = {
        {ImageList::Numbers, {9, 13}, 11},    {ImageList::DisplayL, {160, 15}, 1},
        {ImageList::MonoSterL, {29, 12}, 4},  {ImageList::EffectsLImage, {23, 12}, 4},
        {ImageList::PlayLImage, {23, 12}, 4}, {ImageList::Text, {5, 6}, 65},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(data.count(c.list), c.count);
        EXPECT_EQ(data.cellSize(c.list), c.cell);
        for (int i = 0; i < c.count; ++i) {
            const QImage cell = data.image(c.list, i);
            EXPECT_EQ(cell.size(), c.cell);
            EXPECT_FALSE(cell.hasAlphaChannel());  // every picture is opaque
        }
        // The count is itself the first index past the end. An index outside the range must give a
        // null picture, not the nearest cell.
        EXPECT_TRUE(data.image(c.list, c.count).isNull());
        EXPECT_TRUE(data.image(c.list, -1).isNull());
    }
}

TEST(PicturesTest, MarqueeFontIsGreenOnNearBlackAndEveryCellIsDistinct) {
    const TdmData& data = TdmData::shared();
    const QRgb ink = qRgb(4, 198, 4), paper = qRgb(4, 2, 4);
    QSet<QByteArray> seen;
    for (int i = 0; i < 65; ++i) {
        const QImage cell = data.image(ImageList::Text, i);
        const QSet<QRgb> colours = coloursOf(cell);
        // Cell 28 is the blank, so it holds the paper colour alone. The other cells must hold both
        // colours and no third one, which also rules out blended edge pixels.
        if (i == 28) {
            EXPECT_EQ(colours, QSet<QRgb>({paper})) << "the blank cell";
        } else {
            EXPECT_EQ(colours, QSet<QRgb>({ink, paper})) << "cell " << i;
        }
        const QByteArray bits(reinterpret_cast<const char*>(cell.constBits()), cell.sizeInBytes());
        EXPECT_FALSE(seen.contains(bits)) << "cell " << i << " repeats another glyph";
        seen.insert(bits);
    }
}

TEST(PicturesTest, DigitTenHasNoLitSegmentAndDigitsDiffer) {
    const TdmData& data = TdmData::shared();
    const QRgb lit = qRgb(0, 213, 0);
    // Cell 10 follows the digits 0 to 9 and serves as a dark digit place, so the lit green must be
    // absent from it.
    EXPECT_FALSE(coloursOf(data.image(ImageList::Numbers, 10)).contains(lit));
    for (int d = 0; d < 10; ++d) {
        EXPECT_TRUE(coloursOf(data.image(ImageList::Numbers, d)).contains(lit)) << d;
        // Starting at d + 1 compares each pair of digits once and never a digit with itself.
        for (int e = d + 1; e < 10; ++e) {
            EXPECT_NE(data.image(ImageList::Numbers, d), data.image(ImageList::Numbers, e));
        }
    }
}

TEST(PicturesTest, LitAndUnlitPicturesDiffer) {
    const TdmData& data = TdmData::shared();
    for (ImageList list : {ImageList::MonoSterL, ImageList::EffectsLImage, ImageList::PlayLImage}) {
        for (int i = 0; i < 4; ++i) {
            for (int j = i + 1; j < 4; ++j) EXPECT_NE(data.image(list, i), data.image(list, j));
        }
    }
    // The two key lists share the cell size 23 x 12, so a mix-up between them would pass the size
    // checks; comparing their first cells catches it.
    EXPECT_NE(data.image(ImageList::EffectsLImage, 0), data.image(ImageList::PlayLImage, 0));
}

TEST(PicturesTest, LcdBackgroundHasItsLandmarks) {
    const QImage& lcd = TdmData::shared().lcdBackground();
    ASSERT_EQ(lcd.size(), QSize(96, 45));
    const QRgb dot = qRgb(64, 64, 64), black = qRgb(0, 0, 0);
    // The dot grid, where the emblem and the frame lines leave it visible.
    for (QPoint p : {QPoint(0, 0), QPoint(60, 20), QPoint(90, 30), QPoint(70, 16)}) {
        // A dot stands alone: the pixels to its right and below it must be black.
        EXPECT_EQ(lcd.pixel(p), dot) << p.x() << "," << p.y();
        EXPECT_EQ(lcd.pixel(p + QPoint(1, 0)), black);
        EXPECT_EQ(lcd.pixel(p + QPoint(0, 1)), black);
    }
    EXPECT_EQ(lcd.pixel(95, 10), qRgb(192, 192, 192));
    EXPECT_EQ(lcd.pixel(40, 44), qRgb(192, 192, 192));
    EXPECT_EQ(qBlue(lcd.pixel(9, 30)), 255);
    EXPECT_EQ(qBlue(lcd.pixel(9, 42)), 255);
    EXPECT_NE(lcd.pixel(40, 42), lcd.pixel(41, 42));  // blue and cyan dots
    // An emblem in light grey in the left half, nothing of it in the digits' place.
    int emblemPixels = 0;
    // The last row and column are left out because they hold the frame lines of grey 192 checked
    // above, which would pass the grey test below and count as emblem.
    for (int y = 0; y < 44; ++y) {
        for (int x = 0; x < 95; ++x) {
            // Brightness above 128 leaves out the dots of grey 64, and equal blue and red leaves
            // out the coloured dots.
            if (qGray(lcd.pixel(x, y)) > 128 && qBlue(lcd.pixel(x, y)) == qRed(lcd.pixel(x, y))) {
                ++emblemPixels;
                EXPECT_LT(x, 54);
                // This box spans all four clock digits: the first starts at x 49 and the last at
                // 83 with a width of 9, so they cover x 49..91 and y 2..14.
                EXPECT_FALSE(QRect(49, 2, 43, 13).contains(x, y));
            }
        }
    }
    EXPECT_GT(emblemPixels, 200);
}

TEST(PicturesTest, IconsAreEmbeddedAtEverySize) {
    for (int size : {16, 32, 48, 64, 128}) {
        for (auto [kind, name] : {std::pair{"apps", "nebrik"},
                                  {"mimetypes", "nebrik-sap"},
                                  {"mimetypes", "nebrik-playlist"}}) {
            const QImage icon(pictures::iconPath(QLatin1String(kind), QLatin1String(name), size));
            EXPECT_EQ(icon.size(), QSize(size, size)) << name << " " << size;
        }
    }
}

TEST(PicturesTest, SkinAndIconsLieBesideTheExecutables) {
    const QString skin = QString::fromStdString(test::binPath("skin/default/buttons.bmp"));
    QImageReader reader(skin);
    EXPECT_EQ(reader.format(), QByteArray("bmp"));
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    // The least size that holds every button: the load cell starts at column 115 and uses 20
    // columns, which makes 135, and two transport rows of 18 make 36.
    EXPECT_GE(image.width(), 135);
    EXPECT_GE(image.height(), 36);
    QFile file(skin);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Thirty bytes reach just past the two-byte bit count at offset 28 of a BMP file. Its low byte
    // comes first, so one byte is enough to read 24.
    const QByteArray header = file.read(30);
    EXPECT_EQ(header.left(2), QByteArray("BM"));
    EXPECT_EQ(static_cast<unsigned char>(header[28]), 24u);  // bits per pixel

    for (const char* icon :
         {"icons/hicolor/48x48/apps/nebrik.png", "icons/hicolor/16x16/mimetypes/nebrik-sap.png",
          "icons/hicolor/128x128/mimetypes/nebrik-playlist.png",
          "icons/hicolor/scalable/apps/nebrik.svg"}) {
        EXPECT_TRUE(QFile::exists(QString::fromStdString(test::binPath(icon)))) << icon;
    }
}

}  // namespace
}  // namespace nebrik
