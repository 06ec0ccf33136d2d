// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Draws the rows of the playlist view: "N. caption" in small green pixel type on black, the
// selection on the hot-track blue, the entry being played in white. GUI thread only.
#include <QColor>
#include <QFont>
#include <QStyledItemDelegate>

namespace nebrik {

inline constexpr QColor kPlaylistBackground{0, 0, 0};
inline constexpr QColor kPlaylistText{0, 213, 0};
inline constexpr QColor kPlaylistCurrentText{255, 255, 255};
// The classic hot-track blue that selected rows are filled with.
inline constexpr QColor kPlaylistHotTrack{0, 102, 204};
// Where a row's text starts, from the row's top-left corner.
inline constexpr int kRowTextOffsetPx = 1;

// The small pixel font of the list ("Terminus", with monospaced fallbacks).
QFont playlistFont();

// "N. caption" for the row at 0-based position `row`.
QString playlistRowText(int row, const QString& caption);
// What a row names its entry by when authors and titles are shown: "Author - Title", or the one
// of them the header gives, or the caption when it gives neither.
QString titledRowName(const QString& caption, const QString& author, const QString& title);

class PlaylistRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit PlaylistRowDelegate(QObject* parent = nullptr);

    // One height for every row, so the view can lay out any number of rows at once.
    int rowHeightPx() const { return rowHeightPx_; }
    // Rows read "N. Author - Title" with the length at the right instead of "N. caption".
    void setShowTitles(bool on) { showTitles_ = on; }
    bool showTitles() const { return showTitles_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont font_;
    int rowHeightPx_;
    int ascentPx_;
    bool showTitles_ = false;
};

}  // namespace nebrik
