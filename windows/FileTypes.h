// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Associating SAP files and playlists with the player on a freedesktop system, for the current
// user only: a shared-mime-info package, the desktop entry, the icons in the icon theme folders
// and the default-application entries; the caches are refreshed when their tools exist. GUI
// thread only.
#include <QString>
#include <QStringList>

namespace nebrik {

inline constexpr char kSapMimeType[] = "audio/x-sap";
inline constexpr char kPlaylistMimeType[] = "audio/x-nebrik-playlist";
inline constexpr char kDesktopFileName[] = "nebrik.desktop";

// The user's folders the registration writes into ($XDG_DATA_HOME, $XDG_CONFIG_HOME).
struct FileTypeFolders {
    QString dataHome;
    QString configHome;

    static FileTypeFolders fromEnvironment();
};

struct FileTypesResult {
    QString error;  // the first step that failed and why; empty on success
    bool ok() const { return error.isEmpty(); }
};

// How the desktop's caches are refreshed after the files are written: waiting for each tool, or
// with the tools started once the event loop runs and left to finish on their own (a failure is
// logged then), so a starting player shows its window without waiting for three programs; or
// not at all, for a caller that writes off the GUI thread and refreshes them afterwards.
enum class CacheRefresh { Wait, InBackground, Skip };

// The desktop's caches of a registration: the MIME database, the desktop entries' MIME cache
// and the icon theme's cache. Flags, to refresh some of them.
enum FileTypeCache : unsigned {
    kMimeDatabase = 1u,
    kDesktopDatabase = 2u,
    kIconCache = 4u,
    kEveryCache = 7u
};

// Writes every piece for `executable` (the player's absolute path); stops at the first piece that
// cannot be written, leaving the ones before it in place. Writing twice gives the same files.
// The first registration also keeps what it found (FileTypesRemoval.h), so it can be undone.
[[nodiscard]] FileTypesResult RegisterFileTypes(const QString& executable,
                                                const FileTypeFolders& folders,
                                                CacheRefresh refresh = CacheRefresh::Wait);
// The same for this program, in the user's folders, with the caches refreshed in the background.
[[nodiscard]] FileTypesResult RegisterFileTypes();

// Refreshes the desktop's caches of the registration in `folders` (those of `caches`), as
// `refresh` says.
void RefreshFileTypeCaches(const FileTypeFolders& folders, CacheRefresh refresh,
                           unsigned caches = kEveryCache);

// The icons a registration copies, as paths below the icon theme's folder, such as
// "48x48/apps/nebrik.png".
QStringList registeredIconPaths();

// An Exec= program field: quoted when the path holds blanks or characters the desktop entry
// rules reserve, and with "%" doubled.
QString desktopExecProgram(const QString& executable);
// The desktop entry kept with the program, with its Exec lines naming `executable`.
QString desktopEntryFor(const QString& executable);

}  // namespace nebrik
