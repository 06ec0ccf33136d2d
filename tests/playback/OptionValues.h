// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Options held in plain fields, standing in for the preferences window's check boxes.
#include "playback/PlayerOptions.h"

namespace nebrik::test {

struct OptionValues : PlayerOptions {
    bool jump = false;
    bool silence = false;
    bool songLength = true;
    bool titles = false;

    bool jumpToNextSong() const override { return jump; }
    bool silenceDetection() const override { return silence; }
    bool useSongLength() const override { return songLength; }
    bool showAuthorAndTitle() const override { return titles; }
    void setJumpToNextSong(bool on) override { jump = on; }
    void setSilenceDetection(bool on) override { silence = on; }
    void setUseSongLength(bool on) override { songLength = on; }
    void setShowAuthorAndTitle(bool on) override { titles = on; }
};

}  // namespace nebrik::test
