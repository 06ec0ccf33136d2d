// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TdmData: the data module with the display's six image lists (digits, marquee strip and font,
// indicators, the EF and PL keys) and the LCD background. The pictures are embedded resources;
// every image is opaque and addressed by its 0-based index.
//
// Threads: GUI thread (it hands out QPixmaps); the QImage accessors are safe from any thread
// once constructed, since nothing changes afterwards.
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <array>

#include "resources/pictures/PictureCatalogue.h"

namespace nebrik {

enum class ImageList { Numbers, DisplayL, MonoSterL, EffectsLImage, PlayLImage, Text };

class TdmData {
public:
    // Loads all pictures. isValid() is false (and error() says which picture) when the
    // resources are missing or have the wrong size; the image accessors then hand out black
    // cells of the right size, so drawing still works.
    TdmData();

    bool isValid() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

    // One cell of a list; a null image for an index outside the list.
    QImage image(ImageList list, int index) const;
    QPixmap pixmap(ImageList list, int index) const;
    int count(ImageList list) const;
    QSize cellSize(ImageList list) const;

    // The 96 x 45 LCD background of the analyser box (the resource "ATARI2").
    const QImage& lcdBackground() const { return lcdBackground_; }

    // The program-wide instance, created on first use (after the QGuiApplication).
    static const TdmData& shared();

private:
    struct List {
        QSize cell;
        int count = 0;
        std::array<QImage, pictures::largestCellCount()> cells;
    };
    void loadList(ImageList list, const pictures::PictureEntry& picture);
    const List& list(ImageList which) const { return lists_[static_cast<size_t>(which)]; }

    std::array<List, static_cast<size_t>(ImageList::Text) + 1> lists_;
    QImage lcdBackground_;
    QString error_;
};

}  // namespace nebrik
