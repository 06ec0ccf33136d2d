// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What the player knows of a loaded tune: filled from the file's header on every load, read by
// the display and the information window. GUI thread only.
#include <QString>

namespace nebrik {

struct TsongInfo {
    QString Author;
    QString Title;
    QString Date;
    bool Stereo = false;
};

}  // namespace nebrik
