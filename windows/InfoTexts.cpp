// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/InfoTexts.h"

namespace nebrik {

InfoTexts InfoTextsBeforeFirstSong() {
    return {QStringLiteral("Author :"), QStringLiteral("Title  :"), QStringLiteral("Datev  :"),
            QStringLiteral("Datev  :")};
}

InfoTexts InfoTextsFor(const TsongInfo& song) {
    return {QStringLiteral("Author : ") + song.Author, QStringLiteral("Title  : ") + song.Title,
            QStringLiteral("Date   : ") + song.Date,
            song.Stereo ? QStringLiteral("Stero") : QStringLiteral("Mono")};
}

}  // namespace nebrik
