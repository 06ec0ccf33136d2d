// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One running player per user. The first start claims the instance lock and listens on a local
// endpoint (user-only, in the runtime directory); a second start hands its single file argument
// over: a 32-bit little-endian byte length and the path's bytes exactly as given, then waits
// for the running instance's one-byte answer after it has handled the file. A lock or endpoint
// left behind by a killed instance does not stop the next start.
#include <QByteArray>
#include <QList>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/LocalSocket.h"

class QSocketNotifier;

namespace nebrik {

inline constexpr char kInstanceName[] = "Nebrik(c)byDovanofQuorzo";

// Makes sure `path` is a folder of this user's alone (mode 0700), creating it so when missing.
// False with the reason when it is anything else: a file, a link, another user's, open to others.
bool ensurePrivateFolder(const QString& path, QString& error);
// Folder holding the lock and the endpoint ($XDG_RUNTIME_DIR, or a private fallback under the
// temporary folder); nothing, with the reason, when the fallback is not private.
std::optional<QString> instanceDirectory(QString* error = nullptr);
std::optional<QString> instanceEndpointPath(QString* error = nullptr);

class SingleInstance : public QObject {
    Q_OBJECT
public:
    using FileHandler = std::function<void(const QByteArray& path)>;

    SingleInstance();
    ~SingleInstance() override;

    // False when no private folder for the lock and the endpoint is to be had; this player then
    // runs on its own, neither handing over nor receiving files (folderError() says why).
    bool hasSafeFolder() const { return endpoint_.has_value(); }
    const QString& folderError() const { return folderError_; }
    // True when this process is now the running instance. Works before any QApplication.
    bool claim();
    // Starts listening for hand-offs; call it right after the claim, as soon as the application
    // object exists, so a second start during start-up is not turned away. False with
    // errorString() when the endpoint cannot be set up.
    bool listen();
    QString errorString() const;
    // `handler` runs on the GUI thread for every file handed over, starting with those that
    // arrived before it was set (in their order); each sender is answered when it returns.
    void setFileHandler(FileHandler handler);
    // Files received and waiting for the handler.
    bool hasPendingFiles() const { return !pending_.isEmpty(); }

private:
    class Sender;
    struct PendingFile {
        QByteArray path;
        QPointer<Sender> sender;
    };
    void acceptConnections();
    void receive(const QByteArray& path, Sender* sender);
    void deliver(const PendingFile& file);

    QString folderError_;
    QString listenError_;
    std::optional<QString> endpoint_;
    std::unique_ptr<QLockFile> lock_;
    SocketFd listening_;
    std::unique_ptr<QSocketNotifier> acceptNotifier_;
    FileHandler handler_;
    QList<PendingFile> pending_;
};

// The name a second start sends: relative names are made absolute from its own working folder,
// since the running instance resolves names in a folder of its own. Raw bytes, not re-encoded.
QByteArray handOverPath(const QByteArray& argument);

// Exit codes of a second start that hands nothing over: more than one file, or a file that is
// not there (or is a folder, a device...). Each is said on standard error.
inline constexpr int kExitOneFileOnly = 2;
inline constexpr int kExitNoSuchFile = 1;

// The second start's side. Hands the one file (raw bytes, made absolute) to the running instance
// when it is an existing regular file and waits for the answer; with no file nothing is handed
// over. While files opened from outside join the running player's list (`severalAllowed`),
// several files are handed over one after another, in order, once every one of them is there.
// Never shows a window; returns the exit code: 0, or one of the above after saying why on
// standard error (the running instance is then left as it is).
int handOverToRunningInstance(const QList<QByteArray>& files, bool severalAllowed = false);

}  // namespace nebrik
