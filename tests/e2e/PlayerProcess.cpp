// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/PlayerProcess.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include "e2e/Waiting.h"
#include "support/TestPaths.h"

namespace nebrik::test {

PlayerEnvironment::PlayerEnvironment() {
    for (const char* sub : {"runtime", "config", "data"})
        QDir(dir_.path()).mkpath(QLatin1String(sub));
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QProcessEnvironment PlayerEnvironment::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("SDL_AUDIODRIVER"), QStringLiteral("disk"));
    env.insert(QStringLiteral("SDL_DISKAUDIOFILE"), audioFile());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("cache")));
    // Never the desktop session's bus: a test that wants one starts its own. The address names
    // a socket that is not there, since with no address at all libdbus forks to start a bus of
    // its own, and in the sanitized build that child can hang before it gets to exec, spinning
    // on an allocator lock another thread held at the fork, long after the test is gone.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + path(QStringLiteral("no-bus")));
    return env;
}

PlayerProcess::~PlayerProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(kWaitMs)) process_.kill();
        process_.waitForFinished(2000);
    }
}

bool PlayerProcess::start(const QStringList& arguments) {
    QProcessEnvironment environment = env_.environment();
    environment.insert(extraEnvironment_);
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(captureErrors_ ? QProcess::SeparateChannels
                                                  : QProcess::ForwardedErrorChannel);
    process_.start(QString::fromStdString(binPath("nebrik").string()), arguments);
    return process_.waitForStarted(kWaitMs);
}

QString runTool(const QString& program, const QStringList& arguments, int timeoutMs) {
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished();
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

namespace {

// The decimal id of the window's parent, as xdotool writes ids; empty when the window is gone.
QString parentWindow(const QString& window) {
    static const QRegularExpression parentLine(
        QStringLiteral("Parent window id: 0x([0-9a-fA-F]+)"));
    const QRegularExpressionMatch match = parentLine.match(runTool(
        QStringLiteral("xwininfo"), {QStringLiteral("-children"), QStringLiteral("-id"), window}));
    bool ok = false;
    const qulonglong id = match.captured(1).toULongLong(&ok, 16);
    return ok ? QString::number(id) : QString();
}

}  // namespace

QStringList visibleTopLevelWindows(qint64 pid) {
    auto search = [pid](bool onlyVisible) {
        QStringList arguments{QStringLiteral("search"), QStringLiteral("--pid"),
                              QString::number(pid)};
        if (onlyVisible) arguments.insert(1, QStringLiteral("--onlyvisible"));
        return runTool(QStringLiteral("xdotool"), arguments)
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    };
    // Any window of the process may hold another, mapped or not: a search can see the window
    // inside as mapped and the one around it not yet, when the mapping falls within the search.
    const QStringList visible = search(true);
    if (visible.isEmpty()) return {};
    const QStringList all = search(false);
    QStringList topLevel;
    for (const QString& id : visible)
        if (!all.contains(parentWindow(id))) topLevel.append(id);
    return topLevel;
}

QString PlayerProcess::waitForWindow(int timeoutMs) {
    window_.clear();
    waitUntil(
        [&] {
            if (process_.state() != QProcess::Running) return true;  // it will not come
            const QStringList ids = visibleTopLevelWindows(pid());
            if (!ids.isEmpty()) window_ = ids.first();
            return !window_.isEmpty();
        },
        timeoutMs);
    return window_;
}

void PlayerProcess::click(int x, int y) {
    runTool(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("--window"), window_, QString::number(x),
             QString::number(y), QStringLiteral("click"), QStringLiteral("1")});
}

Pcm PlayerProcess::audio() const {
    QFile file(env_.audioFile());
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    Pcm pcm(std::size_t(bytes.size()) / 4 * 2);
    std::memcpy(pcm.data(), bytes.constData(), pcm.size() * sizeof(std::int16_t));
    return pcm;
}

bool PlayerProcess::waitForAudio(std::size_t since, std::size_t frames, int timeoutMs) const {
    return waitUntil([&] { return QFile(env_.audioFile()).size() / 4 >= qint64(since + frames); },
                     timeoutMs);
}

}  // namespace nebrik::test
