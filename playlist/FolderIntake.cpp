// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/FolderIntake.h"

#include <sys/stat.h>

#include <QFile>

#include "playlist/DroppedFiles.h"
#include "playlist/FileMasks.h"
#include "playlist/FolderScan.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {
namespace {

bool isFolder(const QByteArray& name) {
    struct stat info {};
    return ::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRegularFile(const QByteArray& name) {
    struct stat info {};
    return ::stat(name.constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QString problemLine(const ScanProblem& problem) {
    return QFile::decodeName(problem.path) + QStringLiteral(": ") + problem.reason;
}

}  // namespace

FolderIntake::FolderIntake(PlaylistModel& model, QObject* parent) : QObject(parent), model_(model) {
    stepper_.setInterval(0);
    connect(&stepper_, &QTimer::timeout, this, &FolderIntake::takeOneStep);
}

void FolderIntake::enqueue(std::function<void()> step) {
    steps_.push_back(std::move(step));
    if (!stepper_.isActive()) stepper_.start();
}

void FolderIntake::takeOneStep() {
    if (steps_.empty()) {
        stepper_.stop();
        return;
    }
    std::function<void()> step = std::move(steps_.front());
    steps_.pop_front();
    step();
}

FolderIntake::~FolderIntake() {
    cancel_.store(true, std::memory_order_relaxed);
    if (worker_.joinable()) worker_.join();
}

bool FolderIntake::needsQueue(const QList<QByteArray>& names) const {
    if (running_) return true;
    return std::any_of(names.begin(), names.end(), isFolder);
}

void FolderIntake::addDropped(const QList<QByteArray>& names) {
    waiting_.append(names);
    if (running_) return;
    running_ = true;
    Q_EMIT busyChanged(true);
    startNext();
}

void FolderIntake::startNext() {
    added_ = 0;
    QList<QByteArray> names = waiting_.takeFirst();
    if (worker_.joinable()) worker_.join();
    worker_ = std::thread([this, names = std::move(names)]() mutable { work(std::move(names)); });
}

// Worker thread. Tunes collected from single dropped files go out before whatever follows them,
// so the list keeps the drop's order.
void FolderIntake::work(QList<QByteArray> names) {
    QList<QByteArray> loose;
    auto handOver = [this](QList<QByteArray>&& tunes) {
        QMetaObject::invokeMethod(
            this,
            [this, tunes = std::move(tunes)] { enqueue([this, tunes] { appendTunes(tunes); }); },
            Qt::QueuedConnection);
    };
    auto handOverLoose = [&] {
        if (!loose.isEmpty()) handOver(std::exchange(loose, {}));
    };
    QStringList problems;
    for (const QByteArray& name : names) {
        if (cancel_.load(std::memory_order_relaxed)) break;
        if (isFolder(name)) {
            handOverLoose();
            FolderScan scan(handOver, kBatchSize, &cancel_);
            (void)scan.run(name);  // problems() names what failed, the root included
            for (const ScanProblem& problem : scan.problems())
                problems.append(problemLine(problem));
        } else if (!isRegularFile(name)) {
            continue;
        } else if (isSapName(QByteArrayView(name))) {
            loose.append(name);
        } else if (isPlaylistName(QByteArrayView(name))) {
            handOverLoose();
            QMetaObject::invokeMethod(
                this, [this, name] { enqueue([this, name] { appendPlaylist(name); }); },
                Qt::QueuedConnection);
        }
    }
    handOverLoose();
    QMetaObject::invokeMethod(
        this, [this, problems] { enqueue([this, problems] { dropDone(problems); }); },
        Qt::QueuedConnection);
}

void FolderIntake::appendTunes(const QList<QByteArray>& tunes) {
    added_ += model_.AddEntries(tunes);
    Q_EMIT progress(added_);
}

void FolderIntake::appendPlaylist(const QByteArray& fileName) {
    const int before = model_.Count();
    const QString error = appendPlaylistFile(fileName, model_);
    if (!error.isEmpty()) qWarning("nebrik: %s", qUtf8Printable(error));
    added_ += model_.Count() - before;
    Q_EMIT progress(added_);
}

void FolderIntake::dropDone(const QStringList& problems) {
    if (worker_.joinable()) worker_.join();
    Q_EMIT finished(added_, problems);
    if (!waiting_.isEmpty()) {
        startNext();
        return;
    }
    running_ = false;
    Q_EMIT busyChanged(false);
}

}  // namespace nebrik
