// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program keeps the files it writes. GUI thread (QStandardPaths reads the environment).
#include <QByteArray>
#include <QString>

namespace nebrik {

// The default playlist's file name, saved and read in the program's directory.
inline constexpr char kDefaultPlaylistName[] = "Nebrik.pla";

// The program's directory for everything it writes: $XDG_DATA_HOME/nebrik (by default
// ~/.local/share/nebrik). Created when missing; no trailing slash.
QString programDataDir();
// programDataDir() + "/Nebrik.pla" as raw file-name bytes.
QByteArray defaultPlaylistPath();

}  // namespace nebrik
