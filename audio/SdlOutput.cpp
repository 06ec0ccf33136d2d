// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/SdlOutput.h"

#include <SDL.h>

#include "audio/AudioTypes.h"

namespace nebrik::audio {

bool SdlOutput::open(int bufferFrames, Callback callback, void* user, std::string& error) {
    close();
    // SDL must leave SIGINT and SIGTERM to the program, which closes down in order on them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("Cannot start SDL audio: ") + SDL_GetError();
        return false;
    }
    // Set before the device is tried: if openDevice() fails, reopen() can still retry with the
    // stored settings, and close() still gives back the subsystem reference taken above.
    subsystemStarted_ = true;
    callback_ = callback;
    user_ = user;
    bufferFrames_ = bufferFrames;
    return openDevice(error);
}

bool SdlOutput::reopen(std::string& error) {
    if (!subsystemStarted_) {
        error = "SDL audio is not started";
        return false;
    }
    closeDevice();
    return openDevice(error);
}

bool SdlOutput::openDevice(std::string& error) {
    SDL_AudioSpec wanted{};
    wanted.freq = kSampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kChannels;
    // SDL holds this count in 16 bits, so bufferFrames must not exceed 65535; 65536 would wrap to
    // 0.
    wanted.samples = static_cast<Uint16>(bufferFrames_);
    wanted.callback = &SdlOutput::onAudio;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    // No changes allowed: SDL converts to whatever the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    // SDL returns 0 for failure, which is also this class's mark for having no device, so nothing
    // needs undoing.
    if (device_ == 0) {
        error = std::string("Cannot open the sound device: ") + SDL_GetError();
        return false;
    }
    return true;
}

void SdlOutput::closeDevice() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

void SdlOutput::close() {
    // The device goes first, while the subsystem it belongs to is still running.
    closeDevice();
    if (subsystemStarted_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystemStarted_ = false;
    }
}

void SdlOutput::setPaused(bool paused) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

// Does nothing without a device. The device must stay the same until the matching
// unlockCallback(), or the unlock would reach another one or none.
void SdlOutput::lockCallback() {
    if (device_ != 0) SDL_LockAudioDevice(device_);
}

void SdlOutput::unlockCallback() {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

// SDL counts bytes, the callback frames: with two 16-bit channels, 4096 bytes are 1024 frames.
void SdlOutput::onAudio(void* self, std::uint8_t* stream, int lengthBytes) {
    auto* output = static_cast<SdlOutput*>(self);
    output->callback_(output->user_, reinterpret_cast<std::int16_t*>(stream),
                      static_cast<std::size_t>(lengthBytes) / kBytesPerFrame);
}

}  // namespace nebrik::audio
