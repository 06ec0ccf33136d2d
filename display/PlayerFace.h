// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// PlayerFace: the whole 278 x 114 face of the main window as one widget, without any playback
// behaviour: the caption bar with its "i", "?" and "X" buttons, the analyser box (PaintFrame)
// with the time digits, the scrolling title, the mono/stereo indicators, the volume bar, the
// seven effect keys, the skinned transport buttons and the EF/PL keys, in the window's frame.
// The main window embeds it and wires the behaviour to the accessors' signals.
//
// Already wired inside: a click on the analyser box toggles the bar pitch (4 <-> 1).
//
// Threads: GUI thread only.
#include <QAbstractButton>
#include <QWidget>
#include <array>
#include <cstdint>

#include "display/CaptionBar.h"
#include "display/DataModule.h"
#include "display/FaceLayout.h"
#include "display/ImageSlider.h"
#include "display/PictureButton.h"
#include "display/PlayerDisplay.h"
#include "display/Skin.h"
#include "display/X11ImageOutput.h"

namespace nebrik {

// The analyser box: shows the renderer's last composed frame; clicked() on a left click.
class AnalyserBox : public QWidget {
    Q_OBJECT

public:
    AnalyserBox(TSpectrum& spectrum, QWidget* parent);

    // While the analyser is not running (before the first Start) each paint shows the backdrop
    // alone, so the time digits appear without bars.
    void setRunning(bool running) { running_ = running; }
    bool isRunning() const { return running_; }

    // Shows the renderer's newly composed frame: repaints only the part that differs from the
    // frame shown before it, and nothing when they are the same.
    void showComposedFrame();

    // Whether frames go straight into the box's own X11 window (see X11ImageOutput).
    bool paintsOnScreen() const { return paintsOnScreen_; }

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    QPaintEngine* paintEngine() const override;

private:
    void paintThroughBackingStore();

    TSpectrum& spectrum_;
    X11ImageOutput screenOutput_;
    bool paintsOnScreen_ = false;
    bool running_ = false;
    bool pressed_ = false;
    QImage shownFrame_;  // what the box shows, while shownFrameValid_
    bool shownFrameValid_ = false;
};

class PlayerFace : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = face::kSize.width();
    static constexpr int kHeight = face::kSize.height();
    static constexpr int kEffectCount = face::kEffectKeyCount;
    static constexpr int kAnalyserLeftMargin = 10;

    explicit PlayerFace(const TdmData& dataModule = TdmData::shared(), QWidget* parent = nullptr);

    // Children, named as in the rest of the player (each also carries that objectName).
    CaptionBar* header() const { return header_; }           // "Header"
    QAbstractButton* closeB() const { return closeB_; }      // "CloseB", "X"
    QAbstractButton* aboutB() const { return aboutB_; }      // "AboutB", "?"
    QAbstractButton* infoB() const { return infoB_; }        // "InfoB", "i"
    AnalyserBox* paintFrame() const { return paintFrame_; }  // "PaintFrame"
    ImageSlider* volumeBar() const { return volumeBar_; }    // "VolumeBar", 0..100, step 10
    // k = 0..6: reverb, chorus, compressor, echo, distortion, flanger, gargle (checkable).
    QAbstractButton* effectButton(int k) const { return effectButtons_.at(k); }
    PictureButton* prevB() const { return prevB_; }
    PictureButton* startB() const { return startB_; }
    PictureButton* stopB() const { return stopB_; }
    PictureButton* nextB() const { return nextB_; }
    PictureButton* loadB() const { return loadB_; }
    PictureButton* effectsB() const { return effectsB_; }
    PictureButton* playLB() const { return playLB_; }

    PlayerDisplay& display() { return display_; }
    const PlayerDisplay& display() const { return display_; }

    // The scrolling title: a new text shows at the next rotation (or paint); rotateMarquee is
    // the 250 ms step and repaints the strip only.
    void setMarqueeText(const QString& text);
    QString marqueeText() const { return display_.MarqueeText; }
    void rotateMarquee();

    // Lights the left (mono) and the right (stereo) indicator or leaves it dark; repaints them
    // only.
    void setIndicators(bool monoLit, bool stereoLit);

    // The time digits; they show with the next analyser frame (or at once while the analyser
    // is not running).
    void setSongClock(std::int64_t elapsedSeconds);
    // The digits blink while the song is paused: this hides or shows them, keeping the time.
    void setSongClockLit(bool lit);
    bool songClockLit() const { return songClockLit_; }

    // One analyser frame from 1025 FFT magnitudes, shown in the box.
    void renderAnalyserFrame(const float* fft1025);
    // The box with the backdrop (LCD and digits) alone.
    void showBackdropOnly();
    // Whether the 35 ms analyser tick runs (it is off until the first Start).
    void setAnalyserRunning(bool running);

    // The LED of the PL and EF keys (lit while their window is open).
    void setPlayListLed(bool lit);
    void setEffectsLed(bool lit);

    // The transport buttons' pictures (from LoadSkin; the face starts with the built-in ones).
    void applySkin(const SkinPictures& pictures);

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void createCaption();
    void createEffectButtons();
    void createPictureButtons();
    void setLedPictures(PictureButton* button, ImageList list, bool lit);

    const TdmData& data_;
    PlayerDisplay display_;
    std::int64_t songClockSeconds_ = 0;
    bool songClockLit_ = true;
    CaptionBar* header_ = nullptr;
    QAbstractButton* closeB_ = nullptr;
    QAbstractButton* aboutB_ = nullptr;
    QAbstractButton* infoB_ = nullptr;
    AnalyserBox* paintFrame_ = nullptr;
    ImageSlider* volumeBar_ = nullptr;
    std::array<QAbstractButton*, kEffectCount> effectButtons_{};
    PictureButton* prevB_ = nullptr;
    PictureButton* startB_ = nullptr;
    PictureButton* stopB_ = nullptr;
    PictureButton* nextB_ = nullptr;
    PictureButton* loadB_ = nullptr;
    PictureButton* effectsB_ = nullptr;
    PictureButton* playLB_ = nullptr;
};

}  // namespace nebrik
