// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What playback needs of the playlist: the first entry, the next random pick and the position
// of the current entry. The main window connects it to the playlist model. GUI thread only.
#include <QByteArray>

namespace nebrik {

class PlaylistAccess {
public:
    virtual ~PlaylistAccess() = default;
    // The first entry's file name, which becomes the current entry; empty when there is none.
    virtual QByteArray chooseFirstEntry() = 0;
    // The next entry drawn at random; false (and nothing to play) when there is none.
    virtual bool pickNextEntry(QByteArray& fileName) = 0;
    // 0-based position of the current entry, or -1.
    virtual int currentItemPosition() const = 0;
    // How many entries the list holds.
    virtual int entryCount() const = 0;
};

}  // namespace nebrik
