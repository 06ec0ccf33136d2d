// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Read-only data of the player (the skin, the icons) lies beside the executable in a build tree,
// or in the installed data folder ../share/nebrik relative to the executable.
#include <QString>
#include <QStringList>

namespace nebrik {

// The places a data file is looked for, in order: beside the executable, then the installed
// data folder. relativePath like "skin/default/buttons.bmp".
QStringList DataFileCandidates(const QString& relativePath);

// The first candidate that exists; when none does, the first candidate (so an error message
// names the place the file belongs).
QString FindDataFile(const QString& relativePath);

}  // namespace nebrik
