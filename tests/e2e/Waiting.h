// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Waiting for the desktop and the player: every wait of the end-to-end tests polls for the thing
// it waits for, up to one bound that a loaded machine running the sanitizer build still meets.
// A wait that passes costs only the time the thing took; the bound is reached only on failure.
#include <QElapsedTimer>
#include <QThread>

namespace nebrik::test {

// Long enough for Xvfb, openbox, a bus or the sanitized player to come up while other programs
// keep both cores busy; the tests' own CTest limit is 300 s.
constexpr int kWaitMs = 60000;
constexpr int kPollMs = 50;

// Polls `done` until it returns true or `timeoutMs` has passed; true when it held.
template <typename Done>
bool waitUntil(Done&& done, int timeoutMs = kWaitMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (done()) return true;
        if (timer.elapsed() >= timeoutMs) return false;
        QThread::msleep(kPollMs);
    }
}

}  // namespace nebrik::test
