#pragma once
// One running player per user. The first start claims the instance lock and listens on a local
// endpoint (user-only, in the runtime directory); a second start hands its single file argument
// over: a 32-bit little-endian byte length and the path's bytes exactly as given, then waits
// for the running instance's one-byte answer after it has handled the file. A lock or endpoint
// left behind by a killed instance does not stop the next start.
#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

namespace nebrik {

inline constexpr char kInstanceName[] = "Nebrik(c)byDovanofQuorzo";

// Folder holding the lock and the endpoint ($XDG_RUNTIME_DIR, or a private fallback).
QString instanceDirectory();
QString instanceEndpointPath();

class SingleInstance : public QObject {
    Q_OBJECT
public:
    using FileHandler = std::function<void(const QByteArray& path)>;

    SingleInstance();
    ~SingleInstance() override;

    // True when this process is now the running instance. Works before any QApplication.
    bool claim();
    // Starts listening for hand-offs (needs the application object). `handler` runs on the GUI
    // thread for every file handed over; the sender is answered when it returns.
    bool listen(FileHandler handler);

private:
    void acceptConnection();
    void readRecord(QLocalSocket* socket);

    QLockFile lock_;
    std::unique_ptr<QLocalServer> server_;
    FileHandler handler_;
};

// The second start's side. Hands `path` (raw bytes) to the running instance when it is an
// existing regular file and waits for the answer. Never shows a window; returns the exit code.
int handOverToRunningInstance(int argc, char** argv);

}  // namespace nebrik
