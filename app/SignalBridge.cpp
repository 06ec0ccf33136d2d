// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SignalBridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <csignal>

namespace nebrik {
namespace {

int signalPipe[2] = {-1, -1};

void onTerminationSignal(int signal) {
    const char byte = static_cast<char>(signal);
    // Only write() runs here because it is async-signal-safe; on a full non-blocking pipe this
    // byte is dropped, but those already waiting still wake the notifier.
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

SignalBridge::SignalBridge(QObject* parent) : QObject(parent) {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        // Empties the pipe, or the notifier would fire again at once; signals that arrive together
        // therefore give one terminationRequested.
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        requested_ = true;
        Q_EMIT terminationRequested();
    });
    // The handlers go in last, once the pipe they write to exists; if pipe2 fails, both signals
    // keep their earlier action.
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

SignalBridge::~SignalBridge() {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
}

}  // namespace nebrik
