// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the X desktop knows of the player's windows (their names, properties and places, read
// with xprop and xdotool), a window manager (openbox) for a test's duration, and a private X
// server of a chosen screen size that the test's tools and players use while it lives.
#include <QProcess>
#include <QRect>
#include <QString>

namespace nebrik::test {

// One property as xprop prints it ("NAME(TYPE) = value"); empty when xprop fails.
QString xProperty(const QString& window, const char* name);
// _NET_WM_NAME: the name the desktop shows in its window list and taskbar.
QString netWmName(const QString& window);
// Waits (up to kWaitMs) for the name; returns the last one read.
QString waitForNetWmName(const QString& window, const QString& expected);
// The first visible window of the process with exactly this name, waiting up to kWaitMs.
QString waitForVisibleNamed(qint64 pid, const QString& name);
// Waits (up to kWaitMs) until the window is shown (mapped) or hidden, as `shown` says.
bool waitUntilShown(const QString& window, bool shown);
// The window's client area in root coordinates.
QRect windowGeometry(const QString& window);
// Waits (up to kWaitMs) until the window stays where it is: the same geometry read three times
// in a row, a quarter of a second apart (a manager places a new window in several steps).
bool waitUntilSettled(const QString& window);
// Waits (up to kWaitMs) for the window to take the size.
QRect waitForSize(const QString& window, QSize size);

// Waits (up to kWaitMs) until the window manager has taken the window in (WM_STATE is set).
bool waitUntilManaged(const QString& window);

// openbox on the current display, managing windows until destroyed; start() waits (up to kWaitMs)
// for it to take over and then until it takes in a window of its own.
class WindowManager {
public:
    bool start();
    ~WindowManager();

private:
    static bool takesInWindows();

    QProcess process_;
};

// An Xvfb server of `size`; while it lives, DISPLAY names it (for this process, the tools it
// runs and the players it starts).
class PrivateDisplay {
public:
    bool start(QSize size);
    ~PrivateDisplay();

private:
    QProcess server_;
    QByteArray previousDisplay_;
    bool displaySet_ = false;
};

bool haveProgram(const char* program);

}  // namespace nebrik::test
