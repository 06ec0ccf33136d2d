#include "display/DataModule.h"

#include <QImageReader>

#include "resources/pictures/PictureResources.h"

namespace nebrik {

namespace {

QImage blackImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    return image;
}

// Reads an embedded picture; on failure appends the reason to error and returns a null image.
QImage readPicture(const QString& name, QSize expected, QString& error) {
    QImageReader reader(pictures::picturePath(name));
    QImage image = reader.read();
    if (image.isNull()) {
        error += QStringLiteral("Cannot read the picture %1: %2. ")
                     .arg(reader.fileName(), reader.errorString());
        return {};
    }
    if (image.size() != expected) {
        error += QStringLiteral("The picture %1 is %2 x %3 pixels instead of %4 x %5. ")
                     .arg(name)
                     .arg(image.width())
                     .arg(image.height())
                     .arg(expected.width())
                     .arg(expected.height());
        return {};
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

TdmData::TdmData() {
    loadList(ImageList::Numbers, QStringLiteral("numbers"), {9, 13}, 11);
    loadList(ImageList::DisplayL, QStringLiteral("display_l"), {160, 15}, 1);
    loadList(ImageList::MonoSterL, QStringLiteral("mono_ster_l"), {29, 12}, 4);
    loadList(ImageList::EffectsLImage, QStringLiteral("effects_l"), {23, 12}, 4);
    loadList(ImageList::PlayLImage, QStringLiteral("play_l"), {23, 12}, 4);
    loadList(ImageList::Text, QStringLiteral("text"), {5, 6}, 65);
    lcdBackground_ = readPicture(QStringLiteral("atari2"), {96, 45}, error_);
    if (lcdBackground_.isNull()) lcdBackground_ = blackImage({96, 45});
    error_ = error_.trimmed();
}

void TdmData::loadList(ImageList which, const QString& resource, QSize cell, int count) {
    List& target = lists_[static_cast<size_t>(which)];
    target.cell = cell;
    target.count = count;
    const QImage strip = readPicture(resource, {cell.width() * count, cell.height()}, error_);
    for (int i = 0; i < count; ++i) {
        target.cells[i] = strip.isNull()
                              ? blackImage(cell)
                              : strip.copy(i * cell.width(), 0, cell.width(), cell.height());
    }
}

QImage TdmData::image(ImageList which, int index) const {
    const List& source = list(which);
    if (index < 0 || index >= source.count) return {};
    return source.cells[index];
}

QPixmap TdmData::pixmap(ImageList which, int index) const {
    return QPixmap::fromImage(image(which, index));
}

int TdmData::count(ImageList which) const { return list(which).count; }

QSize TdmData::cellSize(ImageList which) const { return list(which).cell; }

const TdmData& TdmData::shared() {
    static const TdmData instance;
    return instance;
}

}  // namespace nebrik
