// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/PrivateBus.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QThread>

#include "e2e/Waiting.h"

namespace nebrik::test {

bool PrivateBus::start() {
    daemon_.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
    if (!daemon_.waitForStarted(kWaitMs)) return false;
    if (!daemon_.waitForReadyRead(kWaitMs)) return false;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    return !address_.isEmpty();
}

PrivateBus::~PrivateBus() {
    QDBusConnection::disconnectFromBus(QStringLiteral("test-bus"));
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000)) daemon_.kill();
    daemon_.waitForFinished(2000);
}

bool haveBusTools() {
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty();
}

QString playerctl(const PrivateBus& bus, const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    tool.setProcessEnvironment(env);
    tool.start(QStringLiteral("playerctl"),
               QStringList{QStringLiteral("-p"), QStringLiteral("nebrik")} + arguments);
    if (!tool.waitForFinished(kWaitMs)) {
        tool.kill();
        tool.waitForFinished();
        return QStringLiteral("<timeout>");
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

bool waitForReply(const PrivateBus& bus, const QStringList& arguments, const QString& expected,
                  int timeoutMs) {
    return waitUntil([&] { return playerctl(bus, arguments) == expected; }, timeoutMs);
}

}  // namespace nebrik::test
