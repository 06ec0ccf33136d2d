// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting the skin into button pictures, and what happens when the skin cannot be read.
#include "display/Skin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "core/DataPaths.h"
#include "support/TestPaths.h"

namespace nebrik {
namespace {

// Every column of the skin has its own red/green value, every row its own blue value, so a
// picture pixel tells exactly which skin pixel it came from.
QImage columnCodedSkin(int width = 138, int height = 36) {
    QImage skin(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Red holds the low part of the column and green the high part: column 300 would give red
        // 44 and green 1. Blue holds the row, which therefore has to stay below 256.
        for (int x = 0; x < width; ++x) skin.setPixel(x, y, qRgb(x % 256, x / 256, y));
    }
    return skin;
}

// Undoes the coding of columnCodedSkin: 44 + 256 * 1 is column 300 again.
int sourceColumn(const QImage& picture, int x, int y) {
    const QRgb pixel = picture.pixel(x, y);
    return qRed(pixel) + 256 * qGreen(pixel);
}

// The source columns a picture row was taken from, in order.
std::vector<int> columnsOfRow(const QImage& picture, int y) {
    std::vector<int> columns;
    for (int x = 0; x < picture.width(); ++x) columns.push_back(sourceColumn(picture, x, y));
    return columns;
}

// Checks a button picture made by stretching sourceWidth columns to 23. Columns may be doubled,
// but none may be dropped, swapped or blended, and the rows must be copied one to one from
// firstRow.
void expectWidenedCell(const QImage& picture, int firstColumn, int sourceWidth, int firstRow,
                       int height) {
    // The loops below read pixels by these sizes, so a wrong size ends the helper here. ASSERT
    // leaves only this function; the calling test goes on.
    ASSERT_EQ(picture.size(), QSize(23, height));
    const std::vector<int> columns = columnsOfRow(picture, 0);
    // Every source column of the cell appears, in order, and nothing from outside it.
    EXPECT_EQ(columns.front(), firstColumn);
    EXPECT_EQ(columns.back(), firstColumn + sourceWidth - 1);
    for (size_t i = 1; i < columns.size(); ++i) {
        // A step of 0 is a doubled column and a step of 1 the next one. A larger step would mean a
        // lost column.
        EXPECT_GE(columns[i] - columns[i - 1], 0);
        EXPECT_LE(columns[i] - columns[i - 1], 1);
    }
    std::vector<int> distinct(columns);
    // unique() removes only equal neighbours, which is enough because the columns do not decrease.
    // For 22 source columns the 23 entries must shrink to 22.
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_EQ(static_cast<int>(distinct.size()), sourceWidth);
    for (int y = 0; y < height; ++y) {
        EXPECT_EQ(qBlue(picture.pixel(5, y)), firstRow + y);
        // Every row must be widened at the same columns, otherwise upright lines would look
        // ragged.
        EXPECT_EQ(columnsOfRow(picture, y), columns);
        EXPECT_EQ(qAlpha(picture.pixel(5, y)), 255);
    }
}

TEST(SkinTest, TransportCellsWidenTheirFirstTwentyTwoColumns) {
    const QImage skin = columnCodedSkin();
    // Cell 2 is left out because no button uses it.
    for (int cell : {0, 1, 3, 4}) {
        SCOPED_TRACE(cell);
        const ButtonPictures pictures = CutSkinPictures(skin, cell, SkinCellShape::Transport);
        // Cells lie 23 columns apart but only the first 22 are used, so cell 3 takes columns
        // 69..90. The normal picture fills rows 0..17 and the pressed one the 18 rows below.
        expectWidenedCell(pictures.normal, 23 * cell, 22, 0, 18);
        expectWidenedCell(pictures.pressed, 23 * cell, 22, 18, 18);
        EXPECT_EQ(pictures.hot, pictures.normal);
    }
    // The one doubled column is the middle one, so a symmetric symbol stays symmetric.
    const std::vector<int> columns =
        columnsOfRow(CutSkinPictures(skin, 1, SkinCellShape::Transport).normal, 0);
    // Cell 1 starts at column 23, so picture columns 11 and 12 both come from source column 34.
    EXPECT_EQ(columns[11], columns[12]);
}

TEST(SkinTest, LoadCellWidensItsFirstTwentyColumns) {
    const ButtonPictures pictures = CutSkinPictures(columnCodedSkin(), 5, SkinCellShape::Load);
    // The load cell starts at 5 * 23 = 115. Its 20 columns become 23, so three are doubled, and
    // its pressed half starts at row 15, not at 18.
    expectWidenedCell(pictures.normal, 115, 20, 0, 15);
    expectWidenedCell(pictures.pressed, 115, 20, 15, 15);
}

TEST(SkinTest, AllButtonsComeFromTheirCells) {
    const SkinPictures pictures = CutAllSkinPictures(columnCodedSkin());
    EXPECT_EQ(sourceColumn(pictures.prev.normal, 0, 0), 0);
    EXPECT_EQ(sourceColumn(pictures.start.normal, 0, 0), 23);
    EXPECT_EQ(sourceColumn(pictures.stop.normal, 0, 0), 69);  // cell 2 is skipped
    EXPECT_EQ(sourceColumn(pictures.next.normal, 0, 0), 92);
    EXPECT_EQ(sourceColumn(pictures.load.normal, 0, 0), 115);
}

TEST(SkinTest, SmallSkinLeavesTheMissingPartsEmpty) {
    const QImage small = columnCodedSkin(100, 20);
    // The skin is 100 x 20, so this cell has only columns 92..99, and of the pressed half only
    // rows 18 and 19. The pictures keep their full size, with transparent pixels where the skin
    // ends.
    const ButtonPictures next = CutSkinPictures(small, 4, SkinCellShape::Transport);
    EXPECT_EQ(qAlpha(next.normal.pixel(0, 0)), 255);   // column 92 exists
    EXPECT_EQ(qAlpha(next.normal.pixel(22, 0)), 0);    // column 113 does not
    EXPECT_EQ(qAlpha(next.pressed.pixel(0, 1)), 255);  // row 19 exists
    EXPECT_EQ(qAlpha(next.pressed.pixel(0, 2)), 0);    // row 20 does not
    // The load cell starts at column 115, beyond the right edge of this skin, so nothing in it can
    // be filled.
    const ButtonPictures load = CutSkinPictures(small, 5, SkinCellShape::Load);
    EXPECT_EQ(qAlpha(load.normal.pixel(10, 5)), 0);
}

TEST(SkinTest, SkinFileIsReadAndCut) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("buttons.bmp"));
    // The format has 24 bits per pixel and BMP stores them without loss, so the column codes
    // survive the way through the file.
    ASSERT_TRUE(columnCodedSkin().convertToFormat(QImage::Format_RGB888).save(path, "BMP"));
    const SkinLoadResult result = LoadSkin(path);
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.path, path);
    // The last picture column comes from the last of the 22 source columns, which is number 21
    // counted from the cell's start at 69.
    EXPECT_EQ(sourceColumn(result.pictures.stop.pressed, 22, 0), 69 + 21);
}

TEST(SkinTest, UnreadableSkinGivesAClearErrorAndTheBuiltInPictures) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("nowhere/buttons.bmp"));
    const QString notBmp = dir.filePath(QStringLiteral("buttons.bmp"));
    {
        // The inner scope closes the file, so its bytes are on disk before LoadSkin reads it.
        QFile file(notBmp);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no picture");
    }
    const QString truncated = dir.filePath(QStringLiteral("truncated.bmp"));
    {
        QFile whole(QString::fromStdString(test::binPath("skin/default/buttons.bmp")));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile file(truncated);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Forty bytes keep the BMP signature but end inside the headers, before any pixel data.
        // The file looks like a BMP at its start and fails only when it is decoded.
        file.write(whole.read(40));
    }
    const SkinPictures builtIn = BuiltInSkinPictures();
    // Without this check, two null pictures would count as equal below and the fallback would seem
    // to work.
    ASSERT_FALSE(builtIn.start.normal.isNull());
    struct Case {
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {missing, QStringLiteral("the file does not exist")},
        {dir.path(), QStringLiteral("it is not a file")},
        {notBmp, QStringLiteral("it is not a readable BMP picture")},
        {truncated, QStringLiteral("it is not a readable BMP picture")},
    };
    for (const Case& c : cases) {
        const SkinLoadResult result = LoadSkin(c.path);
        EXPECT_FALSE(result.ok());
        // Only the start of the message is fixed, so further detail may follow the reason.
        EXPECT_TRUE(result.error.startsWith(
            QStringLiteral("Cannot load the skin file %1: %2").arg(c.path, c.reason)))
            << result.error.toStdString();
        // A failed load must still return usable pictures. One from each cell shape, one normal
        // and one pressed, stands for the whole set.
        EXPECT_EQ(result.pictures.start.normal, builtIn.start.normal);
        EXPECT_EQ(result.pictures.load.pressed, builtIn.load.pressed);
    }
}

TEST(SkinTest, DefaultSkinIsFoundBesideTheExecutable) {
    const QString expected = QString::fromStdString(test::binPath("skin/default/buttons.bmp"));
    // Both paths are cleaned first, so a doubled slash or a dot segment does not make the same
    // file look different.
    EXPECT_EQ(QDir::cleanPath(SkinFilePath()), QDir::cleanPath(expected));
    const SkinLoadResult result = LoadSkin();
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    // The default skin and the built-in pictures are the same artwork.
    const SkinPictures builtIn = BuiltInSkinPictures();
    EXPECT_EQ(result.pictures.prev.normal, builtIn.prev.normal);
    EXPECT_EQ(result.pictures.load.pressed, builtIn.load.pressed);
}

TEST(DataPathsTest, BesideTheExecutableFirstThenTheInstalledDataFolder) {
    const QString bin = QString::fromStdString(test::binPath(""));
    const QStringList candidates = DataFileCandidates(QStringLiteral("skin/x.bmp"));
    ASSERT_EQ(candidates.size(), 2);
    // The order of the candidates is their priority: a file beside the executable wins over an
    // installed one.
    EXPECT_EQ(candidates[0], QDir::cleanPath(bin + QStringLiteral("/skin/x.bmp")));
    EXPECT_EQ(candidates[1], QDir::cleanPath(bin + QStringLiteral("/../share/nebrik/skin/x.bmp")));
    // When no candidate exists, the first one is returned instead of an empty path, so a caller
    // must not take the result as proof that the file is there.
    EXPECT_EQ(FindDataFile(QStringLiteral("skin/x.bmp")), candidates[0]);  // found nowhere

    // A file only in the installed layout is found there.
    const QString relative = QStringLiteral("data-paths-test/only-installed.txt");
    const QString installed = DataFileCandidates(relative)[1];
    // QFile does not create folders, so the path has to exist before the file is opened for
    // writing.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).absolutePath()));
    {
        QFile file(installed);
        // Opening for writing creates an empty file, which is enough because the search depends
        // only on its existence.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(FindDataFile(relative), installed);
    QFile::remove(installed);
    // rmdir removes just the innermost folder, and only when it is empty, so the file has to go
    // first. The folders above it remain.
    QDir().rmdir(QFileInfo(installed).absolutePath());
}

}  // namespace
}  // namespace nebrik
