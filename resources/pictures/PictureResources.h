// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the embedded pictures live. The artwork itself is drawn by generate_pictures.cpp at build
// time and embedded into the nebrik_pictures library.
#include <QString>

#include "resources/pictures/PictureCatalogue.h"

namespace nebrik::pictures {

// ":/nebrik/pictures/<name>.png", e.g. picturePath("atari2").
QString picturePath(const QString& name);
QString picturePath(const PictureEntry& picture);

// ":/nebrik/icons/<size>x<size>/apps/nebrik.png" and the like; kind is "apps" or "mimetypes",
// name one of "nebrik", "nebrik-sap", "nebrik-playlist"; sizes 16, 32, 48, 64 and 128.
QString iconPath(const QString& kind, const QString& name, int size);

// True when the resources are linked into this program (they always should be).
bool picturesEmbedded();

}  // namespace nebrik::pictures
