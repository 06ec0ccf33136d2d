// SPDX-License-Identifier: GPL-3.0-or-later
// The small widgets, driven by real mouse input: caption bar, picture button, image slider.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <memory>

#include "MouseInput.h"
#include "display/CaptionBar.h"
#include "display/ImageSlider.h"
#include "display/PictureButton.h"

namespace nebrik {
namespace {

// Drives a caption bar, a picture button and an image slider with simulated mouse input, then
// checks their state, signals, geometry and painted pixels. Each fixture builds a fresh window
// with the widget under test as its child, so no widget state passes between tests and the window
// deletes the child. The window has to be shown and its events handled before input or pixels mean
// anything. The button and slider fixtures do this in their constructors; the caption bar tests do
// it themselves, which lets them add buttons and set the title first.
QPixmap solid(QSize size, QColor colour) {
    QPixmap pixmap(size);
    pixmap.fill(colour);
    return pixmap;
}

// Counts a signal's emissions and keeps the last int argument.
struct SignalLog {
    int count = 0;
    int last = 0;
};

// The sender is also the connection's context object, so the connection ends with it. The lambda
// shares ownership of the log, which therefore stays valid for both sides, whichever goes first. A
// signal without exactly one argument moves only the count.
template <typename Sender, typename Signal>
std::shared_ptr<SignalLog> watch(Sender* sender, Signal signal) {
    auto log = std::make_shared<SignalLog>();
    QObject::connect(sender, signal, sender, [log](auto... args) {
        ++log->count;
        // The comma fold unpacks the one-element pack; a bool, such as the checked state sent by
        // clicked, is stored as 0 or 1.
        if constexpr (sizeof...(args) == 1) log->last = (static_cast<int>(args), ...);
    });
    return log;
}

// grab() renders the widget and its children off screen, so windows lying above it do not matter.
// The point addresses image pixels, which equal widget coordinates at a device pixel ratio of 1.
QRgb shownColour(QWidget* widget, QPoint at) { return widget->grab().toImage().pixel(at); }

// Several passes are made because handling one batch of events can post further ones.
void showAndSettle(QWidget* widget) {
    widget->show();
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// ---- CaptionBar ----------------------------------------------------------------------------

class CaptionBarTest : public ::testing::Test {
protected:
    CaptionBarTest() {
        window.resize(200, 60);
        window.move(100, 100);
        QPalette colours = window.palette();
        // A known window colour, because the separator rows of the bar are later expected to show
        // it.
        colours.setColor(QPalette::Window, QColor(57, 57, 82));
        window.setPalette(colours);
        bar = new CaptionBar(&window);
        bar->setGeometry(0, 0, 200, 18);
    }

    QWidget window;
    CaptionBar* bar = nullptr;
    test::MouseInput mouse;
};

TEST_F(CaptionBarTest, StripesSeparatorAndButtonPlaces) {
    QAbstractButton* close = bar->addButton(QStringLiteral("X"));
    QAbstractButton* about = bar->addButton(QStringLiteral("?"));
    bar->setText(QString());
    showAndSettle(&window);
    // Buttons line up from the right edge in the order they are added: the first starts at x =
    // 187, the second 11 pixels further left at 176.
    EXPECT_EQ(close->geometry(), QRect(200 - 2 - 11, 1, 11, 13));
    EXPECT_EQ(about->geometry(), QRect(200 - 2 - 22, 1, 11, 13));
    // The text area ends where the leftmost button begins, and its 16 rows leave the last 2 of the
    // bar's 18 to the separator.
    EXPECT_EQ(bar->textRect(), QRect(0, 0, 200 - 2 - 22, 16));
    EXPECT_EQ(bar->separatorRect(), QRect(0, 16, 200, 2));

    const QImage shot = bar->grab().toImage();
    const int x = 60;  // a column with no text
    for (int y = 0; y < 16; ++y) {
        const QColor expected =
            y % 2 == 0 ? CaptionBar::kInactiveCaption : CaptionBar::kActiveCaption;
        EXPECT_EQ(shot.pixelColor(x, y), expected) << "row " << y;
    }
    for (int y : {16, 17}) EXPECT_EQ(shot.pixelColor(x, y), QColor(57, 57, 82)) << "row " << y;
    // The stripes run under the flat buttons too.
    EXPECT_EQ(shot.pixelColor(199, 0), CaptionBar::kInactiveCaption);
    EXPECT_EQ(shot.pixelColor(199, 1), CaptionBar::kActiveCaption);
}

TEST_F(CaptionBarTest, CaptionFollowsTheWindowTitleAndStaysInItsArea) {
    bar->addButton(QStringLiteral("X"));
    bar->setTextAlignment(CaptionBar::TextAlignment::ElideEnd);
    // The bar has been given no text of its own here, so what it reports below must come from the
    // window title.
    window.setWindowTitle(QStringLiteral(" Nebrik v 1.73 by Dovan and a very long tail of text"));
    showAndSettle(&window);
    EXPECT_EQ(bar->text(), window.windowTitle());
    const QImage shot = bar->grab().toImage();
    const QRect area = bar->textRect();
    // Text is recognised by pure white alone, so blended edge pixels are not counted. Both end
    // columns are included.
    auto whiteIn = [&](int left, int right) {
        int count = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = left; x <= right; ++x) count += shot.pixelColor(x, y) == Qt::white;
        }
        return count;
    };
    EXPECT_GT(whiteIn(area.left() + 2, area.right() - 2), 50);
    EXPECT_EQ(whiteIn(area.right() - 1, area.right()), 0);  // 2 pixels kept free
    EXPECT_EQ(whiteIn(0, 1), 0);

    bar->setText(QStringLiteral("mid"));
    bar->setTextAlignment(CaptionBar::TextAlignment::Centre);
    const QImage centred = bar->grab().toImage();
    int left = area.right(), right = 0;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x <= area.right(); ++x) {
            if (centred.pixelColor(x, y) == Qt::white) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    EXPECT_NEAR((left + right) / 2.0, (area.left() + area.right()) / 2.0, 3.0);
}

TEST_F(CaptionBarTest, DraggingTheFreePartMovesTheWindow) {
    showAndSettle(&window);
    const QPoint start = window.pos();
    mouse.move(bar, {40, 8});
    mouse.press(bar, {40, 8});
    mouse.move(bar, {41, 8});  // within the click tolerance: nothing moves yet
    EXPECT_EQ(window.pos(), start);
    // The window moves by the distance from the press point, not from where the tolerance was
    // exceeded: 70 - 40 = 30 across and 28 - 8 = 20 down.
    mouse.move(bar, {70, 28});
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
    // In the moved bar's coordinates, (40, 8) is the same place on screen as (70, 28) was before
    // the move, so the release adds no motion.
    mouse.release(bar, {40, 8});  // the bar moved under the pointer
    EXPECT_EQ(window.pos(), start + QPoint(30, 20));
}

TEST_F(CaptionBarTest, DoubleClickIsReportedAndButtonClicksStayWithTheButtons) {
    QAbstractButton* close = bar->addButton(QStringLiteral("X"));
    showAndSettle(&window);
    auto doubleClicks = watch(bar, &CaptionBar::doubleClicked);
    auto closes = watch(close, &QAbstractButton::clicked);
    mouse.doubleClick(bar, {40, 8});
    EXPECT_EQ(doubleClicks->count, 1);
    mouse.click(close, {5, 6});
    EXPECT_EQ(closes->count, 1);
    // The bar is the button's parent, so this fails if the button lets a double click through to
    // it.
    mouse.doubleClick(close, {5, 6});
    EXPECT_EQ(doubleClicks->count, 1);
}

// ---- PictureButton -------------------------------------------------------------------------

class PictureButtonTest : public ::testing::Test {
protected:
    PictureButtonTest() {
        window.resize(100, 60);
        button = new PictureButton(&window);
        button->move(20, 20);
        // One solid colour per picture lets a single pixel tell which is shown: normal red, hot
        // yellow, pressed green, disabled gray.
        button->setPictures(solid({23, 18}, Qt::red), solid({23, 18}, Qt::yellow),
                            solid({23, 18}, Qt::green), solid({23, 18}, Qt::gray));
        showAndSettle(&window);
    }

    // The button stands at (20, 20), so this window point is (10, 8) inside it.
    QColor shown() { return shownColour(&window, {30, 28}); }

    QWidget window;
    PictureButton* button = nullptr;
    test::MouseInput mouse;
};

TEST_F(PictureButtonTest, TakesTheSizeOfItsPicture) {
    EXPECT_EQ(button->size(), QSize(23, 18));
    // The other three pictures stay 18 high, so the new height can only come from the normal one.
    button->setNormalPicture(solid({23, 15}, Qt::red));
    EXPECT_EQ(button->size(), QSize(23, 15));
}

TEST_F(PictureButtonTest, PicturesFollowHoverPressAndDisable) {
    EXPECT_EQ(shown(), QColor(Qt::red));
    mouse.move(&window, {5, 5});
    EXPECT_EQ(button->state(), PictureButton::State::Normal);
    mouse.move(button, {10, 9});
    EXPECT_EQ(button->state(), PictureButton::State::Hot);
    EXPECT_EQ(shown(), QColor(Qt::yellow));
    mouse.press(button, {10, 9});
    EXPECT_EQ(button->state(), PictureButton::State::Pressed);
    EXPECT_EQ(shown(), QColor(Qt::green));
    // Held down but pointer away: not pressed; back over it: pressed again.
    mouse.move(button, {60, 9});
    // While the button is held with the pointer away, the state only has to differ from Pressed;
    // the picture must be the normal one, not the hot one.
    EXPECT_NE(button->state(), PictureButton::State::Pressed);
    EXPECT_EQ(shown(), QColor(Qt::red));
    mouse.move(button, {10, 9});
    EXPECT_EQ(button->state(), PictureButton::State::Pressed);
    mouse.release(button, {10, 9});
    EXPECT_EQ(button->state(), PictureButton::State::Hot);
    mouse.move(&window, {5, 5});
    EXPECT_EQ(shown(), QColor(Qt::red));

    button->setEnabled(false);
    EXPECT_EQ(shown(), QColor(Qt::gray));
    button->setDisabledPicture(QPixmap());
    EXPECT_EQ(shown(), QColor(Qt::red));  // no disabled picture: the normal one
}

TEST_F(PictureButtonTest, ClicksOnlyWhileEnabledAndReleasedOverIt) {
    auto clicks = watch(button, &QAbstractButton::clicked);
    mouse.click(button, {10, 9});
    EXPECT_EQ(clicks->count, 1);
    mouse.press(button, {10, 9});
    mouse.move(button, {60, 9});
    mouse.release(button, {60, 9});
    EXPECT_EQ(clicks->count, 1);  // released away from it
    button->setEnabled(false);
    mouse.click(button, {10, 9});
    EXPECT_EQ(clicks->count, 1);
    // The click on the disabled button must leave nothing behind: the next one counts exactly
    // once.
    button->setEnabled(true);
    mouse.click(button, {10, 9});
    EXPECT_EQ(clicks->count, 2);
}

// ---- ImageSlider ---------------------------------------------------------------------------

class ImageSliderTest : public ::testing::Test {
protected:
    ImageSliderTest() {
        window.resize(120, 40);
        slider = new ImageSlider(&window);
        // A width of 71 less the 12 of the thumb leaves 59 pixels of travel for 100 values; the
        // positions expected in the tests follow from this.
        slider->setGeometry(10, 10, 71, 15);
        slider->setRange(0, 100);
        slider->setStep(10);
        showAndSettle(&window);
    }

    QWidget window;
    ImageSlider* slider = nullptr;
    test::MouseInput mouse;
};

TEST_F(ImageSliderTest, ValueChangedOnlyOnRealChangesAndWithinRange) {
    auto changes = watch(slider, &ImageSlider::valueChanged);
    slider->setValue(40);
    slider->setValue(40);
    ASSERT_EQ(changes->count, 1);
    EXPECT_EQ(changes->last, 40);
    slider->setValue(250);
    EXPECT_EQ(slider->value(), 100);
    slider->setValue(-5);
    EXPECT_EQ(slider->value(), 0);
    // The changes to 40, 100 and 0 count; the repeated 40 does not. Clamped values are reported
    // like others.
    EXPECT_EQ(changes->count, 3);
    slider->setValue(90);
    slider->setRange(0, 50);  // the value is brought into the new range
    EXPECT_EQ(slider->value(), 50);
    // Setting 90 was the fourth change, and the clamp to 50 by the new range is the fifth.
    EXPECT_EQ(changes->count, 5);
    slider->setRange(10, 5);  // an empty range holds its minimum
    EXPECT_EQ(slider->maxValue(), 10);
    EXPECT_EQ(slider->value(), 10);
}

TEST_F(ImageSliderTest, ThumbStandsAtTheValue) {
    slider->setValue(0);
    EXPECT_EQ(slider->thumbRect(), QRect(0, 3, 12, 9));
    slider->setValue(100);
    EXPECT_EQ(slider->thumbRect(), QRect(59, 3, 12, 9));
    slider->setValue(50);
    // Half of the 59 pixels of travel is 29.5, which rounds up to 30.
    EXPECT_EQ(slider->thumbRect().left(), 30);
    const QImage shot = slider->grab().toImage();
    EXPECT_EQ(qAlpha(shot.pixel(35, 7)), 255);  // the thumb is drawn where it stands
}

TEST_F(ImageSliderTest, ClicksBesideTheThumbStepAndDraggingMovesSmoothly) {
    slider->setValue(50);
    // At value 50 the thumb covers x = 30 to 41, so 68 lies to its right and adds one step of 10;
    // the click at 2 lies to its left and takes one off.
    mouse.click(slider, {68, 7});
    EXPECT_EQ(slider->value(), 60);
    mouse.click(slider, {2, 7});
    EXPECT_EQ(slider->value(), 50);
    const QRect thumb = slider->thumbRect();
    const QPoint grip = thumb.center();
    mouse.press(slider, grip);
    mouse.move(slider, grip + QPoint(-30, 0));
    mouse.release(slider, grip + QPoint(-30, 0));
    EXPECT_EQ(slider->thumbRect().left(), thumb.left() - 30);
    EXPECT_EQ(slider->value(), 0);
    mouse.press(slider, slider->thumbRect().center());
    // The target is computed before the move is sent, from the thumb at 0. 13 of 59 pixels is
    // 22.03 of 100, hence 22.
    mouse.move(slider, slider->thumbRect().center() + QPoint(13, 0));
    EXPECT_EQ(slider->value(), 22);  // not a multiple of the step: the drag is smooth
    // The thumb has followed the pointer, so its new centre is where the pointer already is.
    mouse.release(slider, slider->thumbRect().center());
}

}  // namespace
}  // namespace nebrik
