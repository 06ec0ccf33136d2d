// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/DataModule.h"

#include <QImageReader>

#include "resources/pictures/PictureResources.h"

namespace nebrik {

namespace {

// Loads embedded picture strips, cuts them into cells of equal size and hands these out by list
// and index. All loading happens in the constructor; afterwards the methods here only read. A
// picture that cannot be used is replaced by black of the expected size, so the cells keep their
// dimensions, and the reason is added to error_.
QImage blackImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Reads an embedded picture; on failure appends the reason to error and returns a null image.
QImage readPicture(const pictures::PictureEntry& picture, QString& error) {
    const QSize expected(picture.width(), picture.height());
    const QString name = QString::fromLatin1(picture.name.data(), qsizetype(picture.name.size()));
    QImageReader reader(pictures::picturePath(name));
    QImage image = reader.read();
    if (image.isNull()) {
        error += QStringLiteral("Cannot read the picture %1: %2. ")
                     .arg(reader.fileName(), reader.errorString());
        return {};
    }
    // Cells are cut at fixed offsets, so a strip of another size would give shifted or partly
    // empty cells.
    if (image.size() != expected) {
        error += QStringLiteral("The picture %1 is %2 x %3 pixels instead of %4 x %5. ")
                     .arg(name)
                     .arg(image.width())
                     .arg(image.height())
                     .arg(expected.width())
                     .arg(expected.height());
        return {};
    }
    // The same format as blackImage(), so callers get one format whether or not the picture
    // loaded.
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TdmData::TdmData() {
    loadList(ImageList::Numbers, pictures::kNumbersPicture);
    loadList(ImageList::DisplayL, pictures::kDisplayLPicture);
    loadList(ImageList::MonoSterL, pictures::kMonoSterLPicture);
    loadList(ImageList::EffectsLImage, pictures::kEffectsLPicture);
    loadList(ImageList::PlayLImage, pictures::kPlayLPicture);
    loadList(ImageList::Text, pictures::kTextPicture);
    lcdBackground_ = readPicture(pictures::kAtari2Picture, error_);
    if (lcdBackground_.isNull())
        lcdBackground_ =
            blackImage({pictures::kAtari2Picture.width(), pictures::kAtari2Picture.height()});
    // Each message ends with a blank to separate it from the next; this removes the last one.
    error_ = error_.trimmed();
}

void TdmData::loadList(ImageList which, const pictures::PictureEntry& picture) {
    List& target = lists_[static_cast<size_t>(which)];
    const QSize cell(picture.cellWidth, picture.cellHeight);
    const int count = picture.count;
    target.cell = cell;
    target.count = count;
    const QImage strip = readPicture(picture, error_);
    for (int i = 0; i < count; ++i) {
        // Cells lie side by side in one row: with cells 9 wide, cell 3 takes columns 27 to 35.
        target.cells[i] = strip.isNull()
                              ? blackImage(cell)
                              : strip.copy(i * cell.width(), 0, cell.width(), cell.height());
    }
}

QImage TdmData::image(ImageList which, int index) const {
    const List& source = list(which);
    // An index out of range gives a null image, and through it a null pixmap from pixmap().
    if (index < 0 || index >= source.count) return {};
    return source.cells[index];
}

QPixmap TdmData::pixmap(ImageList which, int index) const {
    return QPixmap::fromImage(image(which, index));
}

int TdmData::count(ImageList which) const { return list(which).count; }

QSize TdmData::cellSize(ImageList which) const { return list(which).cell; }

const TdmData& TdmData::shared() {
    // Built at the first call, so the pictures are read once; C++ makes this initialisation
    // thread-safe.
    static const TdmData instance;
    return instance;
}

}  // namespace nebrik
