// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProgramPaths.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace nebrik {

QString programDataDir() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/nebrik");
    QDir().mkpath(dir);
    return dir;
}

QByteArray defaultPlaylistPath() {
    return QFile::encodeName(programDataDir()) + '/' + kDefaultPlaylistName;
}

}  // namespace nebrik
