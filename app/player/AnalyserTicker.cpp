// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/player/AnalyserTicker.h"

#include "playback/PlaybackController.h"

namespace nebrik {

AnalyserTicker::AnalyserTicker(audio::AudioLibrary& audio, const PlaybackController& controller,
                               QObject* parent)
    : QObject(parent), audio_(audio), controller_(controller) {
    timer_.setSingleShot(true);
    timer_.setInterval(kIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &AnalyserTicker::tick);
}

void AnalyserTicker::setRunning(bool running) {
    running_ = running;
    rearm();
}

void AnalyserTicker::setShown(bool shown) {
    shown_ = shown;
    rearm();
}

void AnalyserTicker::setSpectrumWantedWhileHidden(bool wanted) {
    wantedWhileHidden_ = wanted;
    rearm();
}

bool AnalyserTicker::shouldTick() const { return running_ && (shown_ || wantedWhileHidden_); }

void AnalyserTicker::rearm() {
    if (!shouldTick())
        timer_.stop();
    else if (!timer_.isActive())
        timer_.start();
}

void AnalyserTicker::tick() {
    const audio::StreamHandle stream = controller_.StreamHandle();
    if (audio_.channelIsActive(stream) != audio::ChannelState::Playing ||
        !audio_.channelGetFFT2048(stream, FFTBuffer_.data()))
        FFTBuffer_.fill(0.0f);
    Q_EMIT spectrumFetched(FFTBuffer_.data());
    if (shown_) Q_EMIT frameDue(FFTBuffer_.data());
    rearm();
}

}  // namespace nebrik
