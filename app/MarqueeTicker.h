#pragma once
// The 250 ms tick of the scrolling title, from creation until exit. Every tick is announced
// (the silence countdown counts on it); the title only steps while it can be seen, so a hidden
// or rolled-up window draws nothing. GUI thread only.
#include <QObject>
#include <QTimer>

namespace nebrik {

class MarqueeTicker : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 250;

    explicit MarqueeTicker(QObject* parent = nullptr);

    void start() { timer_.start(); }
    void stop() { timer_.stop(); }
    // Whether the title can be seen.
    void setShown(bool shown) { shown_ = shown; }
    bool isTicking() const { return timer_.isActive(); }
    int intervalMs() const { return timer_.interval(); }
    bool isShown() const { return shown_; }

Q_SIGNALS:
    void ticked();   // every tick
    void stepDue();  // ticks while shown

private:
    void tick();

    QTimer timer_;
    bool shown_ = true;
};

}  // namespace nebrik
