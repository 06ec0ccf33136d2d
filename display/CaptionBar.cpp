// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/CaptionBar.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "display/PixelFont.h"

namespace nebrik {

namespace {

// Paints a striped caption with buttons and moves the window when the bar is dragged. The caption
// is either a fixed string or the window's title, which an event filter on the top-level window
// keeps current. Buttons are child widgets laid out from the right, and the text area ends where
// the last one begins, so the layout must run before painting. A left press arms a drag and
// records the start positions, enough travel starts it, and a release or double-click disarms it.
constexpr int kRightMargin = 2;
constexpr int kMoveThreshold = 3;  // pixels the pointer travels before a drag moves the window
constexpr int kTextInset = 2;

// A prefix test, so that platform names such as "wayland-egl" count as Wayland too.
bool programPlacesWindows() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// A flat caption button: just its letter over the stripes; a thin bevel shows while the mouse is
// over it (raised) or holds it down (sunken).
class CaptionButton : public QAbstractButton {
public:
    CaptionButton(const QString& text, QWidget* parent) : QAbstractButton(parent) {
        setText(text);
        setFont(PixelFont());
        // Clicking a button leaves the keyboard focus where it was.
        setFocusPolicy(Qt::NoFocus);
        // Makes Qt repaint the button when the mouse enters or leaves; without it the raised
        // bevel, which depends on underMouse(), could appear or vanish late.
        setAttribute(Qt::WA_Hover);
        setFixedSize(CaptionBar::kButtonWidth, CaptionBar::kButtonHeight);
    }

    QSize sizeHint() const override {
        return {CaptionBar::kButtonWidth, CaptionBar::kButtonHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QRect box = rect();
        const bool sunken = isDown();
        const bool raised = !sunken && underMouse() && isEnabled();
        if (sunken || raised) {
            const QColor light(255, 255, 255), dark(0, 0, 0);
            const QColor topLeft = sunken ? dark : light, bottomRight = sunken ? light : dark;
            painter.fillRect(box.left(), box.top(), box.width(), 1, topLeft);
            painter.fillRect(box.left(), box.top(), 1, box.height(), topLeft);
            // Drawn after the top and left edges, so the two corners they share take the
            // bottom-right colour.
            painter.fillRect(box.left(), box.bottom(), box.width(), 1, bottomRight);
            painter.fillRect(box.right(), box.top(), 1, box.height(), bottomRight);
        }
        painter.setFont(font());
        painter.setPen(isEnabled() ? CaptionBar::kCaptionText : CaptionBar::kInactiveCaption);
        const QRect textBox = sunken ? box.translated(1, 1) : box;
        DrawPixelText(painter, textBox, Qt::AlignCenter, text());
    }
};

}  // namespace

CaptionBar::CaptionBar(QWidget* parent) : QWidget(parent) {
    setFont(PixelFont());
    // Qt no longer clears the background before painting, so paintEvent must fill the whole bar;
    // separatorRect() and backgroundRect() together cover it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(parent != nullptr ? parent->width() : 100, kDefaultHeight);
}

void CaptionBar::setText(const QString& text) {
    text_ = text;
    followsWindowTitle_ = false;
    update(textRect());
}

// The bar may not be in its final window yet; showEvent repeats the watching for that case.
void CaptionBar::followWindowTitle() {
    followsWindowTitle_ = true;
    watchWindowTitle();
    update();
}

QString CaptionBar::text() const { return followsWindowTitle_ ? window()->windowTitle() : text_; }

void CaptionBar::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    update();
}

QAbstractButton* CaptionBar::addButton(const QString& text) {
    auto* button = new CaptionButton(text, this);
    buttons_.append(button);
    layoutButtons();
    // A child added to a parent that is already visible stays hidden until it is shown.
    button->show();
    update();
    return button;
}

QRect CaptionBar::separatorRect() const {
    return {0, height() - kSeparatorRows, width(), kSeparatorRows};
}

QRect CaptionBar::backgroundRect() const {
    return {0, 0, width(), std::max(height() - kSeparatorRows, 0)};
}

QRect CaptionBar::textRect() const {
    QRect area = backgroundRect();
    // The last button added is the leftmost. On a bar 200 wide, two buttons stand at 187 and 176,
    // so the text area ends at column 175.
    if (!buttons_.isEmpty()) area.setRight(buttons_.last()->x() - 1);
    return area;
}

QSize CaptionBar::sizeHint() const { return {200, kDefaultHeight}; }

void CaptionBar::layoutButtons() {
    // At the default height of 18 the background has 16 rows, and (16 - 13) / 2 puts the buttons
    // at row 1.
    const int top = std::max((backgroundRect().height() - kButtonHeight) / 2, 0);
    int x = width() - kRightMargin;
    for (QAbstractButton* button : buttons_) {
        x -= kButtonWidth;
        button->move(x, top);
    }
}

void CaptionBar::resizeEvent(QResizeEvent*) { layoutButtons(); }

void CaptionBar::showEvent(QShowEvent*) { watchWindowTitle(); }

void CaptionBar::watchWindowTitle() {
    QWidget* top = window();
    // A bar that is itself the top-level window does not filter its own events. For an unchanged
    // window there is nothing to do, which makes repeated calls harmless.
    if (top == watchedWindow_ || top == this) return;
    // watchedWindow_ is a QPointer and turns null when its window is destroyed, so the filter is
    // never removed from a dead object.
    if (watchedWindow_ != nullptr) watchedWindow_->removeEventFilter(this);
    watchedWindow_ = top;
    top->installEventFilter(this);
}

bool CaptionBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == watchedWindow_ && event->type() == QEvent::WindowTitleChange &&
        followsWindowTitle_) {
        update();
    }
    // The title change is only observed; the event still goes on to the window.
    return QWidget::eventFilter(watched, event);
}

void CaptionBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(separatorRect(), palette().color(QPalette::Window));
    const QRect background = backgroundRect();
    painter.fillRect(background, kActiveCaption);

    // Stripes on every second row, from the top down to the text area's foot.
    const QRect textArea = textRect();
    const int textBottom = textArea.top() + textArea.height();  // exclusive, as the area ends
    painter.setPen(QPen(kInactiveCaption, 1));
    // A text area of 16 rows gets 8 lines, on rows 0 to 14. They span the full width, so they also
    // show behind the buttons, which paint no background.
    for (int k = 0; k < textBottom / 2; ++k) {
        painter.drawLine(0, 2 * k, width() - 1, 2 * k);
    }

    const QRect textBox = textArea.adjusted(kTextInset, 0, -kTextInset, 0);
    if (textBox.width() <= 0) return;
    painter.setFont(font());
    painter.setPen(kCaptionText);
    const QString caption = text();
    // Only ElideEnd shortens the caption here; the other two pass it on whole.
    switch (alignment_) {
        case TextAlignment::ElideEnd:
            DrawPixelText(painter, textBox, Qt::AlignLeft | Qt::AlignVCenter,
                          ElidedPixelText(font(), caption, textBox.width()));
            break;
        case TextAlignment::Centre:
            DrawPixelText(painter, textBox, Qt::AlignHCenter | Qt::AlignVCenter, caption);
            break;
        case TextAlignment::Left:
            DrawPixelText(painter, textBox, Qt::AlignLeft | Qt::AlignVCenter, caption);
            break;
    }
}

void CaptionBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();  // right-clicks go on to the window (its popup menu)
        return;
    }
    dragArmed_ = true;
    manualMove_ = false;
    // Positions are global because the window moves during the drag, which would shift coordinates
    // relative to the bar.
    pressGlobal_ = event->globalPosition().toPoint();
    windowStart_ = window()->pos();
}

void CaptionBar::mouseMoveEvent(QMouseEvent* event) {
    // The button state is checked as well, so a drag whose release never arrived does not go on
    // with the button up.
    if (!dragArmed_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint travelled = event->globalPosition().toPoint() - pressGlobal_;
    if (!manualMove_) {
        // Manhattan length adds both axes: one pixel right and one down (2) still waits, two right
        // and one down (3) starts the move.
        if (travelled.manhattanLength() < kMoveThreshold) return;
        // The bar moves the window itself wherever the program may place its windows, so the
        // window ends exactly under the pointer: a window manager handed the move follows the
        // pointer only from where it is when the hand-over arrives, and loses the travel made
        // meanwhile. Only where programs cannot place their windows (Wayland) does the system
        // move it.
        QWindow* handle = window()->windowHandle();
        // Once the system has taken over, the bar must not move the window too, so the drag is
        // disarmed. If the system refuses, the bar moves the window itself.
        if (!programPlacesWindows() && handle != nullptr && handle->startSystemMove()) {
            dragArmed_ = false;
            return;
        }
        manualMove_ = true;
    }
    // The whole travel is added to the start position, so the pixels spent reaching the threshold
    // are included and no error builds up between events.
    window()->move(windowStart_ + travelled);
}

void CaptionBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    dragArmed_ = false;
    manualMove_ = false;
}

void CaptionBar::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Qt delivers the second press as this event instead of a normal press, so moving the mouse
    // with the button still held does not drag the window.
    dragArmed_ = false;
    Q_EMIT doubleClicked();
}

}  // namespace nebrik
