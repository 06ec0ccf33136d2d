// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "app/HandOffRecord.h"
#include "core/io/FileIo.h"

namespace nebrik {
namespace {

constexpr int kConnectAttempts = 20;  // the running instance may still be starting up
constexpr int kConnectRetryMs = 100;
constexpr int kAnswerTimeoutMs = 60000;  // loading and starting a file is quick
constexpr qsizetype kReadChunk = 4096;
constexpr char kAnswer = '\x01';

}  // namespace

// One second start's connection: reads its record as it arrives, then waits, silent, until the
// file has been handled and answer() is called. It deletes itself when the peer goes away, sends
// something that is not a record, or has been answered.
class SingleInstance::Sender : public QObject {
public:
    using Received = std::function<void(const QByteArray& path, Sender* sender)>;

    Sender(SocketFd fd, Received received, QObject* parent)
        : QObject(parent),
          fd_(std::move(fd)),
          notifier_(fd_.get(), QSocketNotifier::Read, this),
          received_(std::move(received)) {
        connect(&notifier_, &QSocketNotifier::activated, this, &Sender::readRecord);
    }

    void answer() {
        sendAll(fd_.get(), &kAnswer, 1);
        deleteLater();
    }

private:
    void readRecord() {
        char chunk[kReadChunk];
        for (;;) {
            const ssize_t got = readRetrying(fd_.get(), chunk, sizeof chunk);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (got <= 0) return drop();  // gone before the record was complete
            bytes_.append(chunk, got);
            // Enough for the longest record: what it is can be told now.
            if (bytes_.size() >= kHandOffLengthBytes + qsizetype(kHandOffMaxPathBytes)) break;
        }
        const HandOffRecord record = readHandOffRecord(bytes_);
        if (record.status == HandOffRecord::Status::Incomplete) return;
        if (record.status == HandOffRecord::Status::Invalid) return drop();
        notifier_.setEnabled(false);
        bytes_.clear();
        received_(record.path, this);
    }

    void drop() {
        notifier_.setEnabled(false);
        deleteLater();
    }

    SocketFd fd_;
    QSocketNotifier notifier_;
    Received received_;
    QByteArray bytes_;
};

bool ensurePrivateFolder(const QString& path, QString& error) {
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        error = QStringLiteral("cannot create %1: %2")
                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    // lstat: a symbolic link planted under the name is refused, not followed.
    struct stat info {};
    if (::lstat(name.constData(), &info) != 0) {
        error = QStringLiteral("cannot examine %1: %2")
                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!S_ISDIR(info.st_mode))
        error = QStringLiteral("%1 is not a folder").arg(path);
    else if (info.st_uid != ::getuid())
        error = QStringLiteral("%1 belongs to another user").arg(path);
    else if ((info.st_mode & 077) != 0)
        error = QStringLiteral("%1 is open to other users (mode %2, not 700)")
                    .arg(path, QString::number(info.st_mode & 0777, 8));
    else
        return true;
    return false;
}

std::optional<QString> instanceDirectory(QString* error) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QString::fromLocal8Bit(runtime);
    // No session runtime folder: a private one of our own. Anyone may create a name under the
    // temporary folder first, so one that is not ours alone is refused: whoever holds it could
    // hold the lock or receive the files handed over.
    const QString fallback =
        QDir::tempPath() + QStringLiteral("/nebrik-") + QString::number(::getuid());
    QString why;
    if (ensurePrivateFolder(fallback, why)) return fallback;
    if (error) *error = why;
    return std::nullopt;
}

std::optional<QString> instanceEndpointPath(QString* error) {
    const std::optional<QString> folder = instanceDirectory(error);
    if (!folder) return std::nullopt;
    return *folder + QLatin1Char('/') + QLatin1String(kInstanceName);
}

SingleInstance::SingleInstance() : endpoint_(instanceEndpointPath(&folderError_)) {
    if (!endpoint_) return;
    lock_ = std::make_unique<QLockFile>(*endpoint_ + QStringLiteral(".lock"));
    // Only a dead owner makes the lock stale, never its age.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (listening_.valid() && endpoint_) ::unlink(QFile::encodeName(*endpoint_).constData());
}

bool SingleInstance::claim() { return lock_ && lock_->tryLock(0); }

bool SingleInstance::listen() {
    if (!endpoint_) return false;
    std::string error;
    // We hold the lock, so a socket still lying there belongs to a killed instance.
    listening_ = listenOnLocalPath(QFile::encodeName(*endpoint_).toStdString(), error);
    if (!listening_.valid()) {
        listenError_ = QString::fromStdString(error);
        return false;
    }
    acceptNotifier_ = std::make_unique<QSocketNotifier>(listening_.get(), QSocketNotifier::Read);
    connect(acceptNotifier_.get(), &QSocketNotifier::activated, this,
            &SingleInstance::acceptConnections);
    return true;
}

QString SingleInstance::errorString() const {
    if (!endpoint_) return folderError_;
    if (!listenError_.isEmpty()) return listenError_;
    return listening_.valid() ? QString() : QStringLiteral("not listening");
}

void SingleInstance::setFileHandler(FileHandler handler) {
    handler_ = std::move(handler);
    const QList<PendingFile> waiting = std::exchange(pending_, {});
    for (const PendingFile& file : waiting) deliver(file);
}

// The folder is this user's alone; a peer of another user is turned away all the same.
void SingleInstance::acceptConnections() {
    for (SocketFd peer = acceptLocalConnection(listening_.get()); peer.valid();
         peer = acceptLocalConnection(listening_.get())) {
        if (!peerIsThisUser(peer.get())) continue;
        new Sender(
            std::move(peer),
            [this](const QByteArray& path, Sender* sender) { receive(path, sender); }, this);
    }
}

void SingleInstance::receive(const QByteArray& path, Sender* sender) {
    const PendingFile file{path, sender};
    if (handler_)
        deliver(file);
    else
        pending_.append(file);  // the windows do not exist yet
}

void SingleInstance::deliver(const PendingFile& file) {
    if (handler_ && isExistingRegularFile(file.path.constData())) handler_(file.path);
    if (Sender* sender = file.sender.data()) sender->answer();
}

QByteArray handOverPath(const QByteArray& argument) {
    if (argument.isEmpty() || argument.startsWith('/')) return argument;
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) == nullptr) return argument;
    QByteArray absolute(folder);
    if (!absolute.endsWith('/')) absolute += '/';
    return absolute + argument;
}

namespace {

// Why `path` is no file to hand over, in words; empty when it is an existing regular file.
std::string whyNotAFile(const QByteArray& path) {
    if (isExistingRegularFile(path.constData())) return {};
    struct stat info {};
    if (::stat(path.constData(), &info) != 0) return std::strerror(errno);
    if (S_ISDIR(info.st_mode)) return "a folder, not a file";
    return "not a regular file";
}

// Waits for the running instance's answer, so the next file cannot overtake this one.
void sendToRunningInstance(const QByteArray& path) {
    const std::optional<QString> endpoint = instanceEndpointPath();
    if (!endpoint) return;
    const std::string endpointName = QFile::encodeName(*endpoint).toStdString();
    SocketFd socket;
    for (int attempt = 0; attempt < kConnectAttempts && !socket.valid(); ++attempt) {
        socket = connectToLocalPath(endpointName, kAnswerTimeoutMs);
        if (!socket.valid()) QThread::msleep(kConnectRetryMs);
    }
    if (!socket.valid()) return;
    const QByteArray record = handOffRecordFor(path);
    if (!sendAll(socket.get(), record.constData(), std::size_t(record.size()))) return;
    char answer = 0;
    // The answer only says the file was handled; its absence changes nothing for this start.
    [[maybe_unused]] const ssize_t answered = readRetrying(socket.get(), &answer, 1);
}

}  // namespace

int handOverToRunningInstance(const QList<QByteArray>& files, bool severalAllowed) {
    if (files.isEmpty()) return 0;  // a plain second start: the running player stays as it is
    if (files.size() > 1 && !severalAllowed) {
        std::fprintf(stderr,
                     "nebrik: the running player takes one file at a time, and %lld were given; "
                     "nothing was handed over\n",
                     static_cast<long long>(files.size()));
        return kExitOneFileOnly;
    }
    for (const QByteArray& file : files) {
        if (const std::string why = whyNotAFile(file); !why.empty()) {
            std::fprintf(stderr, "nebrik: %s: %s; nothing was handed over to the running player\n",
                         file.constData(), why.c_str());
            return kExitNoSuchFile;
        }
    }
    for (const QByteArray& file : files) sendToRunningInstance(handOverPath(file));
    return 0;
}

}  // namespace nebrik
