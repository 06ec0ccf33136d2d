// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/window/PlaylistFindBox.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "playlist/window/PlaylistRowDelegate.h"

namespace nebrik {
namespace {

// Turns key presses into an edited query or a request signal, and paints the state as one line. A
// key can first arrive as a ShortcutOverride, where claims decides whether the box takes it from
// the shortcuts; keyPressEvent then emits a request, edits the query or lets the key go. Typing
// and Backspace pass through edit, which stores, repaints and announces the query, while clear
// changes it silently.
const QString kPrompt = QStringLiteral("find: ");
constexpr int kFramePx = 1;
constexpr int kCursorWidthPx = 5;
constexpr int kCountGapPx = 8;

}  // namespace

PlaylistFindBox::PlaylistFindBox(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FindBox"));
    setFont(playlistFont());
    setFocusPolicy(Qt::StrongFocus);
    // Tells Qt that paintEvent covers every pixel, so no background is drawn first; the full fill
    // at the start of paintEvent keeps that promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setCursor(Qt::IBeamCursor);
}

int PlaylistFindBox::heightPx() const {
    return QFontMetrics(font()).height() + 2 * (kRowTextOffsetPx + kFramePx);
}

void PlaylistFindBox::clear() {
    query_.clear();
    update();
}

void PlaylistFindBox::setMatchCount(int found, int total) {
    count_ = QStringLiteral("%1/%2").arg(found).arg(total);
    update();
}

bool PlaylistFindBox::isTyping(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key.text();
    // The empty test is needed because all_of is true for an empty text, such as that of a bare
    // Shift press.
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c.isPrint(); });
}

// Every key without Ctrl, Alt or Meta, and Ctrl+Del: the list's Del and Ctrl+Del must not
// remove rows of the whole list while only the narrowed one can be seen.
bool PlaylistFindBox::claims(const QKeyEvent& key) {
    const bool modified =
        key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return !modified || key.key() == Qt::Key_Delete;
}

bool PlaylistFindBox::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (claims(*key)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // triggering a shortcut.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void PlaylistFindBox::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            Q_EMIT cancelled();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            Q_EMIT accepted();
            return;
        case Qt::Key_Up:
            Q_EMIT stepRequested(-1);
            return;
        case Qt::Key_Down:
            Q_EMIT stepRequested(+1);
            return;
        case Qt::Key_Backspace:
            if (!query_.isEmpty()) edit(query_.chopped(1));
            return;
        default:
            break;
    }
    if (isTyping(*event)) {
        edit(query_ + event->text());
        return;
    }
    // An unclaimed key such as Ctrl+F is passed on to the parent window; a claimed one without
    // printable text, such as Delete, stays accepted and ends here.
    if (!claims(*event)) event->ignore();
}

void PlaylistFindBox::edit(const QString& query) {
    query_ = query;
    update();
    Q_EMIT queryChanged(query_);
}

// The row's look: the same font, colour and baseline as a list row, inside a thin green frame,
// with a block cursor after the text.
void PlaylistFindBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect box = rect();
    painter.fillRect(box, kPlaylistText);
    const QRect inside = box.adjusted(kFramePx, kFramePx, -kFramePx, -kFramePx);
    painter.fillRect(inside, kPlaylistBackground);
    const QFontMetrics metrics(font());
    painter.setFont(font());
    painter.setPen(kPlaylistText);
    const int baseline = inside.top() + kRowTextOffsetPx + metrics.ascent();
    const int countWidth = metrics.horizontalAdvance(count_);
    // QRect::right() is the last pixel inside, hence the + 1: with right() at 98, an offset of 2
    // and a width of 20, the count covers 77 to 96 and leaves two pixels free.
    const int countLeft = inside.right() - kRowTextOffsetPx - countWidth + 1;
    painter.drawText(QPoint(countLeft, baseline), count_);
    // Set only after the count is drawn, so that a long query and its cursor are cut off before
    // the count instead of running over it.
    painter.setClipRect(inside.adjusted(0, 0, -(countWidth + kCountGapPx), 0));
    const QString line = kPrompt + query_;
    const int textLeft = inside.left() + kRowTextOffsetPx;
    painter.drawText(QPoint(textLeft, baseline), line);
    if (hasFocus()) {
        const int cursorLeft = textLeft + metrics.horizontalAdvance(line);
        painter.fillRect(cursorLeft, inside.top() + kRowTextOffsetPx, kCursorWidthPx,
                         metrics.height(), kPlaylistText);
    }
}

}  // namespace nebrik
