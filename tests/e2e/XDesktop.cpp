// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/XDesktop.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include "e2e/PlayerProcess.h"
#include "e2e/Waiting.h"

namespace nebrik::test {
namespace {

QString xdotool(const QStringList& arguments) {
    return runTool(QStringLiteral("xdotool"), arguments);
}

// The check window the root window names still exists (and names itself, as a manager's
// does). The root's property alone outlives the manager on a display that does not reset.
bool windowManagerRuns() {
    const QString property = QStringLiteral("_NET_SUPPORTING_WM_CHECK");
    const QString named = runTool(QStringLiteral("xprop"), {QStringLiteral("-root"), property});
    const QLatin1String marker("window id # ");
    const qsizetype at = named.indexOf(marker);
    if (at < 0) return false;
    const QString id = named.mid(at + marker.size()).section(QLatin1Char(','), 0, 0).trimmed();
    return runTool(QStringLiteral("xprop"), {QStringLiteral("-id"), id, property}).contains(marker);
}

void stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(3000)) process.kill();
    process.waitForFinished(2000);
}

}  // namespace

bool haveProgram(const char* program) {
    return !QStandardPaths::findExecutable(QLatin1String(program)).isEmpty();
}

QString xProperty(const QString& window, const char* name) {
    return runTool(QStringLiteral("xprop"),
                   {QStringLiteral("-id"), window, QString::fromLatin1(name)});
}

QString netWmName(const QString& window) {
    const QString line = xProperty(window, "_NET_WM_NAME");
    const qsizetype start = line.indexOf(QLatin1String(" = \""));
    if (start < 0 || !line.endsWith(QLatin1Char('"'))) return {};
    QString name = line.mid(start + 4, line.size() - start - 5);
    return name.replace(QLatin1String("\\\""), QLatin1String("\""));
}

QString waitForNetWmName(const QString& window, const QString& expected) {
    QString name;
    waitUntil([&] { return (name = netWmName(window)) == expected; });
    return name;
}

QString waitForVisibleNamed(qint64 pid, const QString& name) {
    QString found;
    waitUntil([&] {
        for (const QString& id : visibleTopLevelWindows(pid))
            if (netWmName(id) == name) found = id;
        return !found.isEmpty();
    });
    return found;
}

bool waitUntilShown(const QString& window, bool shown) {
    return waitUntil([&] {
        const bool viewable = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
                                  .contains(QLatin1String("IsViewable"));
        return viewable == shown;
    });
}

QRect windowGeometry(const QString& window) {
    const QString shell =
        xdotool({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), window});
    auto value = [&shell](const char* key) {
        const QRegularExpression pattern(QStringLiteral("(^|\\n)") + QString::fromLatin1(key) +
                                         QStringLiteral("=(-?\\d+)"));
        return pattern.match(shell).captured(2).toInt();
    };
    return {value("X"), value("Y"), value("WIDTH"), value("HEIGHT")};
}

bool waitUntilSettled(const QString& window) {
    constexpr int kSameReads = 3;
    constexpr int kApartMs = 250;
    QRect last;
    int same = 0;
    return waitUntil([&] {
        const QRect now = windowGeometry(window);
        same = now == last ? same + 1 : 1;
        last = now;
        if (same >= kSameReads) return true;
        QThread::msleep(kApartMs);
        return false;
    });
}

QRect waitForSize(const QString& window, QSize size) {
    QRect geometry;
    waitUntil([&] { return (geometry = windowGeometry(window)).size() == size; });
    return geometry;
}

bool waitUntilManaged(const QString& window) {
    return waitUntil(
        [&] { return xProperty(window, "WM_STATE").contains(QLatin1String("window state:")); });
}

// openbox announces itself on the root window before it has finished starting, and a window
// mapped in that gap may never be taken in. Only a window that it does take in shows that it is
// ready, so a probe window is mapped until one is.
bool WindowManager::takesInWindows() {
    QProcess probe;
    probe.start(QStringLiteral("xmessage"),
                {QStringLiteral("-name"), QStringLiteral("nebrik-wm-probe"),
                 QStringLiteral("-geometry"), QStringLiteral("+0+0"), QStringLiteral("probe")});
    if (!probe.waitForStarted(kWaitMs)) return false;
    // A probe mapped in the gap is never taken in, so each probe gets a share of the bound.
    const bool managed = waitUntil(
        [] {
            const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--classname"),
                                         QStringLiteral("nebrik-wm-probe")});
            for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
                if (xProperty(id, "WM_STATE").contains(QLatin1String("window state:"))) return true;
            return false;
        },
        kWaitMs / 4);
    stop(probe);
    return managed;
}

bool WindowManager::start() {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!process_.waitForStarted(kWaitMs)) return false;
    const bool announced = waitUntil(windowManagerRuns);
    for (int attempt = 0; announced && attempt < 4; ++attempt)
        if (takesInWindows()) return true;
    return false;
}

WindowManager::~WindowManager() {
    stop(process_);
    // The next test must not find the old check window and take it for a running manager.
    if (!waitUntil([] { return !windowManagerRuns(); }))
        qWarning("openbox's check window outlived it");
}

// Xvfb chooses a free display itself and says which on its standard output: two tests that
// looked for a free number at once could both take the same one and end up on one server, the
// second player lost when the first test stopped it. -noreset keeps the server as it is when
// its last client leaves, so a client connecting just then is never turned away.
bool PrivateDisplay::start(QSize size) {
    server_.start(
        QStringLiteral("Xvfb"),
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
         QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!server_.waitForStarted(kWaitMs)) return false;
    QByteArray said;
    const bool named = waitUntil([&] {
        server_.waitForReadyRead(kPollMs);
        said += server_.readAllStandardOutput();
        return said.endsWith('\n') || server_.state() == QProcess::NotRunning;
    });
    bool isNumber = false;
    const int number = said.trimmed().toInt(&isNumber);
    if (!named || !isNumber) return false;
    const QString name = QStringLiteral(":%1").arg(number);
    previousDisplay_ = qgetenv("DISPLAY");
    qputenv("DISPLAY", name.toLatin1());
    displaySet_ = true;
    return waitUntil([] { return !runTool(QStringLiteral("xdpyinfo"), {}).isEmpty(); });
}

PrivateDisplay::~PrivateDisplay() {
    if (displaySet_) qputenv("DISPLAY", previousDisplay_);
    stop(server_);
}

}  // namespace nebrik::test
