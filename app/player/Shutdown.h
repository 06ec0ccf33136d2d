// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one way the player ends, whether the close comes from the "X", the menu's "Exit", the
// desktop or a termination signal: the output is stopped and freed, the settings and the
// default playlist are written, the libraries are released. Runs once; later calls do nothing.
// A step that fails is said on standard error (the player also hands a settings file it could
// not write to the main window, which shows a box) and the sequence goes on, so one failure
// never costs the rest. The player runs it (Player::shutDown). GUI thread only.
#include <QString>
#include <QStringList>
#include <functional>

#include "audio/AudioLibrary.h"
#include "decoder/SapLibrary.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {

class Shutdown {
public:
    // Writes the settings; returns what went wrong, or an empty text.
    using SettingsWriter = std::function<QString()>;

    Shutdown(audio::AudioLibrary& audio, SapLibrary& sap, PlaylistModel& playlist);

    void setSettingsWriter(SettingsWriter writer) { writeSettings_ = std::move(writer); }

    // Runs the sequence; true when every write succeeded.
    bool run();
    bool hasRun() const { return hasRun_; }
    // What failed in the run, one line per failure.
    const QStringList& failures() const { return failures_; }

private:
    void stopOutput();
    void writeSettings();
    void writeDefaultPlaylist();
    void releaseLibraries();
    void fail(const QString& what);

    audio::AudioLibrary& audio_;
    SapLibrary& sap_;
    PlaylistModel& playlist_;
    SettingsWriter writeSettings_;
    bool hasRun_ = false;
    QStringList failures_;
};

}  // namespace nebrik
