#pragma once
// Turns SIGTERM and SIGINT into a Qt signal on the GUI thread (self-pipe), so the player closes
// the way its "X" does: settings and playlist saved, libraries released.
#include <QObject>

class QSocketNotifier;

namespace nebrik {

class SignalBridge : public QObject {
    Q_OBJECT
public:
    explicit SignalBridge(QObject* parent = nullptr);
    ~SignalBridge() override;

Q_SIGNALS:
    void terminationRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace nebrik
