#include "app/SingleInstance.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <utility>

#include "app/HandOffRecord.h"
#include "core/io/FileIo.h"

namespace nebrik {
namespace {

constexpr int kConnectAttempts = 20;  // the running instance may still be starting up
constexpr int kConnectRetryMs = 100;
constexpr int kAnswerTimeoutMs = 60000;  // loading and starting a file is quick

}  // namespace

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
    if (server_) server_->close();
}

bool SingleInstance::claim() { return lock_ && lock_->tryLock(0); }

bool SingleInstance::listen() {
    if (!endpoint_) return false;
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so an endpoint still lying there belongs to a killed instance.
    QLocalServer::removeServer(*endpoint_);
    if (!server_->listen(*endpoint_)) return false;
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

QString SingleInstance::errorString() const {
    if (!endpoint_) return folderError_;
    return server_ ? server_->errorString() : QStringLiteral("not listening");
}

void SingleInstance::setFileHandler(FileHandler handler) {
    handler_ = std::move(handler);
    const QList<PendingFile> waiting = std::exchange(pending_, {});
    for (const PendingFile& file : waiting) deliver(file);
}

void SingleInstance::acceptConnection() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRecord(socket); });
        readRecord(socket);
    }
}

void SingleInstance::readRecord(QLocalSocket* socket) {
    if (socket->property("handled").toBool()) return;
    // A path is at most kHandOffMaxPathBytes, so the record is never longer than this.
    const QByteArray received = socket->peek(kHandOffLengthBytes + qint64(kHandOffMaxPathBytes));
    const HandOffRecord record = readHandOffRecord(received);
    if (record.status == HandOffRecord::Status::Incomplete) return;
    socket->setProperty("handled", true);
    if (record.status == HandOffRecord::Status::Invalid) {
        socket->abort();
        return;
    }
    socket->read(record.recordBytes);
    const PendingFile file{record.path, socket};
    if (handler_)
        deliver(file);
    else
        pending_.append(file);  // the windows do not exist yet
}

void SingleInstance::deliver(const PendingFile& file) {
    if (handler_ && isExistingRegularFile(file.path.constData())) handler_(file.path);
    if (QLocalSocket* socket = file.sender.data()) {
        socket->write("\x01", 1);
        socket->flush();
        socket->disconnectFromServer();
    }
}

QByteArray handOverPath(const QByteArray& argument) {
    if (argument.isEmpty() || argument.startsWith('/')) return argument;
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) == nullptr) return argument;
    QByteArray absolute(folder);
    if (!absolute.endsWith('/')) absolute += '/';
    return absolute + argument;
}

int handOverToRunningInstance(int argc, char** argv) {
    if (argc != 2 || !isExistingRegularFile(argv[1])) return 0;
    const QByteArray path = handOverPath(QByteArray(argv[1]));
    const std::optional<QString> endpoint = instanceEndpointPath();
    if (!endpoint) return 0;
    QLocalSocket socket;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        socket.connectToServer(*endpoint);
        if (socket.waitForConnected(kConnectRetryMs)) break;
        QThread::msleep(kConnectRetryMs);
    }
    if (socket.state() != QLocalSocket::ConnectedState) return 0;
    socket.write(handOffRecordFor(path));
    socket.waitForBytesWritten(kAnswerTimeoutMs);
    socket.waitForReadyRead(kAnswerTimeoutMs);
    return 0;
}

}  // namespace nebrik
