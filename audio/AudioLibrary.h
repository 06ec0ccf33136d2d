// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The audio library: sound output at 44100 Hz, 16-bit stereo through SDL2, pull streams, the
// seven effects and the FFT tap. Plain C++; no Qt.
//
// Threads: every public function is called from one control thread (the GUI thread). The
// library runs a mixing thread of its own (calls the stream callbacks and the effects, fills a
// ring prepared in advance) and SDL's device callback (copies from the ring, applies the
// volume, fills silence on an underrun). Neither of those allocates, does I/O or waits on the
// control thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "audio/AudioTypes.h"
#include "audio/EffectParams.h"

namespace nebrik::audio {

class AudioLibrary {
public:
    struct Options {
        bool openDevice = true;         // false: no SDL device; drive the mix with renderMix()
        int deviceBufferFrames = 1024;  // SDL device buffer
        int ringFrames = 2048;          // mixing thread -> device ring
        // With openDevice: a device that cannot be opened does not fail init. The library then
        // runs without sound (deviceError() says why) until pollDeviceEvents() finds one.
        bool deviceOptional = false;
    };

    // What pollDeviceEvents() did.
    enum class DeviceChange { None, Reopened, Lost };

    AudioLibrary();
    ~AudioLibrary();  // frees everything (as free())
    AudioLibrary(const AudioLibrary&) = delete;
    AudioLibrary& operator=(const AudioLibrary&) = delete;

    // Opens the output (SDL audio with the default device unless options say otherwise) and
    // starts the mixing thread. False when no device could be opened; lastError() says why.
    [[nodiscard]] bool init(const Options& options);
    [[nodiscard]] bool init() { return init(Options{}); }
    bool isInitialised() const;
    // Output running (device unpaused). Streams still need streamPlay().
    [[nodiscard]] bool start();
    // All channels stop at once: the ring is emptied, nothing more is pulled from any stream.
    void stop();
    // The device stops taking sound while everything else stays: what was mixed waits in the
    // ring, so resume() goes on with the very next sample. Only while the output runs; stop()
    // and start() end a pause.
    void pause();
    void resume();
    bool isPaused() const;
    // Stops and releases the device, the thread, every stream and effect.
    void free();

    int volume() const;                        // master volume 0..100 (100 at init)
    [[nodiscard]] bool setVolume(int volume);  // false when out of 0..100

    // A new pull stream (16-bit stereo, 44100 Hz). Streams that are not playing are freed when a
    // new one is created, so memory does not grow with songs played. 0 on failure.
    [[nodiscard]] StreamHandle streamCreate(StreamProc proc, void* user);
    // Starts the stream playing (and, with flush, from an empty ring). The library plays one
    // stream at a time: playing a stream stops any other.
    [[nodiscard]] bool streamPlay(StreamHandle stream, bool flush);
    ChannelState channelIsActive(StreamHandle stream) const;

    // 1024 FFT magnitudes of the last 2048 samples heard of the stream (after effects, before
    // the master volume; mono; Hann window); a full-scale sine on a bin centre reads about 1.0,
    // digital silence exactly 0. False (and zeros) for an unknown stream.
    [[nodiscard]] bool channelGetFFT2048(StreamHandle stream, float* magnitudes1024);
    // How far back the sound heard stays held for channelGetFFT2048At (frames, half a second):
    // a caller that looks only now and then can still take every window it missed.
    static constexpr std::size_t kHeardHistoryFrames = 22050;
    // Absolute position (frames since init) of the frame the listener hears now; it moves on
    // at the sample rate while sound plays.
    std::uint64_t heardFramePosition() const;
    // As channelGetFFT2048, of the 2048 samples heard just before `endFrame`, a position from
    // heardFramePosition() no more than kHeardHistoryFrames back. False (and zeros) for an
    // unknown stream or samples no longer held.
    [[nodiscard]] bool channelGetFFT2048At(StreamHandle stream, std::uint64_t endFrame,
                                           float* magnitudes1024);

    // Effects run in the order they were added. 0 when the stream is unknown or the type is.
    [[nodiscard]] EffectHandle channelSetFX(StreamHandle stream, EffectType type);
    [[nodiscard]] bool channelRemoveFX(StreamHandle stream, EffectHandle fx);
    // `record` points at the record of the effect's type (see EffectParams.h).
    [[nodiscard]] bool fxGetParameters(EffectHandle fx, void* record) const;
    // Refused (false, nothing changes) when any field is out of range.
    [[nodiscard]] bool fxSetParameters(EffectHandle fx, const void* record);

    // Without a device (Options::openDevice false): runs the mix synchronously for `frames`
    // frames into `out` exactly as the device callback would deliver it (volume applied).
    // Returns the frames written.
    [[nodiscard]] std::size_t renderMix(std::int16_t* out, std::size_t frames);

    const std::string& lastError() const;

    // Whether sound reaches a device now; when not, why (empty while one is open).
    bool hasDevice() const;
    const std::string& deviceError() const;
    // Takes SDL's device events (call it on a periodic tick): when the output device is gone (a
    // headset pulled out) or a device appears while none is open, the output is opened again on
    // the default device. Streams, effects and what was mixed stay: the song goes on where it was.
    [[nodiscard]] DeviceChange pollDeviceEvents();

    // What the library holds right now (for tests and benchmarks): live streams, effects on
    // them, objects waiting until the mixing thread has let go of them, and the device buffers
    // since init that came up short (partly silence) while a stream was playing.
    struct Usage {
        std::size_t streams = 0;
        std::size_t effects = 0;
        std::size_t retiredPending = 0;
        std::uint64_t underruns = 0;
        std::uint32_t outputDevice = 0;  // SDL's id of the open device; 0 when none
    };
    Usage usage() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace nebrik::audio
