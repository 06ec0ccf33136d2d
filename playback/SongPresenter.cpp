// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/SongPresenter.h"

#include "core/ApplicationTitle.h"
#include "playback/PlaybackController.h"

namespace nebrik {
namespace {

// The title runs in from the right: the strip shows 30 characters.
constexpr int kMarqueeLeadBlanks = 30;

QString leadBlanks() { return QString(kMarqueeLeadBlanks, QLatin1Char(' ')); }

QString rolledUpCaption(const QString& title) { return QStringLiteral(" Nebrik - ") + title; }

}  // namespace

SongPresenter::SongPresenter(const PlaybackController& controller, QObject* parent)
    : QObject(parent),
      controller_(controller),
      marqueeText_(leadBlanks() + kAppTitle),
      caption_(kAppTitle) {
    connect(&controller_, &PlaybackController::songChanged, this, &SongPresenter::songChanged);
}

void SongPresenter::songChanged(SongChange change) {
    switch (change) {
        case SongChange::Loaded:
            showLoadedSong();
            break;
        case SongChange::SubsongSelected:
            showSelectedSubsong();
            break;
        case SongChange::Failed:
            showError(controller_.song().songError);
            break;
    }
}

void SongPresenter::showLoadedSong() {
    const SongState& song = controller_.song();
    const bool failed = !song.loadError.isEmpty();
    if (failed)
        channels_ = ChannelIndicator::None;
    else
        channels_ = song.stereo() ? ChannelIndicator::Stereo : ChannelIndicator::Mono;
    marqueeText_ = failed ? errorMarquee(song.loadError) : songMarquee();
    showingError_ = failed;
    Q_EMIT songShown();
    refreshCaption();
}

QString SongPresenter::songMarquee() const {
    const SongState& song = controller_.song();
    QString text = leadBlanks() + QStringLiteral("*** ");
    if (song.entryPosition >= 0)
        text += QString::number(song.entryPosition + 1) + QStringLiteral(". ");
    text += song.info.Author + QStringLiteral(" - ") + song.info.Title + QStringLiteral(" ***");
    if (!song.loadWarning.isEmpty())
        text += QStringLiteral(" (") + song.loadWarning + QLatin1Char(')');
    // What the player passed over to get here, so the error is not lost with the moment it showed.
    for (const QString& skipped : song.skipped)
        text += QStringLiteral(" (skipped ") + skipped + QLatin1Char(')');
    return text;
}

QString SongPresenter::errorMarquee(const QString& why) {
    return leadBlanks() + QStringLiteral("*** ERROR: ") + why + QStringLiteral(" ***");
}

// Stepping away from a subsong that could not play brings the song's title back.
void SongPresenter::showSelectedSubsong() {
    if (showingError_ && controller_.song().playable()) showLoadedSong();
}

void SongPresenter::showError(const QString& why) {
    marqueeText_ = errorMarquee(why);
    showingError_ = true;
    Q_EMIT songShown();
}

void SongPresenter::setRolledUp(bool rolledUp) {
    rolledUp_ = rolledUp;
    refreshCaption();
}

// Unrolled, the caption is the application title; rolled up, the song's title when it has one,
// and otherwise the caption stays as it was.
void SongPresenter::refreshCaption() {
    if (!rolledUp_)
        setCaption(kAppTitle);
    else if (!controller_.song().info.Title.isEmpty())
        setCaption(rolledUpCaption(controller_.song().info.Title));
}

void SongPresenter::setCaption(const QString& caption) {
    caption_ = caption;
    Q_EMIT captionChanged(caption_);
}

}  // namespace nebrik
