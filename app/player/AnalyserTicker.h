// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The analyser's 35 ms tick: fetches the spectrum of the playing stream as it is heard, hands it
// to whoever listens (the silence test) and asks for an analyser frame while the analyser can be
// seen. The timer is single-shot and re-armed after each tick, so ticks never overlap.
// While the window cannot be seen (hidden, minimised or rolled up) no frame is drawn, and the
// tick stops altogether unless a listener needs the spectrum then too. GUI thread only.
#include <QObject>
#include <QTimer>
#include <array>

#include "audio/AudioLibrary.h"

namespace nebrik {

class PlaybackController;

class AnalyserTicker : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 35;

    AnalyserTicker(audio::AudioLibrary& audio, const PlaybackController& controller,
                   QObject* parent = nullptr);

    // Follows the controller: the analyser runs from the first Start on.
    void setRunning(bool running);
    // Whether the analyser box can be seen.
    void setShown(bool shown);
    // Whether spectrumFetched is wanted while nothing is shown.
    void setSpectrumWantedWhileHidden(bool wanted);

    bool isTicking() const { return timer_.isActive(); }
    int intervalMs() const { return timer_.interval(); }
    bool isShown() const { return shown_; }
    const float* FFTBuffer() const { return FFTBuffer_.data(); }

Q_SIGNALS:
    void spectrumFetched(const float* fft);  // every tick
    void frameDue(const float* fft);         // ticks while shown

private:
    void tick();
    bool shouldTick() const;
    void rearm();

    audio::AudioLibrary& audio_;
    const PlaybackController& controller_;
    QTimer timer_;
    bool running_ = false;
    bool shown_ = true;
    bool wantedWhileHidden_ = false;
    // The library's magnitudes and one spare value the analyser reads past the last bin.
    std::array<float, audio::kFftMagnitudes + 1> FFTBuffer_{};
};

}  // namespace nebrik
