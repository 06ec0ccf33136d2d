// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which subsong of the loaded file plays, and what the Prev and Next subsong buttons may do
// from there. Plain value; GUI thread only.

namespace nebrik {

struct SubsongPosition {
    int CurrentSong = 0;
    int LastSong = 0;

    // A step of +1 moves to the next subsong unless the last one already plays, -1 to the
    // previous one unless the first plays; 0 stays.
    SubsongPosition stepped(int step) const {
        SubsongPosition next = *this;
        if (step == 1 && next.CurrentSong < next.LastSong) ++next.CurrentSong;
        if (step == -1 && next.CurrentSong > 0) --next.CurrentSong;
        return next;
    }
    bool prevEnabled() const { return LastSong != 0 && CurrentSong > 0; }
    bool nextEnabled() const { return LastSong != 0 && CurrentSong < LastSong; }
};

}  // namespace nebrik
