// SPDX-License-Identifier: GPL-3.0-or-later
// The effect keys, their actions, the EF key and the parameter window on a real face, offscreen,
// with the real audio library (no device).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTabWidget>

#include "display/PlayerFace.h"
#include "effects/EffectControls.h"
#include "effects_support.h"

namespace nebrik::test {
namespace {

// Switches effects through the face's keys, the actions and the parameter window, then compares
// what the widgets show with the switcher's handles and with parameters read back from the
// library. The fixture adds a main window, a face and the effect controls to the silent library of
// AudioFixture. Tests that need a running effect call start() first, since until then the stream
// handle is 0. The window's placement is checked as plain arithmetic and again on the shown
// window.
bool sameImage(const QPixmap& a, const QPixmap& b) { return a.toImage() == b.toImage(); }

class EffectsOnFace : public AudioFixture {
protected:
    void SetUp() override {
        AudioFixture::SetUp();
        mainWindow = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint);
        mainWindow->setFixedSize(PlayerFace::kWidth, PlayerFace::kHeight);
        face = new PlayerFace(TdmData::shared(), mainWindow.get());
        // The lambda reads the member when it is called. At this point stream is still 0, so
        // passing its value instead would leave the controls with 0 even after newStream() has set
        // a handle.
        controls = new EffectControls(
            library, [this] { return stream; }, *face, *mainWindow);
    }
    // newStream() must come first: it sets the member that both the hook's argument and the
    // controls' lambda read.
    void start() {
        newStream();
        controls->startHook()(stream);
    }
    QAbstractButton* key(Effect effect) const {
        return face->effectButton(static_cast<int>(effect));
    }
    // QPixmap has no comparison of contents, so both pictures are turned into images and compared
    // by their pixels; image 2 of the list is the one expected while lit.
    bool ledLit() const {
        return sameImage(face->effectsB()->normalPicture(),
                         TdmData::shared().pixmap(ImageList::EffectsLImage, 2));
    }

    std::unique_ptr<QWidget> mainWindow;
    PlayerFace* face = nullptr;
    EffectControls* controls = nullptr;
};

TEST_F(EffectsOnFace, ActionsCarryTheirCaptionsAndPlainLetterShortcuts) {
    const struct {
        Effect effect;
        const char* name;
        const char* caption;
        const char* shortcut;
    } rows[] = {{Effect::Reverb, "acReverb", "Reverb", "R"},
                {Effect::Chorus, "acChorus", "Chorus", "C"},
                {Effect::Compressor, "acCompressor", "Compressor", "M"},
                {Effect::Echo, "acEcho", "Echo", "E"},
                {Effect::Distortion, "acDistortion", "Distortion", "D"},
                {Effect::Flanger, "acFlanger", "Flanger", "F"},
                {Effect::Gargle, "acGargle", "Gargle", "G"}};
    for (const auto& r : rows) {
        QAction* action = controls->action(r.effect);
        EXPECT_EQ(action->objectName(), QLatin1String(r.name));
        EXPECT_EQ(action->text(), QLatin1String(r.caption));
        EXPECT_EQ(action->shortcut(), QKeySequence(QLatin1String(r.shortcut)));
        EXPECT_EQ(key(r.effect)->text(), QLatin1String(r.shortcut)) << "the face's letter too";
        EXPECT_EQ(action->shortcutContext(), Qt::WindowShortcut);
        EXPECT_FALSE(action->autoRepeat()) << "a held key toggles once";
        // A window shortcut is only heard through a widget the action has been added to, so the
        // right key sequence alone would not make the letter work.
        EXPECT_TRUE(mainWindow->actions().contains(action));
        EXPECT_FALSE(key(r.effect)->isChecked()) << "all keys up at start";
    }
    EXPECT_EQ(controls->acEffectsParams()->text(), QStringLiteral("Effects parameters"));
    EXPECT_TRUE(controls->acEffectsParams()->shortcut().isEmpty());
}

// Key, action tick and stream agree whichever way the effect is switched.
TEST_F(EffectsOnFace, KeyClicksAndActionsKeepKeyTickAndStreamInAgreement) {
    start();
    // A non-zero handle means the effect is on the stream. The three checks together catch a
    // switch that updates the widgets but not the sound, or the reverse.
    auto agree = [this](Effect effect, bool on) {
        EXPECT_EQ(key(effect)->isChecked(), on);
        EXPECT_EQ(controls->action(effect)->isChecked(), on);
        EXPECT_EQ(controls->switcher().handles()[effect] != 0, on);
    };
    key(Effect::Echo)->click();
    agree(Effect::Echo, true);
    controls->action(Effect::Echo)->trigger();
    agree(Effect::Echo, false);
    controls->action(Effect::Reverb)->trigger();
    agree(Effect::Reverb, true);
    controls->action(Effect::Reverb)->trigger();
    agree(Effect::Reverb, false);
    key(Effect::Gargle)->click();
    key(Effect::Gargle)->click();
    agree(Effect::Gargle, false);
    // The library's own count catches an effect left on the stream after its handle was cleared.
    EXPECT_EQ(library.usage().effects, 0u);
}

TEST_F(EffectsOnFace, EffectsKeyOpensAndClosesAndReopensAfterTheWindowsOwnX) {
    TNebrik_Effects& window = controls->window();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(ledLit());
    face->effectsB()->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(ledLit());
    face->effectsB()->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(ledLit());

    face->effectsB()->click();
    window.closeButton()->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(ledLit()) << "the window's own X leaves the EF key as it is";
    // The window is hidden while the LED is lit, so the click has to go by the window's
    // visibility. A key that simply flipped its LED would go dark here.
    face->effectsB()->click();
    EXPECT_TRUE(window.isVisible()) << "one click shows it again";
    EXPECT_TRUE(ledLit());
}

TEST_F(EffectsOnFace, WindowOpensOnTheCompressorPageWithTheParameterPagesDisabled) {
    TNebrik_Effects& window = controls->window();
    window.show();
    EXPECT_EQ(window.size(), QSize(483, 206));
    EXPECT_EQ(window.pages()->currentWidget(), window.page(Effect::Compressor));
    const char* tabs[] = {"Reverb",     "Chorus",  "Compressor", "Echo",
                          "Distortion", "Flanger", "Gargle"};
    ASSERT_EQ(window.pages()->count(), 7);
    for (int k = 0; k < 7; ++k) EXPECT_EQ(window.pages()->tabText(k), QLatin1String(tabs[k]));
    for (Effect page : {Effect::Reverb, Effect::Chorus, Effect::Compressor})
        EXPECT_FALSE(window.page(page)->isEnabled());
    EXPECT_TRUE(window.page(Effect::Echo)->isEnabled());
    EXPECT_EQ(window.valueLabel(SliderId::rev_Gain)->text(), QStringLiteral(" "));
    EXPECT_EQ(window.valueLabel(SliderId::chor_Depth)->text(), QString());
    EXPECT_EQ(window.valueLabel(SliderId::comp_Release)->text(), QStringLiteral("Gain"));
    EXPECT_EQ(window.slider(SliderId::comp_Attack)->maxValue(), 500000);
    EXPECT_EQ(window.header()->text(), QStringLiteral(" Effects parameters"));
    // The two-pixel grey frame.
    const QImage shot = window.grab().toImage();
    // With a size of 483 by 206, x 0 and 1 are the left frame, x 482 is the outermost right
    // column, and y 204 and 205 are the two bottom rows.
    for (QPoint p :
         {QPoint(0, 100), QPoint(1, 100), QPoint(482, 150), QPoint(240, 205), QPoint(240, 204)})
        EXPECT_EQ(QColor(shot.pixel(p)), TNebrik_Effects::kFrameGrey) << p.x() << "," << p.y();
}

TEST_F(EffectsOnFace, SlidersDriveTheRunningEffectAndFollowItsReads) {
    TNebrik_Effects& window = controls->window();
    start();
    key(Effect::Reverb)->click();
    EXPECT_TRUE(window.page(Effect::Reverb)->isEnabled());
    window.slider(SliderId::rev_Time)->setValue(5);
    EXPECT_EQ(window.valueLabel(SliderId::rev_Time)->text(), QStringLiteral("0005 ms"));
    // Reads the record back through the effect's handle, so the check covers the library and not
    // just the label. 5 is exact as a float, which makes plain equality valid.
    const auto reverb =
        parametersOf<audio::ReverbParams>(controls->switcher().handles()[Effect::Reverb]);
    EXPECT_EQ(reverb.fReverbTime, 5.0f);

    key(Effect::Chorus)->click();  // first read: the library's chorus into the sliders
    // The test has set no chorus slider, so 50 and 3 come from the read; the label pads 50 to
    // three digits.
    EXPECT_EQ(window.slider(SliderId::chor_WetDryMix)->value(), 50);
    EXPECT_EQ(window.valueLabel(SliderId::chor_WetDryMix)->text(), QStringLiteral("050"));
    EXPECT_EQ(window.slider(SliderId::chor_Phase)->value(), 3);
}

// The window is built the first time it is asked for; it shows the switches and values as they
// are by then.
TEST_F(EffectsOnFace, AWindowBuiltLateShowsTheSwitchesAndValuesSetBeforeIt) {
    start();
    key(Effect::Reverb)->click();
    // Set through the parameters, because reaching the slider would need window() and so build the
    // window too early.
    controls->parameters().setSliderValue(SliderId::rev_Time, 5);
    EXPECT_FALSE(controls->windowShown());
    face->effectsB()->click();
    TNebrik_Effects& window = controls->window();
    EXPECT_TRUE(controls->windowShown());
    EXPECT_TRUE(window.page(Effect::Reverb)->isEnabled());
    EXPECT_FALSE(window.page(Effect::Chorus)->isEnabled());
    EXPECT_EQ(window.slider(SliderId::rev_Time)->value(), 5);
    EXPECT_EQ(window.valueLabel(SliderId::rev_Time)->text(), QStringLiteral("0005 ms"));
}

TEST(EffectsPlacement, BelowTheMainWindowAndBackOntoTheScreen) {
    const QSize window(483, 206), screen(1280, 1024);
    const struct {
        QRect main;
        QPoint expected;
    } cases[] = {
        {{100, 200, 278, 114}, {100, 314}},
        {{100, 900, 278, 114}, {100, 1024 - 206 - 20}},  // bottom edge 20 px above the screen's
        {{1000, 200, 278, 114}, {1280 - 483 - 20, 314}},
        {{1000, 950, 278, 114}, {777, 798}},
    };
    // Each axis is corrected on its own. In the last case 950 + 114 + 206 = 1270 passes 1024,
    // giving 1024 - 206 - 20 = 798, and 1000 + 483 = 1483 passes 1280, giving 1280 - 483 - 20 =
    // 777. The first case ends at 314 + 206 = 520 and stays directly below the main window.
    for (const auto& c : cases)
        EXPECT_EQ(placeBelow(c.main, window, screen), c.expected) << c.main.y();
}

TEST_F(EffectsOnFace, ShowingPlacesTheWindowBelowTheMainWindow) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    mainWindow->move(40, 60);
    mainWindow->show();
    controls->window().show();
    EXPECT_EQ(controls->window().pos(), QPoint(40, 60 + PlayerFace::kHeight));
    // Hidden first, so that the next show() is a real one and places the window anew for the moved
    // main window.
    controls->window().hide();
    mainWindow->move(40, screen.height() - PlayerFace::kHeight);
    controls->window().show();
    // QRect::bottom() is top + height - 1, so one is added to get the edge itself.
    EXPECT_EQ(controls->window().frameGeometry().bottom() + 1, screen.height() - 20);
}

}  // namespace
}  // namespace nebrik::test
