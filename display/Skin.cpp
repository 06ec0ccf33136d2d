// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/Skin.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include "core/DataPaths.h"
#include "resources/pictures/PictureResources.h"

namespace nebrik {

namespace {

using CellGeometry = pictures::SkinCell;

CellGeometry geometryOf(SkinCellShape shape) {
    return shape == SkinCellShape::Load ? pictures::kSkinLoadCell : pictures::kSkinTransportCell;
}

// Widens the source rectangle (left, top, sourceWidth x height) to 23 x height by nearest
// column; pixels outside the skin stay transparent.
QImage cutPicture(const QImage& skin, int left, int top, const CellGeometry& geometry) {
    QImage picture(kSkinCellPitch, geometry.height, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < geometry.height; ++y) {
        const int sy = top + y;
        // A row outside the skin is skipped and keeps the transparent fill. A null skin has height
        // 0, so it gives a wholly transparent picture instead of failing.
        if (sy < 0 || sy >= skin.height()) continue;
        for (int x = 0; x < kSkinCellPitch; ++x) {
            // Samples at the middle of each picture column in whole numbers. With 22 source
            // columns, x = 0 gives 0, x = 11 and x = 12 both give 11, and x = 22 gives 990 / 46 =
            // 21, so the last source column is reached but not passed.
            const int sx = left + (2 * x + 1) * geometry.sourceWidth / (2 * kSkinCellPitch);
            if (sx < 0 || sx >= skin.width()) continue;
            picture.setPixel(x, y, skin.pixel(sx, sy) | 0xff000000u);
        }
    }
    return picture;
}

// An empty result means the file could be opened. This handle closes on return, and LoadSkin then
// opens the file again through its image reader.
QString reasonFileUnreadable(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return QStringLiteral("the file does not exist");
    if (!info.isFile()) return QStringLiteral("it is not a file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return file.errorString();
    return {};
}

}  // namespace

QString SkinFilePath() { return FindDataFile(kSkinRelativePath); }

ButtonPictures CutSkinPictures(const QImage& skin, int cell, SkinCellShape shape) {
    const CellGeometry geometry = geometryOf(shape);
    const QImage source = skin.convertToFormat(QImage::Format_RGB32);
    // The load button, cell 5, starts at column 115 and ends after its 20 source columns at 135,
    // the minimum skin width.
    const int left = kSkinCellPitch * cell;
    ButtonPictures pictures;
    pictures.normal = cutPicture(source, left, 0, geometry);
    pictures.hot = pictures.normal;
    // The pressed row begins right below the normal one, so the shape's own height serves as its
    // offset.
    pictures.pressed = cutPicture(source, left, geometry.height, geometry);
    return pictures;
}

SkinPictures CutAllSkinPictures(const QImage& skin) {
    SkinPictures pictures;
    pictures.prev = CutSkinPictures(skin, 0, SkinCellShape::Transport);
    pictures.start = CutSkinPictures(skin, 1, SkinCellShape::Transport);
    pictures.stop = CutSkinPictures(skin, 3, SkinCellShape::Transport);
    pictures.next = CutSkinPictures(skin, 4, SkinCellShape::Transport);
    pictures.load = CutSkinPictures(skin, pictures::kSkinLoadCellIndex, SkinCellShape::Load);
    return pictures;
}

SkinPictures BuiltInSkinPictures() {
    return CutAllSkinPictures(QImage(pictures::picturePath(pictures::kButtonsPicture)));
}

SkinLoadResult LoadSkin() { return LoadSkin(SkinFilePath()); }

SkinLoadResult LoadSkin(const QString& path) {
    SkinLoadResult result;
    result.path = path;
    QString reason = reasonFileUnreadable(path);
    QImage skin;
    if (reason.isEmpty()) {
        QImageReader reader(path, "bmp");
        reader.setDecideFormatFromContent(false);
        skin = reader.read();
        if (skin.isNull()) {
            reason =
                QStringLiteral("it is not a readable BMP picture (%1)").arg(reader.errorString());
        }
    }
    // An unreadable file and an undecodable picture both end here. Either way the caller gets a
    // full set of pictures, and only a non-empty error shows that they are the built-in ones.
    if (!reason.isEmpty()) {
        result.error = QStringLiteral("Cannot load the skin file %1: %2").arg(path, reason);
        result.pictures = BuiltInSkinPictures();
        return result;
    }
    result.pictures = CutAllSkinPictures(skin);
    return result;
}

}  // namespace nebrik
