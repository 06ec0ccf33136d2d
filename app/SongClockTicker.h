#pragma once
// The song clock's 1 s tick while a song plays. The count goes on while the window cannot be
// seen, since the song time limit depends on it; only the digits are not redrawn then (the
// display draws nothing while hidden). GUI thread only.
#include <QObject>
#include <QTimer>

namespace nebrik {

class SongClockTicker : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 1000;

    explicit SongClockTicker(QObject* parent = nullptr);

    // Follows the controller: the clock runs only while playing. Starting restarts the second.
    void setRunning(bool running);
    bool isTicking() const { return timer_.isActive(); }
    int intervalMs() const { return timer_.interval(); }

Q_SIGNALS:
    void secondElapsed();

private:
    QTimer timer_;
};

}  // namespace nebrik
