// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Fills the song information from the decoder's header text (AUTHOR, NAME and DATE lines).
#include <cstdint>

#include "playlist/SongInfo.h"

namespace nebrik {

// Splits `headerText` into lines at CR, LF or CR LF and fills `info` in two independent groups:
// Author (line 1 less 7 characters), Title (line 2 less 5), Stereo (low byte of `stereo`); and
// Date (line 3 less 6 characters and its last one). A group stops at the first missing line;
// a line shorter than the cut gives an empty text. Fields a group does not reach are cleared,
// so that no field keeps the previous song's value.
void fillSongInfo(TsongInfo& info, const char* headerText, std::uint32_t stereo);

}  // namespace nebrik
