// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether a starting player registers its file types for the user. An installed package has put
// the desktop entry and the MIME package into a system data folder already, and files of the
// user's own would only shadow those and outlive the package: then nothing is written. From a
// build folder or a per-user installation the player registers at every start, so a moved
// program is found again, until the user removes the registration in the preferences; the
// choice is kept in the settings file (section FileTypes, key RegisterAtStart).
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "windows/FileTypes.h"

namespace nebrik {

inline constexpr char kFileTypesSection[] = "FileTypes";
inline constexpr char kRegisterAtStartKey[] = "RegisterAtStart";

// The desktop entry (applications/nebrik.desktop) and the MIME package
// (mime/packages/nebrik.xml) are both found in `systemDataDirs`; the user's own `dataHome` does
// not count, even when it is listed there.
bool InstalledSystemWide(const QStringList& systemDataDirs, const QString& dataHome);

// $XDG_DATA_DIRS, or its default /usr/local/share and /usr/share when it is unset or empty.
QStringList systemDataDirs();

// Registers at start: not installed system-wide, and the user has not removed the registration
// (`userChoice` false) since.
bool RegistersAtStart(bool installedSystemWide, std::optional<bool> userChoice);

// The user's choice in the settings file at `settingsPath`; nothing when it holds none.
std::optional<bool> ReadRegisterAtStart(const std::string& settingsPath);
// Keeps the choice there; every other line of the file stays as it is.
[[nodiscard]] FileTypesResult WriteRegisterAtStart(const std::string& settingsPath, bool on);

// All of the above for this program's user.
bool RegistersAtStart();

}  // namespace nebrik
