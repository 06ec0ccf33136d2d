// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Gives playback the playlist model's first entry, next random pick and current position.
// GUI thread only.
#include "playback/PlaylistAccess.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {

class PlaylistBridge : public PlaylistAccess {
public:
    explicit PlaylistBridge(PlaylistModel& model) : model_(model) {}
    QByteArray chooseFirstEntry() override {
        return model_.ChooseEntry(true, std::nullopt).value_or(QByteArray());
    }
    bool pickNextEntry(QByteArray& fileName) override {
        const std::optional<QByteArray> next = model_.PickNextEntry();
        fileName = next.value_or(QByteArray());
        return next.has_value() && !fileName.isEmpty();
    }
    int currentItemPosition() const override { return model_.CurrentItem(); }
    int entryCount() const override { return model_.Count(); }

private:
    PlaylistModel& model_;
};

}  // namespace nebrik
