// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A D-Bus session bus of the test's own, and playerctl speaking to the player on it.
#include <QProcess>
#include <QString>
#include <QStringList>

#include "e2e/Waiting.h"

namespace nebrik::test {

class PrivateBus {
public:
    PrivateBus() = default;
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;
    ~PrivateBus();
    bool start();
    QString address() const { return address_; }

private:
    QProcess daemon_;
    QString address_;
};

// Whether dbus-daemon and playerctl are installed.
bool haveBusTools();
// playerctl against the player on the private bus; "<timeout>" when it does not answer.
QString playerctl(const PrivateBus& bus, const QStringList& arguments);
// Waits until playerctl reports `expected` for `arguments`.
bool waitForReply(const PrivateBus& bus, const QStringList& arguments, const QString& expected,
                  int timeoutMs = kWaitMs);

}  // namespace nebrik::test
