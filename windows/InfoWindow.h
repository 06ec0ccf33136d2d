// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The file information window: author, title and date of the loaded tune and whether it is
// stereo, in a small frameless window that sits at the main window's right edge (unless another
// open window of the player holds that place) and follows it once it has been opened. Created
// once, hidden rather than destroyed. GUI thread only.
#include <QWidget>
#include <functional>

#include "playback/SongState.h"
#include "playlist/SongInfo.h"
#include "windows/InfoFollow.h"

class QAbstractButton;

namespace nebrik {

class CaptionBar;
class PixelLabel;
struct InfoTexts;

class InfoWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 225;
    static constexpr int kClientHeight = 125;

    // Where the window goes when it opens, given the place it wants (frame geometry).
    using Placement = std::function<QRect(const QRect& wanted)>;

    // `mainWindow` is the window it stands beside; it must outlive this window.
    explicit InfoWindow(QWidget& mainWindow, QWidget* parent = nullptr);

    // Without one the window opens right beside the main window.
    void setPlacement(Placement placement) { placement_ = std::move(placement); }

    // Fills the four lines from the loaded song; called after every load, shown or not.
    void ShowSongInfo(const TsongInfo& song);
    // A new song state: the song's lines after a load, and below them, after every change, which
    // subsong plays, of how many, and its own length.
    void followSong(const SongState& song, SongChange change);
    // The main window moved to (x, y): once opened, this window keeps its distance from it.
    void PlaceBesideMain(int x, int y);
    // Closes the window when it is shown, otherwise opens it beside the main window (or where the
    // placement puts it).
    void acInfoExecute();

    bool FollowsMain() const { return follow_.FollowsMain; }
    PixelLabel* label(int k) const;  // 1..5, as Label1..Label5
    QAbstractButton* closeButton() const { return SpeedButton1; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void FormCreate();
    void showTexts(const InfoTexts& texts);

    QWidget& mainWindow_;
    InfoFollow follow_;
    Placement placement_;
    CaptionBar* Header = nullptr;
    QAbstractButton* SpeedButton1 = nullptr;
    PixelLabel* Label1 = nullptr;
    PixelLabel* Label2 = nullptr;
    PixelLabel* Label3 = nullptr;
    PixelLabel* Label4 = nullptr;
    PixelLabel* Label5 = nullptr;  // the subsong
};

}  // namespace nebrik
