#include "e2e/XDesktop.h"

#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include "e2e/PlayerProcess.h"

namespace nebrik::test {
namespace {

constexpr int kPolls = 50;
constexpr int kPollMs = 100;

QString xdotool(const QStringList& arguments) {
    return runTool(QStringLiteral("xdotool"), arguments);
}

bool windowManagerRuns() {
    return runTool(QStringLiteral("xprop"),
                   {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QLatin1String("window id #"));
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
    for (int i = 0; i < kPolls && name != expected; ++i) {
        name = netWmName(window);
        if (name != expected) QThread::msleep(kPollMs);
    }
    return name;
}

QString waitForVisibleNamed(qint64 pid, const QString& name) {
    for (int i = 0; i < kPolls; ++i) {
        for (const QString& id : visibleTopLevelWindows(pid))
            if (netWmName(id) == name) return id;
        QThread::msleep(kPollMs);
    }
    return {};
}

bool waitUntilShown(const QString& window, bool shown) {
    for (int i = 0; i < kPolls; ++i) {
        const bool viewable = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window})
                                  .contains(QLatin1String("IsViewable"));
        if (viewable == shown) return true;
        QThread::msleep(kPollMs);
    }
    return false;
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

QRect waitForSize(const QString& window, QSize size) {
    QRect geometry = windowGeometry(window);
    for (int i = 0; i < kPolls && geometry.size() != size; ++i) {
        QThread::msleep(kPollMs);
        geometry = windowGeometry(window);
    }
    return geometry;
}

bool waitUntilManaged(const QString& window) {
    for (int i = 0; i < kPolls; ++i) {
        if (xProperty(window, "WM_STATE").contains(QLatin1String("window state:"))) return true;
        QThread::msleep(kPollMs);
    }
    return false;
}

// openbox announces itself on the root window before it has finished starting, and a window
// mapped in that gap may never be taken in. Only a window that it does take in shows that it is
// ready, so a probe window is mapped until one is.
bool WindowManager::takesInWindows() {
    QProcess probe;
    probe.start(QStringLiteral("xmessage"),
                {QStringLiteral("-name"), QStringLiteral("nebrik-wm-probe"),
                 QStringLiteral("-geometry"), QStringLiteral("+0+0"), QStringLiteral("probe")});
    if (!probe.waitForStarted(5000)) return false;
    bool managed = false;
    for (int i = 0; i < kPolls / 2 && !managed; ++i) {
        const QString ids = xdotool({QStringLiteral("search"), QStringLiteral("--classname"),
                                     QStringLiteral("nebrik-wm-probe")});
        for (const QString& id : ids.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            managed = managed || xProperty(id, "WM_STATE").contains(QLatin1String("window state:"));
        if (!managed) QThread::msleep(kPollMs);
    }
    stop(probe);
    return managed;
}

bool WindowManager::start() {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    if (!process_.waitForStarted(5000)) return false;
    // A busy machine may take a while to bring the manager up.
    bool announced = false;
    for (int i = 0; i < 3 * kPolls && !announced; ++i) {
        announced = windowManagerRuns();
        if (!announced) QThread::msleep(kPollMs);
    }
    for (int attempt = 0; announced && attempt < 3; ++attempt)
        if (takesInWindows()) return true;
    return false;
}

WindowManager::~WindowManager() {
    stop(process_);
    // The next test must not find the old check window and take it for a running manager.
    for (int i = 0; i < kPolls && windowManagerRuns(); ++i) QThread::msleep(kPollMs);
}

bool PrivateDisplay::start(QSize size) {
    int number = 70;
    while (number < 100 && QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))) ++number;
    if (number == 100) return false;
    const QString name = QStringLiteral(":%1").arg(number);
    server_.start(QStringLiteral("Xvfb"),
                  {name, QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                   QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!server_.waitForStarted(5000)) return false;
    previousDisplay_ = qgetenv("DISPLAY");
    qputenv("DISPLAY", name.toLatin1());
    displaySet_ = true;
    for (int i = 0; i < kPolls; ++i) {
        if (!runTool(QStringLiteral("xdpyinfo"), {}).isEmpty()) return true;
        QThread::msleep(kPollMs);
    }
    return false;
}

PrivateDisplay::~PrivateDisplay() {
    if (displaySet_) qputenv("DISPLAY", previousDisplay_);
    stop(server_);
}

}  // namespace nebrik::test
