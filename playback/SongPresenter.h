// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Turns the controller's song state into what the main window shows of it: the window caption,
// the scrolling title and which of the mono/stereo indicators is lit. The player owns one; the
// main window tells it when the window rolls up or down, and maps the indicators to pictures.
// GUI thread only.
#include <QObject>
#include <QString>

#include "playback/SongState.h"

namespace nebrik {

class PlaybackController;

// The lit indicator: a file that cannot play lights neither.
enum class ChannelIndicator { None, Mono, Stereo };

class SongPresenter : public QObject {
    Q_OBJECT
public:
    explicit SongPresenter(const PlaybackController& controller, QObject* parent = nullptr);

    const QString& MarqueeText() const { return marqueeText_; }
    ChannelIndicator channels() const { return channels_; }
    const QString& caption() const { return caption_; }

    bool RolledUp() const { return rolledUp_; }
    // Rolling up shows the song's title in the caption (when there is one); unrolling brings
    // the application title back.
    void setRolledUp(bool rolledUp);
    // Says in the scrolling title why something from outside was refused ("*** ERROR: ... ***"),
    // until the next song is shown; the song and its indicators stay as they are.
    void showError(const QString& why);

Q_SIGNALS:
    void songShown();  // marquee text and indicator are new
    void captionChanged(const QString& caption);

private:
    void songChanged(SongChange change);
    void showLoadedSong();
    void showSelectedSubsong();
    QString songMarquee() const;
    static QString errorMarquee(const QString& why);
    void refreshCaption();
    void setCaption(const QString& caption);

    const PlaybackController& controller_;
    QString marqueeText_;
    ChannelIndicator channels_ = ChannelIndicator::None;
    QString caption_;
    bool rolledUp_ = false;
    bool showingError_ = false;
};

}  // namespace nebrik
