// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Undoing a per-user file-type registration. The first registration keeps what it found before
// it wrote anything (the defaults and associations of the user's mimeapps.list for our types,
// and which files and caches were there) in the settings folder; removing the registration
// deletes the files it wrote, puts those defaults back and deletes the caches it made (or
// refreshes the ones that were there before). GUI thread only.
#include <QString>

#include "windows/FileTypes.h"

namespace nebrik {

// $XDG_CONFIG_HOME/nebrik/file-types-before.ini: what the first registration found.
QString fileTypesRecordPath(const FileTypeFolders& folders);

// Keeps what `folders` hold now, unless a record is already there (a registration repeated at
// every start must not take its own entries for the user's).
[[nodiscard]] FileTypesResult KeepStateBeforeRegistration(const FileTypeFolders& folders);

// Removes the registration from `folders`. Without a record it still removes the files and the
// entries naming the player, and refreshes the caches that exist. A default the user changed
// to another program since stays. Stops at the first file that cannot be changed.
[[nodiscard]] FileTypesResult UnregisterFileTypes(const FileTypeFolders& folders,
                                                  CacheRefresh refresh = CacheRefresh::Wait);
// The same for this program's user, with the caches refreshed in the background.
[[nodiscard]] FileTypesResult UnregisterFileTypes();

}  // namespace nebrik
