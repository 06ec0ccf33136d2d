#include "playlist/window/PlaylistRowDelegate.h"

#include <QFontMetrics>
#include <QPainter>

#include "display/PixelFont.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {
namespace {

constexpr int kFontPixelSize = 11;

}  // namespace

QFont playlistFont() { return PixelFont(kFontPixelSize, false); }

QString playlistRowText(int row, const QString& caption) {
    return QString::number(row + 1) + QStringLiteral(". ") + caption;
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
    painter->drawText(baseline,
                      playlistRowText(index.row(), index.data(Qt::DisplayRole).toString()));
    painter->restore();
}

// The width only matters for the horizontal extent, which the view never scrolls: a long name is
// cut at the view's right edge.
QSize PlaylistRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {1, rowHeightPx_};
}

}  // namespace nebrik
