#include "app/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include "app/HandOffRecord.h"
#include "core/io/FileIo.h"

namespace nebrik {
namespace {

constexpr int kConnectAttempts = 20;  // the running instance may still be starting up
constexpr int kConnectRetryMs = 100;
constexpr int kAnswerTimeoutMs = 60000;  // loading and starting a file is quick

}  // namespace

QString instanceDirectory() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QString::fromLocal8Bit(runtime);
    // No session runtime folder: a private one of our own, readable by this user only.
    const QString fallback =
        QDir::tempPath() + QStringLiteral("/nebrik-") + QString::number(::getuid());
    QDir().mkpath(fallback);
    QFile::setPermissions(fallback, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return fallback;
}

QString instanceEndpointPath() {
    return instanceDirectory() + QLatin1Char('/') + QLatin1String(kInstanceName);
}

SingleInstance::SingleInstance() : lock_(instanceEndpointPath() + QStringLiteral(".lock")) {
    // Only a dead owner makes the lock stale, never its age.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

bool SingleInstance::claim() { return lock_.tryLock(0); }

bool SingleInstance::listen(FileHandler handler) {
    handler_ = std::move(handler);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so an endpoint still lying there belongs to a killed instance.
    QLocalServer::removeServer(instanceEndpointPath());
    if (!server_->listen(instanceEndpointPath())) return false;
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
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
    if (handler_ && isExistingRegularFile(record.path.constData())) handler_(record.path);
    socket->write("\x01", 1);
    socket->flush();
    socket->disconnectFromServer();
}

int handOverToRunningInstance(int argc, char** argv) {
    if (argc != 2 || !isExistingRegularFile(argv[1])) return 0;
    const QByteArray path(argv[1]);
    QLocalSocket socket;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        socket.connectToServer(instanceEndpointPath());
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
