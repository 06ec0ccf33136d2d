#include "playback/SongPresenter.h"

#include "core/AppTitle.h"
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
    connect(&controller_, &PlaybackController::songLoaded, this, &SongPresenter::showLoadedSong);
    connect(&controller_, &PlaybackController::songFailed, this, &SongPresenter::showError);
    connect(&controller_, &PlaybackController::subsongSelected, this,
            &SongPresenter::showSelectedSubsong);
}

void SongPresenter::showLoadedSong() {
    const bool failed = !controller_.LoadError().isEmpty();
    const bool stereo = controller_.SongInfo().Stereo;
    // A file that cannot play lights neither indicator.
    monoImageIndex_ = failed || stereo ? kMonoDark : kMonoLit;
    stereoImageIndex_ = !failed && stereo ? kStereoLit : kStereoDark;
    marqueeText_ = failed ? errorMarquee(controller_.LoadError()) : songMarquee();
    showingError_ = failed;
    Q_EMIT songShown();
    refreshCaption();
}

QString SongPresenter::songMarquee() const {
    const TsongInfo& info = controller_.SongInfo();
    QString text = leadBlanks() + QStringLiteral("*** ");
    const int position = controller_.loadedEntryPosition();
    if (position >= 0) text += QString::number(position + 1) + QStringLiteral(". ");
    text += info.Author + QStringLiteral(" - ") + info.Title + QStringLiteral(" ***");
    if (!controller_.LoadWarning().isEmpty())
        text += QStringLiteral(" (") + controller_.LoadWarning() + QLatin1Char(')');
    return text;
}

QString SongPresenter::errorMarquee(const QString& why) {
    return leadBlanks() + QStringLiteral("*** ERROR: ") + why + QStringLiteral(" ***");
}

// Stepping away from a subsong that could not play brings the song's title back.
void SongPresenter::showSelectedSubsong() {
    if (showingError_ && controller_.LoadError().isEmpty() && controller_.SongError().isEmpty())
        showLoadedSong();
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
    else if (!controller_.SongInfo().Title.isEmpty())
        setCaption(rolledUpCaption(controller_.SongInfo().Title));
}

void SongPresenter::setCaption(const QString& caption) {
    caption_ = caption;
    Q_EMIT captionChanged(caption_);
}

}  // namespace nebrik
