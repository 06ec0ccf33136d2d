// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/TrayEmblem.h"

#include <QPixmap>

namespace nebrik {
namespace {

// A tiny LCD player: navy caption stripe, green screen with a white note, silver frame.
constexpr const char* kRows[16] = {
    "SSSSSSSSSSSSSSSS",  //
    "SNNNNNNNNNNNNNWS",  //
    "SNGNGNGNGNGNGNWS",  //
    "SSSSSSSSSSSSSSSS",  //
    "SKKKKKKKKKKKKKKS",  //
    "SKLLLLLLLLLLLLKS",  //
    "SKLLLLLLWWLLLLKS",  //
    "SKLLLLLLWLWLLLKS",  //
    "SKLLLLLLWLLWLLKS",  //
    "SKLLLLLLWLLLLLKS",  //
    "SKLLLWWWWLLLLLKS",  //
    "SKLLWWWWWLLLLLKS",  //
    "SKLLLWWWLLLLLLKS",  //
    "SKLLLLLLLLLLLLKS",  //
    "SKKKKKKKKKKKKKKS",  //
    "SSSSSSSSSSSSSSSS",  //
};

QRgb colourOf(char code) {
    switch (code) {
        case 'N':
            return qRgb(0, 0, 128);  // caption navy
        case 'G':
            return qRgb(128, 128, 128);  // caption stripe
        case 'W':
            return qRgb(255, 255, 255);
        case 'K':
            return qRgb(0, 0, 0);
        case 'L':
            return qRgb(0, 128, 0);  // LCD green
        default:
            return qRgb(192, 192, 192);  // silver frame
    }
}

}  // namespace

QImage TrayEmblemImage() {
    QImage image(16, 16, QImage::Format_RGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) image.setPixel(x, y, colourOf(kRows[y][x]));
    // Kept to the 16-colour palette it is drawn in.
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
}

QIcon TrayEmblem() { return QIcon(QPixmap::fromImage(TrayEmblemImage())); }

}  // namespace nebrik
