// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs the real player under the X server of the test command (xvfb-run) with SDL's "disk"
// audio driver, in private runtime/config/data folders, and reads the sound it wrote.
#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <vector>

#include "e2e/Waiting.h"

namespace nebrik::test {

using Pcm = std::vector<std::int16_t>;  // interleaved stereo

class PlayerEnvironment {
public:
    PlayerEnvironment();
    QProcessEnvironment environment() const;
    QString audioFile() const { return dir_.filePath(QStringLiteral("audio.raw")); }
    QString path(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

class PlayerProcess {
public:
    explicit PlayerProcess(const PlayerEnvironment& env) : env_(env) {}
    ~PlayerProcess();
    bool start(const QStringList& arguments);
    // Keep the player's standard error for readAllStandardError() instead of passing it on.
    void captureErrors() { captureErrors_ = true; }
    // An environment variable for the player beyond the test environment's own (set before start).
    void setEnvironmentVariable(const QString& name, const QString& value) {
        extraEnvironment_.insert(name, value);
    }
    // The X window id of the player's main window, waiting for it to appear; empty on timeout.
    QString waitForWindow(int timeoutMs = kWaitMs);
    // Left click at a point of the main window's client area.
    void click(int x, int y);
    void click(QPoint point) { click(point.x(), point.y()); }
    QProcess& process() { return process_; }
    qint64 pid() const { return process_.processId(); }
    // The sound written so far.
    Pcm audio() const;
    // Waits until at least `frames` frames have been written beyond `since` frames.
    bool waitForAudio(std::size_t since, std::size_t frames, int timeoutMs = kWaitMs) const;

private:
    const PlayerEnvironment& env_;
    QProcess process_;
    QString window_;
    QProcessEnvironment extraEnvironment_;
    bool captureErrors_ = false;
};

// Runs a command line and returns its standard output (trimmed).
QString runTool(const QString& program, const QStringList& arguments, int timeoutMs = kWaitMs);

// The X window ids of the process's visible windows that stand on their own. A window of the
// process that lies inside another of its windows (the analyser draws into a native window of
// its own) is part of that window and is left out.
QStringList visibleTopLevelWindows(qint64 pid);

}  // namespace nebrik::test
