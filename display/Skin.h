// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The skin of the five transport buttons: a BMP file with cells 23 pixels apart, normal pictures
// in the upper row and pressed pictures below. LoadSkin reads it and cuts it into pictures;
// when the file is missing or unreadable it says why and hands out the player's built-in
// pictures instead, so the player starts all the same.
//
// Threads: any thread (QImage only); the pictures become pixmaps when a window applies them.
#include <QImage>
#include <QSize>
#include <QString>

#include "resources/pictures/PictureCatalogue.h"

namespace nebrik {

inline const QString kSkinRelativePath = QStringLiteral("skin/default/buttons.bmp");
inline constexpr int kSkinCellPitch = pictures::kSkinCellPitch;
inline constexpr QSize kSkinMinimumSize{pictures::kSkinMinimumWidth, pictures::kSkinMinimumHeight};

// The two picture shapes: the four 23 x 18 buttons (22 source columns, pressed row at y 18) and
// the 23 x 15 load button (20 source columns, pressed row at y 15).
enum class SkinCellShape { Transport, Load };

struct ButtonPictures {
    QImage normal;
    QImage hot;  // always the normal picture: hovering changes nothing
    QImage pressed;
};

struct SkinPictures {
    ButtonPictures prev;   // cell 0
    ButtonPictures start;  // cell 1
    ButtonPictures stop;   // cell 3 (cell 2 is not used)
    ButtonPictures next;   // cell 4
    ButtonPictures load;   // cell 5
};

struct SkinLoadResult {
    SkinPictures pictures;
    QString path;   // the file that was (or would have been) read
    QString error;  // empty on success; else "Cannot load the skin file <path>: <reason>"
    bool ok() const { return error.isEmpty(); }
};

// Where the skin is read from: beside the executable, else in the installed data folder.
QString SkinFilePath();

// Reads the skin (the default path when none is given) and cuts the five buttons' pictures.
// On failure the pictures are the built-in ones and error says what went wrong. A skin smaller
// than 135 x 36 is no error: what lies outside it stays transparent.
SkinLoadResult LoadSkin();
SkinLoadResult LoadSkin(const QString& path);

// One button's pictures from a skin: the source rectangle of the cell (22 or 20 pixels wide)
// is widened to the 23-pixel picture, each picture pixel taking the nearest source column.
ButtonPictures CutSkinPictures(const QImage& skin, int cell, SkinCellShape shape);

// All five buttons cut from one skin picture.
SkinPictures CutAllSkinPictures(const QImage& skin);

// The player's own button pictures (the default skin, embedded in the program).
SkinPictures BuiltInSkinPictures();

}  // namespace nebrik
