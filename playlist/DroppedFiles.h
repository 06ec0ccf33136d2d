// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files dropped on the player's windows, and playlist files appended to the list: the one way
// both the main window and the playlist window take a drop in. GUI thread only.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace nebrik {

class FolderIntake;
class PlaylistModel;

// Appends what the playlist file holds to the model, also the entries read before a read error
// cut it short. Returns why it could not be read in full, or an empty text.
[[nodiscard]] QString appendPlaylistFile(const QByteArray& fileName, PlaylistModel& model);

// Takes a drop in, in the order of the names: "*.sap" files are added, "*.pla" files appended;
// other files and names that are no existing regular file are skipped. A drop that names a
// folder, or comes while an earlier one is still being walked, queues behind it in `folders`
// (without one, folders are skipped like other non-files). Nothing plays. Returns one line per
// playlist that could not be read in full (none for a queued drop: the intake reports those).
[[nodiscard]] QStringList takeDrop(const QList<QByteArray>& names, PlaylistModel& model,
                                   FolderIntake* folders);

}  // namespace nebrik
