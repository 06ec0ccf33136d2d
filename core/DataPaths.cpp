// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DataPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace nebrik {

QStringList DataFileCandidates(const QString& relativePath) {
    const QDir programDir(QCoreApplication::applicationDirPath());
    return {
        QDir::cleanPath(programDir.filePath(relativePath)),
        QDir::cleanPath(programDir.filePath(QStringLiteral("../share/nebrik/") + relativePath))};
}

QString FindDataFile(const QString& relativePath) {
    const QStringList candidates = DataFileCandidates(relativePath);
    for (const QString& candidate : candidates) {
        if (QFileInfo(candidate).isFile()) return candidate;
    }
    return candidates.front();
}

}  // namespace nebrik
