// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The SDL2 output device: 44100 Hz, signed 16-bit stereo in native byte order.
// Threads: open/close/setPaused on the control thread; the callback runs on SDL's audio thread.
#include <cstddef>
#include <cstdint>
#include <string>

namespace nebrik::audio {

class SdlOutput {
public:
    using Callback = void (*)(void* user, std::int16_t* out, std::size_t frames);

    SdlOutput() = default;
    ~SdlOutput() { close(); }
    SdlOutput(const SdlOutput&) = delete;
    SdlOutput& operator=(const SdlOutput&) = delete;

    // Opens the default device, paused. False with `error` set when it cannot; SDL audio then
    // stays started when it could be, so that a device appearing later is reported.
    [[nodiscard]] bool open(int bufferFrames, Callback callback, void* user, std::string& error);
    // Closes the device (if any) and opens the default one again with the same settings, paused:
    // after a device was pulled out or one appeared.
    [[nodiscard]] bool reopen(std::string& error);
    // Waits for a running callback to return, so after close() it is never called again.
    void close();
    std::uint32_t deviceId() const { return device_; }
    void setPaused(bool paused);
    // Holds the callback off (it waits at most for the holder's few instructions).
    void lockCallback();
    void unlockCallback();
    bool isOpen() const { return device_ != 0; }

private:
    static void onAudio(void* self, std::uint8_t* stream, int lengthBytes);

    [[nodiscard]] bool openDevice(std::string& error);
    void closeDevice();

    std::uint32_t device_ = 0;
    int bufferFrames_ = 0;
    bool subsystemStarted_ = false;
    Callback callback_ = nullptr;
    void* user_ = nullptr;
};

}  // namespace nebrik::audio
