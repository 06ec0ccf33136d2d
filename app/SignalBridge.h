// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns SIGTERM and SIGINT into a Qt signal on the GUI thread (self-pipe), so the player closes
// the way its "X" does: settings and playlist saved, libraries released. Made right after the
// application object, before the first window: a signal during start-up (an error box up) is
// remembered, the box closes, and the player ends once it can save. GUI thread only.
#include <QObject>

class QSocketNotifier;

namespace nebrik {

class SignalBridge : public QObject {
    Q_OBJECT
public:
    explicit SignalBridge(QObject* parent = nullptr);
    ~SignalBridge() override;

    // A signal arrived (and was handed on as terminationRequested).
    bool requested() const { return requested_; }

Q_SIGNALS:
    void terminationRequested();

private:
    bool requested_ = false;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace nebrik
