// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/pictures/PictureResources.h"

#include <QFile>

namespace nebrik::pictures {

// Fills names and sizes into fixed resource path patterns, and checks for one known picture to
// tell whether the resource library is linked in.
QString picturePath(const QString& name) {
    return QStringLiteral(":/nebrik/pictures/%1.png").arg(name);
}

QString picturePath(const PictureEntry& picture) {
    return picturePath(QString::fromLatin1(picture.name.data(), qsizetype(picture.name.size())));
}

QString iconPath(const QString& kind, const QString& name, int size) {
    // %1 stands twice, so size 16 gives 16x16.
    return QStringLiteral(":/nebrik/icons/%1x%1/%2/%3.png").arg(size).arg(kind, name);
}

bool picturesEmbedded() { return QFile::exists(picturePath(kAtari2Picture)); }

}  // namespace nebrik::pictures
