// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decoding library: a SAP decoder behind the entry points the player calls; the engine that
// emulates the tune is chosen by name (decoder/DecoderEngine.h).
// Plain C++; no Qt.
//
// Threads: LoadSapLibrary, UnloadSapLibrary, sapLoadMusicFile and sapPlaySong run on the control
// (GUI) thread; sapRenderBuffer runs on the audio library's mixing thread. A render never
// overlaps a load or a subsong change and never waits: while the decoder is being swapped or
// restarted it renders silence.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace nebrik {

// What a load tells the caller; the text belongs to the library and stays valid until its
// next load.
struct TSapMusicInfo {
    std::int32_t SongCount = -1;       // number of subsongs; -1 counts as one
    std::int32_t DefaultSong = -1;     // 0-based first subsong; -1 counts as 0
    const char* HeaderText = nullptr;  // AUTHOR, NAME and DATE lines, CR LF separated
    std::uint32_t Spare = 0;
    std::uint32_t Stereo = 0;  // non-zero low byte: stereo
};

class SapLibrary {
public:
    SapLibrary();
    ~SapLibrary();
    SapLibrary(const SapLibrary&) = delete;
    SapLibrary& operator=(const SapLibrary&) = delete;

    // The engine that plays files from the next LoadSapLibrary on (decoderEngineNames() lists
    // them; the first is the default). False for an unknown name, which changes nothing; a loaded
    // library is loaded again with the new engine.
    [[nodiscard]] bool selectEngine(std::string_view name);
    const std::string& engineName() const;
    // How many subsong emulations have been started since construction (a load or a subsong
    // change starts one; the trial play at load reuses it).
    int emulationsStarted() const;

    // Creates the decoder. False with lastError() when it cannot be created.
    [[nodiscard]] bool LoadSapLibrary();
    void UnloadSapLibrary();
    bool isLoaded() const;

    // Loads a file and makes its default subsong the one rendered. On failure returns nullptr,
    // lastError() says why in words a user understands, and nothing is rendered but silence.
    // lastWarning() holds a decoder warning (truncated data, illegal instruction) or is empty.
    // The header is checked before the emulator sees the file, and the default subsong is
    // played for two seconds off the audio path, so a tune that crashes at once is an error.
    const TSapMusicInfo* sapLoadMusicFile(const char* path);
    // Restarts the given 0-based subsong (held to the file's songs) from its beginning; harmless
    // before any load. A subsong that crashes the emulator renders silence and sets
    // lastWarning(); otherwise lastWarning() is cleared or holds the subsong's own warning.
    void sapPlaySong(std::int32_t song);
    // Plays the current subsong on from `positionMs` after its beginning: a fresh emulation is
    // started and run forward to that place here, off the audio path, and then swapped in, so
    // the sound goes on without a gap. False when nothing plays or the subsong stops before that
    // place (lastWarning() says why); what played before goes on then.
    [[nodiscard]] bool sapSeek(std::int64_t positionMs);
    // Fills `frames` stereo frames (16-bit, 44100 Hz) at `buffer`; silence when nothing is
    // loaded or the decoder is busy. Real-time safe.
    void sapRenderBuffer(std::int16_t* buffer, std::int32_t frames) noexcept;

    // True when the current subsong cannot play: sapPlaySong found it crashing the emulator
    // (lastWarning() says why). Cleared by a load or a subsong that plays.
    bool songFailed() const;
    // The mixing thread only flags a tune that stops the emulation while it plays; the control
    // thread asks here on its next tick. True once per failure, with the decoder's reason.
    bool takeRenderFailure(std::string& why);

    // The 0-based subsong's own length in milliseconds as the file's TIME lines give it; -1 when
    // the file gives none (or an unreadable one) or nothing is loaded.
    std::int32_t songLengthMs(std::int32_t song) const;

    const std::string& lastError() const;
    const std::string& lastWarning() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace nebrik
