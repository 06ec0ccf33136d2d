// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps the playlist's authors, titles and lengths filled: the names of entries as they join the
// list go to the title reader, and what it reads goes into the entries. GUI thread only.
#include <QObject>
#include <memory>
#include <string>

#include "playback/TitleReader.h"

namespace nebrik {

class PlaylistModel;

class PlaylistTitles : public QObject {
    Q_OBJECT

public:
    // The model must outlive this object.
    explicit PlaylistTitles(PlaylistModel& model, QObject* parent = nullptr);

    // Where the titles are kept between runs (TitleCache::defaultPath() for the program);
    // without one they are kept for this run only. Set before entries join the list.
    void setCachePath(std::string path);
    TitleReader& reader() { return *reader_; }

private:
    void entriesAdded(int first, int last);

    PlaylistModel& model_;
    std::unique_ptr<TitleReader> reader_;
};

}  // namespace nebrik
