// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's options as the song timer, the settings file and the preferences window see them.
// The player holds them (StoredOptions); nothing else keeps a copy. GUI thread only.
namespace nebrik {

class PlayerOptions {
public:
    virtual ~PlayerOptions() = default;

    // Move on once the song has played longer than the song time.
    virtual bool jumpToNextSong() const = 0;
    // Move on after a little more than a second of silence.
    virtual bool silenceDetection() const = 0;
    // With jumpToNextSong: a subsong whose file gives its length ends there instead.
    virtual bool useSongLength() const = 0;
    // The playlist's rows read "N. Author - Title" with the length at the right.
    virtual bool showAuthorAndTitle() const = 0;

    virtual void setJumpToNextSong(bool on) = 0;
    virtual void setSilenceDetection(bool on) = 0;
    virtual void setUseSongLength(bool on) = 0;
    virtual void setShowAuthorAndTitle(bool on) = 0;
};

}  // namespace nebrik
