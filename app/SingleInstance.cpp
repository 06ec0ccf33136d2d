#include "app/SingleInstance.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QtEndian>
#include <limits.h>
#include <unistd.h>

#include <utility>

#include "core/io/FileIo.h"

namespace nebrik {
namespace {

constexpr quint32 kMaxPathBytes = 64 * 1024;
constexpr int kConnectAttempts = 20;      // the running instance may still be starting up
constexpr int kConnectRetryMs = 100;
constexpr int kAnswerTimeoutMs = 60000;   // loading and starting a file is quick

}  // namespace

QString instanceDirectory() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(QString::fromLocal8Bit(runtime)).isDir())
        return QString::fromLocal8Bit(runtime);
    // No session runtime folder: a private one of our own, readable by this user only.
    const QString fallback = QDir::tempPath() + QStringLiteral("/nebrik-") +
                             QString::number(::getuid());
    QDir().mkpath(fallback);
    QFile::setPermissions(fallback, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return fallback;
}

QString instanceEndpointPath() {
    return instanceDirectory() + QLatin1Char('/') + QLatin1String(kInstanceName);
}

SingleInstance::SingleInstance()
    : lock_(instanceEndpointPath() + QStringLiteral(".lock")) {
    // Only a dead owner makes the lock stale, never its age.
    lock_.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
}

bool SingleInstance::claim() { return lock_.tryLock(0); }

bool SingleInstance::listen() {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so an endpoint still lying there belongs to a killed instance.
    QLocalServer::removeServer(instanceEndpointPath());
    if (!server_->listen(instanceEndpointPath())) return false;
    connect(server_.get(), &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
    return true;
}

QString SingleInstance::errorString() const {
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
    if (socket->property("handled").toBool() || socket->bytesAvailable() < 4) return;
    uchar header[4];
    socket->peek(reinterpret_cast<char*>(header), 4);
    const quint32 length = qFromLittleEndian<quint32>(header);
    if (length == 0 || length > kMaxPathBytes) {
        socket->setProperty("handled", true);
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < 4 + qint64(length)) return;
    socket->read(4);
    const QByteArray path = socket->read(length);
    socket->setProperty("handled", true);
    const PendingFile file{path, socket};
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
    QLocalSocket socket;
    for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
        socket.connectToServer(instanceEndpointPath());
        if (socket.waitForConnected(kConnectRetryMs)) break;
        QThread::msleep(kConnectRetryMs);
    }
    if (socket.state() != QLocalSocket::ConnectedState) return 0;
    uchar header[4];
    qToLittleEndian<quint32>(quint32(path.size()), header);
    socket.write(reinterpret_cast<const char*>(header), 4);
    socket.write(path);
    socket.waitForBytesWritten(kAnswerTimeoutMs);
    socket.waitForReadyRead(kAnswerTimeoutMs);
    return 0;
}

}  // namespace nebrik
