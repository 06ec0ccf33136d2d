// SPDX-License-Identifier: GPL-3.0-or-later
// The assembled face of the main window: where everything sits, what it shows, and the few
// things it does by itself.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <vector>

#include "MouseInput.h"
#include "display/PlayerFace.h"

namespace nebrik {
namespace {

// Checks the whole player face as a live widget: the places and names of its parts, the state it
// starts in and its answer to setters and mouse clicks. A test changes the face, lets Qt handle
// the pending events, grabs a picture and compares areas of it with the embedded cells or with the
// face's own bitmaps. Positions inside the analyser box or the strip are therefore written as the
// part's corner plus an offset. This helper cuts out such an area and brings it to RGB32, since
// QImage compares formats as well as pixels.
QImage region(const QImage& image, QRect rect) {
    return image.copy(rect).convertToFormat(QImage::Format_RGB32);
}

class PlayerFaceTest : public ::testing::Test {
protected:
    // The face is shown and the event loop is run a few times, because layout and paint events
    // wait in the queue and one of them can post others.
    PlayerFaceTest() {
        face.show();
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }

    QImage shot() { return face.grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Declared before face, which takes it in its initialiser; the order must stay.
    const TdmData& data = TdmData::shared();
    PlayerFace face{data};
    test::MouseInput mouse;
};

TEST_F(PlayerFaceTest, ChildrenSitWhereTheWindowExpectsThem) {
    EXPECT_EQ(face.size(), QSize(278, 114));
    struct Case {
        QWidget* widget;
        const char* name;
        QRect geometry;
    };
    const Case cases[] = {
        {face.header(), "Header", {0, 0, 278, 18}},
        {face.paintFrame(), "PaintFrame", {8, 20, 96, 45}},
        {face.volumeBar(), "VolumeBar", {106, 51, 71, 15}},
        {face.prevB(), "PrevB", {12, 88, 23, 18}},
        {face.startB(), "StartB", {35, 88, 23, 18}},
        {face.stopB(), "StopB", {58, 88, 23, 18}},
        {face.nextB(), "NextB", {81, 88, 23, 18}},
        {face.loadB(), "LoadB", {110, 89, 23, 15}},
        {face.effectsB(), "EffectsB", {223, 56, 23, 12}},
        {face.playLB(), "PlayLB", {246, 56, 23, 12}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.widget->objectName(), QLatin1String(c.name));
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.name;
        // The search by name must lead to the very same widget as the accessor, so the name has to
        // be set on that object and found among the children of the face.
        EXPECT_EQ(face.findChild<QWidget*>(QLatin1String(c.name)), c.widget);
    }
    // Caption buttons from the right: X, ?, i.
    EXPECT_EQ(face.closeB()->text(), QStringLiteral("X"));
    EXPECT_EQ(face.aboutB()->text(), QStringLiteral("?"));
    EXPECT_EQ(face.infoB()->text(), QStringLiteral("i"));
    // Only the order of the caption buttons is tested here, not their exact places.
    EXPECT_GT(face.closeB()->x(), face.aboutB()->x());
    EXPECT_GT(face.aboutB()->x(), face.infoB()->x());
    EXPECT_EQ(face.closeB()->objectName(), QStringLiteral("CloseB"));
    EXPECT_EQ(face.aboutB()->objectName(), QStringLiteral("AboutB"));
    EXPECT_EQ(face.infoB()->objectName(), QStringLiteral("InfoB"));

    EXPECT_EQ(face.volumeBar()->minValue(), 0);
    EXPECT_EQ(face.volumeBar()->maxValue(), 100);
    EXPECT_EQ(face.volumeBar()->step(), 10);
}

// The table the end-to-end tests click by names the places the parts really have.
TEST_F(PlayerFaceTest, TheFaceTableNamesWhereEachPartSits) {
    face.show();
    EXPECT_EQ(face.size(), face::kSize);
    struct Case {
        QWidget* widget;
        QRect place;
    };
    const Case cases[] = {
        {face.closeB(), face::kCloseButton},
        {face.aboutB(), face::kAboutButton},
        {face.infoB(), face::kInfoButton},
        {face.paintFrame(), face::kAnalyserBox},
        {face.volumeBar(), face::kVolumeBar},
        {face.prevB(), face::kPrevButton},
        {face.startB(), face::kStartButton},
        {face.stopB(), face::kStopButton},
        {face.nextB(), face::kNextButton},
        {face.loadB(), face::kLoadButton},
        {face.effectsB(), face::kEffectsKey},
        {face.playLB(), face::kPlayListKey},
        {face.effectButton(0), QRect(face::kEffectKeys.topLeft(), face::kEffectKeySize)},
    };
    for (const Case& c : cases) {
        // geometry() is relative to the direct parent, which need not be the face, so the corner
        // is mapped to face coordinates before it is compared with the table.
        const QRect onFace(c.widget->mapTo(&face, QPoint(0, 0)), c.widget->size());
        EXPECT_EQ(onFace, c.place) << c.widget->objectName().toStdString();
    }
    // The table holds one rectangle for the whole row of effect keys. The first key fixed its top
    // left corner, and the last key must end at its right edge.
    const QWidget* lastKey = face.effectButton(PlayerFace::kEffectCount - 1);
    EXPECT_EQ(QRect(lastKey->mapTo(&face, QPoint(0, 0)), lastKey->size()).right(),
              face::kEffectKeys.right());
}

TEST_F(PlayerFaceTest, EffectKeysAreSevenIndependentToggles) {
    const char* names[] = {"Effect_Reverb",     "Effect_Chorus",  "Effect_Compresor", "Effect_Echo",
                           "Effect_Distortion", "Effect_Flanger", "Effect_Gargle"};
    const char* letters = "RCMEDFG";
    const char* hints[] = {"Reverb",     "Chorus",  "Compresor", "Echo",
                           "Distortion", "Flanger", "Gargle"};
    for (int k = 0; k < 7; ++k) {
        QAbstractButton* key = face.effectButton(k);
        EXPECT_EQ(key->objectName(), QLatin1String(names[k]));
        EXPECT_EQ(key->text(), QString(QLatin1Char(letters[k])));
        EXPECT_EQ(key->toolTip(), QLatin1String(hints[k]));
        // Keys are 12 wide and touch each other: key 0 starts at x 11 and key 6 at 11 + 72 = 83.
        EXPECT_EQ(key->geometry(), QRect(11 + 12 * k, 67, 12, 14));
        EXPECT_TRUE(key->isCheckable());
        EXPECT_FALSE(key->isChecked());
    }
    // Taken before the first click, so it shows the key switched off and serves as the reference
    // below.
    const QImage up = face.effectButton(3)->grab().toImage();
    mouse.click(face.effectButton(3), {5, 6});
    EXPECT_TRUE(face.effectButton(3)->isChecked());
    // A neighbour must stay off, since the keys do not form a group in which one click affects the
    // others.
    EXPECT_FALSE(face.effectButton(2)->isChecked());
    // The pointer leaves the key first, so that the picture compared next differs because the key
    // is on and not because the mouse is over it.
    mouse.move(&face, {150, 100});
    EXPECT_NE(face.effectButton(3)->grab().toImage(), up);  // a key that is on looks it
    mouse.click(face.effectButton(3), {5, 6});
    EXPECT_FALSE(face.effectButton(3)->isChecked());
}

TEST_F(PlayerFaceTest, StartsWithBlankStripUnlitIndicatorsAndTheLcdAtZero) {
    const QImage image = shot();
    // In this list cell 3 is the dark mono sign and cell 1 the dark stereo sign.
    EXPECT_EQ(region(image, {210, 40, 29, 12}), data.image(ImageList::MonoSterL, 3));
    EXPECT_EQ(region(image, {239, 40, 29, 12}), data.image(ImageList::MonoSterL, 1));
    EXPECT_EQ(region(image, {112, 20, 160, 15}), face.display().MarqueeBitmap);
    // The analyser box shows the LCD with 0:00, its first digit place empty.
    const QImage box = region(image, {8, 20, 96, 45});
    // At 0:00 the ten-minutes place shows bare background, not the digit 0.
    EXPECT_EQ(region(box, {49, 2, 9, 13}), region(data.lcdBackground(), {49, 2, 9, 13}));
    EXPECT_EQ(region(box, {59, 2, 9, 13}), data.image(ImageList::Numbers, 0));
    EXPECT_EQ(region(box, {83, 2, 9, 13}), data.image(ImageList::Numbers, 0));
    EXPECT_EQ(region(box, {0, 15, 96, 30}), region(data.lcdBackground(), {0, 15, 96, 30}));
    // The window frame and its colour.
    EXPECT_EQ(image.pixel(0, 113), qRgb(192, 192, 192));
    EXPECT_EQ(image.pixel(277, 60), qRgb(192, 192, 192));
    EXPECT_EQ(image.pixel(276, 60), qRgb(192, 192, 192));
    EXPECT_EQ(image.pixel(200, 80), qRgb(57, 57, 82));
    // Skinned buttons and the keys carry their pictures.
    EXPECT_EQ(region(image, {246, 56, 23, 12}), data.image(ImageList::PlayLImage, 0));
    EXPECT_EQ(region(image, {223, 56, 23, 12}), data.image(ImageList::EffectsLImage, 0));
    // The button's pixmap is converted to ARGB32 because the comparison with the built-in picture
    // includes the format.
    EXPECT_EQ(face.startB()->normalPicture().toImage().convertToFormat(QImage::Format_ARGB32),
              BuiltInSkinPictures().start.normal);
}

TEST_F(PlayerFaceTest, IndicatorsMarqueeAndClockShowWhatTheyAreGiven) {
    face.setIndicators(false, true);  // a stereo file: mono cell 3 (dark), stereo cell 0 (lit)
    face.setMarqueeText(QStringLiteral("*** 1. Dovan - Tune ***"));
    // One step takes the first star to the end, so three stars in front and three behind become
    // two and four.
    face.rotateMarquee();
    face.setSongClock(9 * 60 + 5);
    // The setters change the state, and the paint events they cause are handled here before the
    // picture is taken.
    QApplication::processEvents();
    const QImage image = shot();
    EXPECT_EQ(region(image, {210, 40, 29, 12}), data.image(ImageList::MonoSterL, 3));
    EXPECT_EQ(region(image, {239, 40, 29, 12}), data.image(ImageList::MonoSterL, 0));
    EXPECT_EQ(face.marqueeText(), QStringLiteral("** 1. Dovan - Tune ****"));
    // Cell 0 of the marquee: the strip sits at (112, 20) and its glyphs start at (4, 5) inside it.
    // Cell 64 is the star.
    EXPECT_EQ(region(image, {112 + 4, 25, 5, 6}), data.image(ImageList::Text, 64));
    EXPECT_EQ(region(image, {8 + 59, 22, 9, 13}), data.image(ImageList::Numbers, 9));
    EXPECT_EQ(region(image, {8 + 83, 22, 9, 13}), data.image(ImageList::Numbers, 5));

    // A paused clock blinks: dark, it shows the bare LCD, and a tick while dark keeps it dark;
    // lit again, it shows the time it was last given.
    face.setSongClockLit(false);
    face.setSongClock(9 * 60 + 6);
    QApplication::processEvents();
    const QImage dark = region(shot(), {8, 20, 96, 45});
    // The area from x 59 to 91 holds the last three digits and the colon, so the colon has to go
    // dark as well.
    EXPECT_EQ(region(dark, {59, 2, 33, 13}), region(data.lcdBackground(), {59, 2, 33, 13}));
    face.setSongClockLit(true);
    QApplication::processEvents();
    // The 6 comes from the time set while the clock was dark, so that call must have stored its
    // value even though it drew nothing.
    EXPECT_EQ(region(shot(), {8 + 83, 22, 9, 13}), data.image(ImageList::Numbers, 6));
}

TEST_F(PlayerFaceTest, AnalyserFramesAndTheBarPitchClick) {
    face.setAnalyserRunning(true);
    // The array must hold kFftValues floats, since only the pointer is passed on and no length
    // goes with it.
    std::vector<float> fft(TSpectrum::kFftValues, 0.0f);
    fft[2] = 1.0f;
    face.renderAnalyserFrame(fft.data());
    QApplication::processEvents();
    QImage image = shot();
    // The box starts at (8, 20) on the face, so these two points are (10, 40) and (10, 19) inside
    // the analyser.
    EXPECT_EQ(image.pixel(8 + 10, 20 + 40), qRgb(159, 255, 0));  // bar 0's foot
    EXPECT_EQ(image.pixel(8 + 10, 20 + 19), qRgb(255, 16, 0));   // and its top
    EXPECT_EQ(face.display().SpectrumView.barCount(), 21);

    mouse.click(face.paintFrame(), {40, 20});
    // A click switches the pitch between 4 and 1. The bar counts agree with this: 86 columns hold
    // 86 bars of pitch 1 but only 21 whole bars of pitch 4.
    EXPECT_EQ(face.display().SpectrumView.BarPitch, 1);
    EXPECT_EQ(face.display().SpectrumView.barCount(), 86);
    mouse.click(face.paintFrame(), {40, 20});
    EXPECT_EQ(face.display().SpectrumView.BarPitch, 4);

    face.showBackdropOnly();
    QApplication::processEvents();
    image = shot();
    // The bar drawn before must be gone, leaving exactly the clock picture without any trace of
    // the last frame.
    EXPECT_EQ(region(image, {8, 20, 96, 45}), face.display().DisplayBackground);
}

TEST_F(PlayerFaceTest, LedKeysSwitchTheirPictures) {
    face.setPlayListLed(true);
    // With the light on, cells 2 and 3 are the released and the pressed key; with it off, cells 0
    // and 1. The hot picture equals the normal one, so pointing at the key does not change it.
    EXPECT_EQ(face.playLB()->normalPicture().toImage(), data.image(ImageList::PlayLImage, 2));
    EXPECT_EQ(face.playLB()->hotPicture().toImage(), data.image(ImageList::PlayLImage, 2));
    EXPECT_EQ(face.playLB()->pressedPicture().toImage(), data.image(ImageList::PlayLImage, 3));
    face.setEffectsLed(true);
    EXPECT_EQ(face.effectsB()->normalPicture().toImage(), data.image(ImageList::EffectsLImage, 2));
    face.setPlayListLed(false);
    EXPECT_EQ(face.playLB()->normalPicture().toImage(), data.image(ImageList::PlayLImage, 0));
    EXPECT_EQ(face.playLB()->pressedPicture().toImage(), data.image(ImageList::PlayLImage, 1));
}

TEST_F(PlayerFaceTest, SkinPicturesReplaceTheBuiltInOnes) {
    SkinPictures pictures = BuiltInSkinPictures();
    // One picture is replaced by a plain colour found nowhere else, so the pixel read below can
    // only come from the new skin.
    pictures.stop.normal.fill(qRgb(1, 2, 3));
    face.applySkin(pictures);
    QApplication::processEvents();
    // The stop button starts at (58, 88); five pixels further in is well inside it.
    EXPECT_EQ(shot().pixel(58 + 5, 88 + 5), qRgb(1, 2, 3));
}

}  // namespace
}  // namespace nebrik
