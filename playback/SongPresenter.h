#pragma once
// Turns the controller's song state into what the main window shows of it: the window caption,
// the scrolling title and the two mono/stereo indicator pictures. The main window owns one and
// tells it when the window rolls up or down. GUI thread only.
#include <QObject>
#include <QString>

namespace nebrik {

class PlaybackController;

// Pictures of the display's mono/stereo image list, in its order.
enum IndicatorPicture : int {
    kStereoLit = 0,
    kStereoDark = 1,
    kMonoLit = 2,
    kMonoDark = 3,
};

class SongPresenter : public QObject {
    Q_OBJECT
public:
    explicit SongPresenter(const PlaybackController& controller, QObject* parent = nullptr);

    const QString& MarqueeText() const { return marqueeText_; }
    int MonoImageIndex() const { return monoImageIndex_; }
    int StereoImageIndex() const { return stereoImageIndex_; }
    const QString& caption() const { return caption_; }

    bool RolledUp() const { return rolledUp_; }
    // Rolling up shows the song's title in the caption (when there is one); unrolling brings
    // the application title back.
    void setRolledUp(bool rolledUp);
    // Says in the scrolling title why something from outside was refused ("*** ERROR: ... ***"),
    // until the next song is shown; the song and its indicators stay as they are.
    void showError(const QString& why);

Q_SIGNALS:
    void songShown();  // marquee text and indicators are new
    void captionChanged(const QString& caption);

private:
    void showLoadedSong();
    void showSelectedSubsong();
    QString songMarquee() const;
    static QString errorMarquee(const QString& why);
    void refreshCaption();
    void setCaption(const QString& caption);

    const PlaybackController& controller_;
    QString marqueeText_;
    int monoImageIndex_ = kMonoDark;
    int stereoImageIndex_ = kStereoDark;
    QString caption_;
    bool rolledUp_ = false;
    bool showingError_ = false;
};

}  // namespace nebrik
