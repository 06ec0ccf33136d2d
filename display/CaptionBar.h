// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// CaptionBar: the striped caption bar at the top of every window of the player (the windows
// have no system frame). It paints the caption in the bar's pixel font over horizontal stripes,
// holds small flat buttons at its right end, moves its window when its free part is dragged
// with the left button and reports double-clicks (the main window rolls up on them).
//
// Threads: GUI thread only.
#include <QAbstractButton>
#include <QColor>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace nebrik {

class CaptionBar : public QWidget {
    Q_OBJECT

public:
    enum class TextAlignment { ElideEnd, Centre, Left };

    static constexpr int kDefaultHeight = 18;
    static constexpr int kSeparatorRows = 2;
    static constexpr int kButtonWidth = 11;
    static constexpr int kButtonHeight = 13;

    // The bar always looks active: navy caption, grey stripes, white text.
    static inline const QColor kActiveCaption{0, 0, 128};
    static inline const QColor kInactiveCaption{128, 128, 128};
    static inline const QColor kCaptionText{255, 255, 255};

    explicit CaptionBar(QWidget* parent = nullptr);

    // The caption shown; by default the bar shows its window's title and follows it.
    void setText(const QString& text);
    void followWindowTitle();
    QString text() const;

    void setTextAlignment(TextAlignment alignment);
    TextAlignment textAlignment() const { return alignment_; }

    // A small flat button (11 x 13, the bar's font) placed at the right end: the first button
    // added is the rightmost, each further one goes to the left of the previous one.
    QAbstractButton* addButton(const QString& text);
    const QList<QAbstractButton*>& buttons() const { return buttons_; }

    // The parts of the bar as its painting uses them.
    QRect separatorRect() const;   // the bottom two rows, in the window's background colour
    QRect backgroundRect() const;  // the rest, in the caption colour, striped
    QRect textRect() const;        // the background less the buttons

    QSize sizeHint() const override;

Q_SIGNALS:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutButtons();
    void watchWindowTitle();

    QString text_;
    bool followsWindowTitle_ = true;
    TextAlignment alignment_ = TextAlignment::Left;
    QList<QAbstractButton*> buttons_;
    QPointer<QWidget> watchedWindow_;

    // Dragging: a move starts once the pointer has left the press point by a few pixels, so
    // that clicks and double-clicks stay clicks.
    bool dragArmed_ = false;
    bool manualMove_ = false;
    QPoint pressGlobal_;
    QPoint windowStart_;
};

}  // namespace nebrik
