// SPDX-License-Identifier: GPL-3.0-or-later
// The audio library: handles, streams and effects on the control thread; the sound path itself
// is the Mixer (producer on the mixing thread, consumer in the device callback).
#include "audio/AudioLibrary.h"

#include <SDL.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/FftAnalyser.h"
#include "audio/Mixer.h"
#include "audio/Reclaimer.h"
#include "audio/SdlOutput.h"
#include "audio/StreamState.h"

namespace nebrik::audio {
namespace {

// Handles are never reused while the program runs, not even across libraries, so a stale handle
// can never reach a newer object.
std::atomic<std::uint32_t> lastHandle{0};

std::uint32_t newHandle() {
    std::uint32_t handle = lastHandle.fetch_add(1, std::memory_order_relaxed) + 1;
    while (handle == 0) handle = lastHandle.fetch_add(1, std::memory_order_relaxed) + 1;
    return handle;
}

// Read through the vDSO: no system call, safe on the device callback.
std::uint64_t steadyNowNs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

constexpr int kMixerIdleWaitMs = 100;  // only a safety net: the device and the control wake it
constexpr int kMinDeviceBufferFrames = 64;
constexpr int kMaxDeviceBufferFrames = 16384;
constexpr int kMaxRingFrames = 1 << 16;

}  // namespace

struct AudioLibrary::Impl {
    Options options;
    bool initialised = false;
    int volume = 100;
    std::string lastError;

    std::unique_ptr<Mixer> mixer;
    std::unique_ptr<Reclaimer> reclaimer;  // refers to mixer's activity: dies first
    std::unique_ptr<FftAnalyser> analyser;
    std::vector<std::unique_ptr<Stream>> streams;
    std::array<float, FftAnalyser::kWindowSamples> spectrumSamples{};

    SdlOutput output;
    std::string deviceError;
    bool eventsStarted = false;
    bool outputRunning = false;  // start() was called and stop() not since: the device plays
    bool outputPaused = false;   // pause() was called and neither resume() nor stop() since
    std::thread mixThread;
    std::atomic<bool> quitMixing{false};
    SDL_sem* wakeMixer = nullptr;

    bool fail(std::string message) {
        lastError = std::move(message);
        return false;
    }

    Stream* findStream(StreamHandle handle) const {
        for (const auto& stream : streams) {
            if (stream->handle == handle) return stream.get();
        }
        return nullptr;
    }

    std::pair<Stream*, EffectNode*> findEffect(EffectHandle handle) const {
        for (const auto& stream : streams) {
            if (EffectNode* node = stream->findEffect(handle)) return {stream.get(), node};
        }
        return {nullptr, nullptr};
    }

    void wake() {
        if (wakeMixer) SDL_SemPost(wakeMixer);
    }

    // Device callback: copies out, then lets the mixing thread refill what was taken.
    static void onDevice(void* self, std::int16_t* out, std::size_t frames) {
        auto* impl = static_cast<Impl*>(self);
        impl->mixer->deliver(out, frames);
        impl->mixer->noteDelivery(steadyNowNs(), frames);
        if (SDL_SemValue(impl->wakeMixer) == 0) SDL_SemPost(impl->wakeMixer);
    }

    void mixLoop() {
        pthread_setname_np(pthread_self(), "nebrik-mix");
        // Ahead of ordinary threads where the system allows it; without it the ring still covers
        // the usual scheduling delays.
        SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
        while (!quitMixing.load(std::memory_order_acquire)) {
            while (!quitMixing.load(std::memory_order_relaxed) && mixer->produceBlock()) {
            }
            SDL_SemWaitTimeout(wakeMixer, kMixerIdleWaitMs);
        }
    }

    bool startDeviceAndThread() {
        wakeMixer = SDL_CreateSemaphore(0);
        if (!wakeMixer) return fail(std::string("Cannot create a semaphore: ") + SDL_GetError());
        // Device hot-plug arrives as SDL events, which need SDL's event queue. SDL must leave
        // SIGINT and SIGTERM to the program, which closes down in order on them.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        eventsStarted = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
        deviceError.clear();
        if (!output.open(options.deviceBufferFrames, &Impl::onDevice, this, deviceError) &&
            !options.deviceOptional) {
            lastError = deviceError;
            output.close();
            stopEvents();
            SDL_DestroySemaphore(wakeMixer);
            wakeMixer = nullptr;
            return false;
        }
        quitMixing.store(false);
        mixThread = std::thread([this] { mixLoop(); });
        return true;
    }

    void stopEvents() {
        if (eventsStarted) SDL_QuitSubSystem(SDL_INIT_EVENTS);
        eventsStarted = false;
    }

    void stopDeviceAndThread() {
        output.close();  // after this the device callback never runs again
        stopEvents();
        if (mixThread.joinable()) {
            quitMixing.store(true, std::memory_order_release);
            wake();
            mixThread.join();
        }
        if (wakeMixer) {
            SDL_DestroySemaphore(wakeMixer);
            wakeMixer = nullptr;
        }
    }

    void stopAll() {
        for (const auto& stream : streams) stream->state.store(ChannelState::Stopped);
        mixer->setPlaying(nullptr, true);
        mixer->setRunning(false);
        waitForBlockInProgress();
        outputRunning = false;
        outputPaused = false;
        output.setPaused(true);  // returns once the callback is not running
        mixer->dropStaleBlocks();
    }

    // A block the mixing thread began before the stream was unpublished may still be pulling
    // it; once that block is done nothing more is pulled. A block never waits on this thread
    // (stream callbacks and effects never block), so this wait is at most one block long.
    void waitForBlockInProgress() const {
        const MixActivity& activity = mixer->activity();
        const std::uint64_t then = activity.snapshot();
        while (!MixActivity::passed(then, activity.snapshot())) std::this_thread::yield();
    }

    // Empties the ring of what was made before a flush, standing in for the consumer: with the
    // callback held off, so that fresh sound follows without a gap.
    void dropStaleBlocks() {
        output.lockCallback();
        mixer->dropStaleBlocks();
        output.unlockCallback();
    }
};

AudioLibrary::AudioLibrary() : impl_(std::make_unique<Impl>()) {}

AudioLibrary::~AudioLibrary() { free(); }

bool AudioLibrary::init(const Options& options) {
    Impl& d = *impl_;
    if (d.initialised) return d.fail("The audio library is already initialised");
    if (options.deviceBufferFrames < kMinDeviceBufferFrames ||
        options.deviceBufferFrames > kMaxDeviceBufferFrames || options.ringFrames < 1 ||
        options.ringFrames > kMaxRingFrames) {
        return d.fail("Invalid audio buffer sizes");
    }
    d.options = options;
    d.volume = 100;
    if (!d.analyser) d.analyser = std::make_unique<FftAnalyser>();
    d.mixer = std::make_unique<Mixer>(static_cast<std::size_t>(options.ringFrames),
                                      FftAnalyser::kWindowSamples + kHeardHistoryFrames);
    d.reclaimer = std::make_unique<Reclaimer>(d.mixer->activity());
    if (options.openDevice && !d.startDeviceAndThread()) {
        d.reclaimer.reset();
        d.mixer.reset();
        return false;
    }
    d.initialised = true;
    d.lastError.clear();
    return true;
}

bool AudioLibrary::isInitialised() const { return impl_->initialised; }

bool AudioLibrary::start() {
    Impl& d = *impl_;
    if (!d.initialised) return d.fail("The audio library is not initialised");
    // A block the mixing thread was finishing as stop() came may still be queued.
    d.dropStaleBlocks();
    d.mixer->setRunning(true);
    d.outputRunning = true;
    d.outputPaused = false;
    d.output.setPaused(false);
    d.wake();
    return true;
}

void AudioLibrary::pause() {
    Impl& d = *impl_;
    if (!d.initialised || !d.outputRunning) return;
    d.outputPaused = true;
    d.output.setPaused(true);
}

void AudioLibrary::resume() {
    Impl& d = *impl_;
    if (!d.initialised || !d.outputPaused) return;
    d.outputPaused = false;
    d.output.setPaused(false);
    d.wake();
}

bool AudioLibrary::isPaused() const { return impl_->outputPaused; }

void AudioLibrary::stop() {
    Impl& d = *impl_;
    if (!d.initialised) return;
    d.stopAll();
    d.reclaimer->collect();
}

void AudioLibrary::free() {
    Impl& d = *impl_;
    if (!d.initialised) return;
    d.stopAll();
    d.stopDeviceAndThread();
    // Nothing runs the mix any more: everything can go at once.
    d.streams.clear();
    d.reclaimer.reset();
    d.mixer.reset();
    d.initialised = false;
}

int AudioLibrary::volume() const { return impl_->volume; }

bool AudioLibrary::setVolume(int volume) {
    Impl& d = *impl_;
    if (volume < 0 || volume > 100) return d.fail("The volume must lie within 0..100");
    d.volume = volume;
    if (d.mixer) d.mixer->setVolume(volume);
    return true;
}

StreamHandle AudioLibrary::streamCreate(StreamProc proc, void* user) {
    Impl& d = *impl_;
    if (!d.initialised) return d.fail("The audio library is not initialised"), 0;
    if (!proc) return d.fail("A stream needs a data callback"), 0;
    // Streams that do not play are done with: free them so memory does not grow with songs.
    for (auto it = d.streams.begin(); it != d.streams.end();) {
        if ((*it)->state.load() != ChannelState::Playing) {
            d.reclaimer->retire(std::move(*it));
            it = d.streams.erase(it);
        } else {
            ++it;
        }
    }
    const StreamHandle handle = newHandle();
    d.streams.push_back(std::make_unique<Stream>(handle, proc, user));
    return handle;
}

bool AudioLibrary::streamPlay(StreamHandle stream, bool flush) {
    Impl& d = *impl_;
    Stream* target = d.findStream(stream);
    if (!target) return d.fail("Unknown stream");
    Stream* previous = d.mixer->playing();
    if (previous && previous != target) previous->state.store(ChannelState::Stopped);
    target->state.store(ChannelState::Playing);
    d.mixer->setPlaying(target, flush);
    if (flush) d.dropStaleBlocks();
    d.wake();
    d.reclaimer->collect();
    return true;
}

ChannelState AudioLibrary::channelIsActive(StreamHandle stream) const {
    const Stream* target = impl_->findStream(stream);
    return target ? target->state.load() : ChannelState::Stopped;
}

bool AudioLibrary::channelGetFFT2048(StreamHandle stream, float* magnitudes1024) {
    Impl& d = *impl_;
    if (!magnitudes1024) return false;
    std::fill(magnitudes1024, magnitudes1024 + FftAnalyser::kBins, 0.0f);
    const Stream* target = d.findStream(stream);
    if (!target) return d.fail("Unknown stream");
    if (target->state.load() != ChannelState::Playing) return true;
    // A read overtaken by the writer is retried once; after that this frame stays empty.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (d.mixer->tap().read(d.mixer->heardFramesAt(steadyNowNs()), d.spectrumSamples.data(),
                                d.spectrumSamples.size())) {
            d.analyser->magnitudes(d.spectrumSamples.data(), magnitudes1024);
            return true;
        }
    }
    return true;
}

std::uint64_t AudioLibrary::heardFramePosition() const {
    return impl_->mixer ? impl_->mixer->heardFramesAt(steadyNowNs()) : 0;
}

bool AudioLibrary::channelGetFFT2048At(StreamHandle stream, std::uint64_t endFrame,
                                       float* magnitudes1024) {
    Impl& d = *impl_;
    if (!magnitudes1024) return false;
    std::fill(magnitudes1024, magnitudes1024 + FftAnalyser::kBins, 0.0f);
    const Stream* target = d.findStream(stream);
    if (!target) return d.fail("Unknown stream");
    if (target->state.load() != ChannelState::Playing) return true;
    if (!d.mixer->tap().read(endFrame, d.spectrumSamples.data(), d.spectrumSamples.size()))
        return d.fail("The sound before that position is no longer held");
    d.analyser->magnitudes(d.spectrumSamples.data(), magnitudes1024);
    return true;
}

EffectHandle AudioLibrary::channelSetFX(StreamHandle stream, EffectType type) {
    Impl& d = *impl_;
    Stream* target = d.findStream(stream);
    if (!target) return d.fail("Unknown stream"), 0;
    const std::size_t recordSize = paramRecordSize(type);
    if (recordSize == 0) return d.fail("Unknown effect type"), 0;
    if (!target->hasRoomForEffect()) return d.fail("Too many effects on one stream"), 0;
    std::unique_ptr<EffectProcessor> processor;
    try {
        processor = createEffectProcessor(type);
    } catch (const std::exception& e) {
        return d.fail(std::string("Cannot create the effect: ") + e.what()), 0;
    }
    if (!processor) return d.fail("This effect is not available"), 0;

    const EffectHandle handle = newHandle();
    auto node = std::make_unique<EffectNode>(handle, type, std::move(processor));
    std::array<unsigned char, kMaxParamRecordBytes> defaults{};
    defaultParams(type, defaults.data());
    node->publishParameters(defaults.data(), recordSize);
    d.reclaimer->retire(target->addEffect(std::move(node)));
    return handle;
}

bool AudioLibrary::channelRemoveFX(StreamHandle stream, EffectHandle fx) {
    Impl& d = *impl_;
    Stream* target = d.findStream(stream);
    if (!target) return d.fail("Unknown stream");
    std::unique_ptr<EffectNode> removed;
    std::unique_ptr<EffectChain> replaced = target->removeEffect(fx, removed);
    if (!removed) return d.fail("Unknown effect");
    d.reclaimer->retire(std::move(replaced));
    d.reclaimer->retire(std::move(removed));
    return true;
}

bool AudioLibrary::fxGetParameters(EffectHandle fx, void* record) const {
    const EffectNode* node = impl_->findEffect(fx).second;
    if (!node || !record) return false;
    std::memcpy(record, node->accepted().bytes, paramRecordSize(node->type()));
    return true;
}

bool AudioLibrary::fxSetParameters(EffectHandle fx, const void* record) {
    Impl& d = *impl_;
    EffectNode* node = d.findEffect(fx).second;
    if (!node) return d.fail("Unknown effect");
    if (!record) return d.fail("No parameters given");
    if (!paramsInRange(node->type(), record)) return d.fail("A parameter is out of range");
    d.reclaimer->retire(node->publishParameters(record, paramRecordSize(node->type())));
    return true;
}

std::size_t AudioLibrary::renderMix(std::int16_t* out, std::size_t frames) {
    Impl& d = *impl_;
    if (!d.initialised || d.options.openDevice || !out) {
        d.fail("renderMix needs a library initialised without a device");
        return 0;
    }
    // The same two halves as with a device, run in turn: fill the ring, let the "device" take
    // one of its buffers.
    if (d.outputPaused) {
        // A paused device takes nothing: the ring keeps what follows.
        std::fill(out, out + 2 * frames, std::int16_t{0});
        return frames;
    }
    const auto deviceFrames = static_cast<std::size_t>(d.options.deviceBufferFrames);
    for (std::size_t done = 0; done < frames;) {
        d.mixer->dropStaleBlocks();
        while (d.mixer->produceBlock()) {
        }
        const std::size_t n = std::min(deviceFrames, frames - done);
        d.mixer->deliver(out + 2 * done, n);
        done += n;
    }
    d.reclaimer->collect();
    return frames;
}

bool AudioLibrary::hasDevice() const { return impl_->output.isOpen(); }

const std::string& AudioLibrary::deviceError() const { return impl_->deviceError; }

AudioLibrary::DeviceChange AudioLibrary::pollDeviceEvents() {
    Impl& d = *impl_;
    if (!d.initialised || !d.options.openDevice || !d.eventsStarted) return DeviceChange::None;
    bool oursRemoved = false;
    bool added = false;
    SDL_Event events[16];
    for (int got; (got = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_AUDIODEVICEADDED,
                                        SDL_AUDIODEVICEREMOVED)) > 0;) {
        for (int i = 0; i < got; ++i) {
            const SDL_AudioDeviceEvent& event = events[i].adevice;
            if (event.iscapture != 0) continue;
            if (event.type == SDL_AUDIODEVICEREMOVED && event.which == d.output.deviceId())
                oursRemoved = true;
            if (event.type == SDL_AUDIODEVICEADDED) added = true;
        }
    }
    if (!oursRemoved && !(added && !d.output.isOpen())) return DeviceChange::None;
    d.deviceError.clear();
    if (!d.output.reopen(d.deviceError)) return DeviceChange::Lost;
    // The ring still holds what was mixed; the new device takes it from there.
    d.output.setPaused(!d.outputRunning || d.outputPaused);
    return DeviceChange::Reopened;
}

const std::string& AudioLibrary::lastError() const { return impl_->lastError; }

AudioLibrary::Usage AudioLibrary::usage() const {
    const Impl& d = *impl_;
    Usage result;
    result.streams = d.streams.size();
    for (const auto& stream : d.streams) result.effects += stream->effects().size();
    result.retiredPending = d.reclaimer ? d.reclaimer->pending() : 0;
    result.underruns = d.mixer ? d.mixer->underruns() : 0;
    result.outputDevice = d.output.deviceId();
    return result;
}

}  // namespace nebrik::audio
