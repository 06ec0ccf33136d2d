// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/player/Shutdown.h"

#include "core/ProgramPaths.h"
#include "playlist/PlaylistFile.h"

namespace nebrik {

Shutdown::Shutdown(audio::AudioLibrary& audio, SapLibrary& sap, PlaylistModel& playlist)
    : audio_(audio), sap_(sap), playlist_(playlist) {}

bool Shutdown::run() {
    if (hasRun_) return failures_.isEmpty();
    hasRun_ = true;
    stopOutput();
    writeSettings();
    writeDefaultPlaylist();
    releaseLibraries();
    return failures_.isEmpty();
}

void Shutdown::stopOutput() {
    audio_.stop();
    audio_.free();
}

void Shutdown::writeSettings() {
    if (!writeSettings_) return;
    const QString error = writeSettings_();
    if (!error.isEmpty()) fail(error);
}

// The list is kept for the next run, then let go.
void Shutdown::writeDefaultPlaylist() {
    const PlaylistSave saved = SavePlaylist(playlist_, kDefaultPlaylistName);
    if (!saved)
        fail(QStringLiteral("cannot save the default playlist: ") + saved.error);
    else if (!saved.leftOut.isEmpty())
        qWarning("nebrik: the default playlist: %s", qUtf8Printable(LeftOutMessage(saved.leftOut)));
    playlist_.ClearPlaylist();
}

void Shutdown::releaseLibraries() { sap_.UnloadSapLibrary(); }

void Shutdown::fail(const QString& what) {
    failures_.append(what);
    qWarning("nebrik: %s", qUtf8Printable(what));
}

}  // namespace nebrik
