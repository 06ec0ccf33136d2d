// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/window/PlaylistRowDelegate.h"

#include <QFontMetrics>
#include <QPainter>

#include "display/PixelFont.h"
#include "playlist/EntryLengths.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {
namespace {

constexpr int kFontPixelSize = 11;
// Between a cut name and the length at the right of its row.
constexpr int kLengthGapPx = 12;

}  // namespace

QFont playlistFont() { return PixelFont(kFontPixelSize, false); }

QString playlistRowText(int row, const QString& caption) {
    return QString::number(row + 1) + QStringLiteral(". ") + caption;
}

QString titledRowName(const QString& caption, const QString& author, const QString& title) {
    if (author.isEmpty() && title.isEmpty()) return caption;
    if (author.isEmpty()) return title;
    if (title.isEmpty()) return author;
    return author + QStringLiteral(" - ") + title;
}

PlaylistRowDelegate::PlaylistRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent),
      font_(playlistFont()),
      rowHeightPx_(QFontMetrics(font_).height() + 2 * kRowTextOffsetPx),
      ascentPx_(QFontMetrics(font_).ascent()) {}

void PlaylistRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool current = index.data(PlaylistModel::IsCurrentRole).toBool();
    QColor fill = kPlaylistBackground;
    QColor text = kPlaylistText;
    if (selected) {
        fill = kPlaylistHotTrack;
    } else if (current) {
        text = kPlaylistCurrentText;
    }
    painter->save();
    painter->setClipRect(option.rect);
    painter->fillRect(option.rect, fill);
    painter->setFont(font_);
    painter->setPen(text);
    // Drawn at a baseline rather than into a box: no layout pass, and the row clips it anyway.
    const QPoint baseline =
        option.rect.topLeft() + QPoint(kRowTextOffsetPx, kRowTextOffsetPx + ascentPx_);
    const int position = index.data(PlaylistModel::PositionRole).toInt();
    const QString caption = index.data(Qt::DisplayRole).toString();
    if (!showTitles_) {
        painter->drawText(baseline, playlistRowText(position, caption));
        painter->restore();
        return;
    }
    // The length keeps the right end; the name is cut before it.
    const QString length = formatEntryLength(index.data(PlaylistModel::LengthMsRole).toLongLong());
    const int lengthWidth = QFontMetrics(font_).horizontalAdvance(length);
    const int lengthLeft = option.rect.right() - kRowTextOffsetPx - lengthWidth + 1;
    painter->drawText(QPoint(lengthLeft, baseline.y()), length);
    if (!length.isEmpty())
        painter->setClipRect(option.rect.adjusted(0, 0, -(lengthWidth + kLengthGapPx), 0));
    const QString name = titledRowName(caption, index.data(PlaylistModel::AuthorRole).toString(),
                                       index.data(PlaylistModel::TitleRole).toString());
    painter->drawText(baseline, playlistRowText(position, name));
    painter->restore();
}

// The width only matters for the horizontal extent, which the view never scrolls: a long name is
// cut at the view's right edge.
QSize PlaylistRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {1, rowHeightPx_};
}

}  // namespace nebrik
