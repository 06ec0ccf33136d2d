// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The four lines of the file information window, as plain texts: what they say before the first
// song and after a load. GUI thread only.
#include <QString>

#include "playlist/SongInfo.h"

namespace nebrik {

struct InfoTexts {
    QString author;    // Label1
    QString title;     // Label2
    QString date;      // Label3
    QString channels;  // Label4
};

// Before any song the window shows its bare prefixes; the third and fourth lines both read
// "Datev  :", as the window has always shipped.
InfoTexts InfoTextsBeforeFirstSong();

// "Author : ", "Title  : " and "Date   : " (nine characters, colon in the eighth place) joined
// with the song's fields; "Stero" for a stereo song, "Mono" otherwise.
InfoTexts InfoTextsFor(const TsongInfo& song);

}  // namespace nebrik
