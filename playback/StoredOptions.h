// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The player's options as plain values: the one copy, held by the player. The song timer reads
// them, the settings file fills and saves them, the preferences window's check boxes show and set
// them. The defaults are those of a first run. GUI thread only.
#include "playback/PlayerOptions.h"

namespace nebrik {

class StoredOptions final : public PlayerOptions {
public:
    bool jumpToNextSong() const override { return jumpToNextSong_; }
    bool silenceDetection() const override { return silenceDetection_; }
    bool useSongLength() const override { return useSongLength_; }
    bool showAuthorAndTitle() const override { return showAuthorAndTitle_; }
    void setJumpToNextSong(bool on) override { jumpToNextSong_ = on; }
    void setSilenceDetection(bool on) override { silenceDetection_ = on; }
    void setUseSongLength(bool on) override { useSongLength_ = on; }
    void setShowAuthorAndTitle(bool on) override { showAuthorAndTitle_ = on; }

private:
    bool jumpToNextSong_ = false;
    bool silenceDetection_ = false;
    bool useSongLength_ = true;
    bool showAuthorAndTitle_ = false;
};

}  // namespace nebrik
