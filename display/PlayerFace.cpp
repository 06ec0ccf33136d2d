// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/PlayerFace.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cstring>

#include "display/ChangedArea.h"
#include "display/PixelFont.h"

namespace nebrik {

namespace {

// Builds the main window's face from child widgets and passes state changes on to the display
// object and those children. Setters store or compose first and then ask for a repaint of just the
// part concerned. The analyser has its own path: a frame is rendered into the spectrum's
// OutputBitmap, compared with the last one shown, and only the changed area is put on the screen,
// either directly or through Qt's backing store. While the analyser is not running, its box
// composes the picture itself at each paint.
struct EffectKeySpec {
    const char* objectName;
    const char* letter;
    const char* hint;
};

// Reverb, chorus, compressor, echo, distortion, flanger, gargle: the order of the effects.
// The keys' names and hints are the face's own (as first spelt); their letters are the effect
// catalogue's, which the effects layer checks (EffectControls).
constexpr std::array<EffectKeySpec, PlayerFace::kEffectCount> kEffectKeys{{
    {"Effect_Reverb", "R", "Reverb"},
    {"Effect_Chorus", "C", "Chorus"},
    {"Effect_Compresor", "M", "Compresor"},
    {"Effect_Echo", "E", "Echo"},
    {"Effect_Distortion", "D", "Distortion"},
    {"Effect_Flanger", "F", "Flanger"},
    {"Effect_Gargle", "G", "Gargle"},
}};
// An array with too few initialisers still compiles and leaves null pointers at its end; this
// turns a missing entry into a compile error.
static_assert(std::ranges::none_of(kEffectKeys,
                                   [](const EffectKeySpec& key) { return !key.letter; }),
              "every key has its spec");

// A small two-state key with a black letter: raised while off, sunk and lit green while on.
class EffectKey : public QAbstractButton {
public:
    EffectKey(const EffectKeySpec& spec, QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QLatin1String(spec.objectName));
        setText(QLatin1String(spec.letter));
        setToolTip(QLatin1String(spec.hint));
        // A click toggles the key, and paintEvent reads that checked state as on or off.
        setCheckable(true);
        setFocusPolicy(Qt::NoFocus);
        // Gives a repaint when the pointer enters or leaves, which the lighter hot colour depends
        // on.
        setAttribute(Qt::WA_Hover);
        setFont(PixelFont());
        setFixedSize(face::kEffectKeySize);
    }

    QSize sizeHint() const override { return face::kEffectKeySize; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // One pixel of the window's colour right and below keeps neighbouring keys apart.
        const QRect key(0, 0, width() - 1, height() - 1);
        // A key sinks while merely held, but turns green only once it is checked.
        const bool sunk = isChecked() || isDown();
        const bool hot = underMouse() && isEnabled();
        QColor face = isChecked() ? QColor(112, 216, 112) : QColor(172, 172, 184);
        if (hot) face = face.lighter(112);
        painter.fillRect(key, face);
        const QColor light(240, 240, 248), dark(36, 36, 48);
        const QColor topLeft = sunk ? dark : light, bottomRight = sunk ? light : dark;
        painter.fillRect(key.left(), key.top(), key.width(), 1, topLeft);
        painter.fillRect(key.left(), key.top(), 1, key.height(), topLeft);
        // The bottom and right edges are drawn last, so they own the two corners they share with
        // the other edges.
        painter.fillRect(key.left(), key.bottom(), key.width(), 1, bottomRight);
        painter.fillRect(key.right(), key.top(), 1, key.height(), bottomRight);
        painter.setFont(font());
        painter.setPen(isEnabled() ? QColor(0, 0, 0) : QColor(96, 96, 110));
        // The letter moves one pixel down and right with the sunk key.
        DrawPixelText(painter, sunk ? key.translated(1, 1) : key, Qt::AlignCenter, text());
    }
};

QPixmap toPixmap(const QImage& image) { return QPixmap::fromImage(image); }

void applyButtonPictures(PictureButton* button, const ButtonPictures& pictures) {
    // No disabled picture is passed, so a disabled button shows its normal one.
    button->setPictures(toPixmap(pictures.normal), toPixmap(pictures.hot),
                        toPixmap(pictures.pressed));
}

}  // namespace

// ---- AnalyserBox ---------------------------------------------------------------------------

AnalyserBox::AnalyserBox(TSpectrum& spectrum, QWidget* parent)
    : QWidget(parent), spectrum_(spectrum) {
    setObjectName(QStringLiteral("PaintFrame"));
    // The box covers all its pixels itself, so Qt need not fill the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    // About 29 frames a second: through the backing store each one costs a painter on the
    // store and the store's flush, more than drawing the frame itself.
    if (X11ImageOutput::usable(*this)) {
        paintsOnScreen_ = true;
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_NoSystemBackground);
        // Set ahead of WA_NativeWindow so that the box gets a native window while its ancestors
        // stay non-native.
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
    }
}

QPaintEngine* AnalyserBox::paintEngine() const {
    // Qt expects a null engine from a widget that draws to the screen without QPainter. After the
    // fallback QPainter is used, so the normal engine has to come back.
    return paintsOnScreen_ ? nullptr : QWidget::paintEngine();
}

void AnalyserBox::paintEvent(QPaintEvent* event) {
    // With no frames coming in, the bitmap may lack the latest clock, so it is composed here.
    // While running, the last composed frame is shown as it is.
    if (!running_) {
        spectrum_.RenderFrame(nullptr, nullptr, PlayerFace::kAnalyserLeftMargin, true);
        // Composed outside showComposedFrame: the next frame is shown whole.
        shownFrameValid_ = false;
    }
    if (paintsOnScreen_) {
        for (const QRect& part : event->region()) {
            if (!screenOutput_.put(*this, spectrum_.OutputBitmap, part)) {
                // The fallback schedules a repaint of the whole box, so the parts not yet put may
                // be left.
                paintThroughBackingStore();
                return;
            }
        }
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, spectrum_.OutputBitmap);
}

// The window cannot take the image as it is: from now on the box paints as any other widget.
void AnalyserBox::paintThroughBackingStore() {
    // Cleared first, so that paintEngine() already returns the real engine for the repaint
    // requested below.
    paintsOnScreen_ = false;
    setAttribute(Qt::WA_PaintOnScreen, false);
    setAttribute(Qt::WA_NoSystemBackground, false);
    update();
}

// Most of an analyser frame repeats the one before (the backdrop, the bars that held), and in
// quiet passages all of it does; each repaint that is left out saves the painting and the trip
// of the pixels to the display server.
void AnalyserBox::showComposedFrame() {
    const QImage& composed = spectrum_.OutputBitmap;
    // Without a valid previous frame there is nothing to compare, so the whole picture counts as
    // changed.
    const QRect changed = shownFrameValid_ ? ChangedArea(shownFrame_, composed) : composed.rect();
    if (changed.isEmpty()) return;
    // The copy below writes composed.sizeInBytes() bytes, so the buffer must match in size and
    // format. It is kept between frames and replaced only when they differ.
    if (shownFrame_.size() != composed.size() || shownFrame_.format() != composed.format())
        shownFrame_ = QImage(composed.size(), composed.format());
    std::memcpy(shownFrame_.bits(), composed.constBits(),
                static_cast<std::size_t>(composed.sizeInBytes()));
    shownFrameValid_ = true;
    // If the direct way is not open or fails, update() brings a paint event, and that tries again
    // or switches to the backing store.
    if (paintsOnScreen_ && isVisible() && screenOutput_.put(*this, composed, changed)) return;
    update(changed);
}

void AnalyserBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    pressed_ = true;
}

void AnalyserBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // As with a normal button, a press that began elsewhere or a release outside the box is no
    // click.
    const bool click = pressed_ && rect().contains(event->position().toPoint());
    // Reset before the signal, so a slot finds the box already released.
    pressed_ = false;
    if (click) Q_EMIT clicked();
}

// ---- PlayerFace ----------------------------------------------------------------------------

PlayerFace::PlayerFace(const TdmData& dataModule, QWidget* parent)
    : QWidget(parent), data_(dataModule), display_(dataModule) {
    setFixedSize(kWidth, kHeight);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, kPlayerBackground);
    setPalette(colours);
    // The palette colour above is painted only because of this; it lies under everything PaintFace
    // draws.
    setAutoFillBackground(true);

    createCaption();

    paintFrame_ = new AnalyserBox(display_.SpectrumView, this);
    paintFrame_->setGeometry(face::kAnalyserBox);
    connect(paintFrame_, &AnalyserBox::clicked, this,
            [this] { display_.SpectrumView.PaintFrameClick(); });
    display_.SpectrumView.PeakMarkColor = QColor(192, 192, 192);

    volumeBar_ = new ImageSlider(this);
    volumeBar_->setObjectName(QStringLiteral("VolumeBar"));
    volumeBar_->setGeometry(face::kVolumeBar);
    volumeBar_->setRange(0, 100);
    // Wheel, arrow keys and clicks beside the thumb move the volume by 10, while dragging reaches
    // the values between.
    volumeBar_->setStep(10);

    createEffectButtons();
    createPictureButtons();
    // Puts 0:00 into the backdrop, so the first paint already has a clock.
    display_.DrawSongClock(0);
}

void PlayerFace::createCaption() {
    header_ = new CaptionBar(this);
    header_->setObjectName(QStringLiteral("Header"));
    header_->setGeometry(0, 0, kWidth, CaptionBar::kDefaultHeight);
    header_->setTextAlignment(CaptionBar::TextAlignment::ElideEnd);
    // The order of these calls sets the places, from the right edge inwards: "X", "?", "i".
    closeB_ = header_->addButton(QStringLiteral("X"));
    closeB_->setObjectName(QStringLiteral("CloseB"));
    aboutB_ = header_->addButton(QStringLiteral("?"));
    aboutB_->setObjectName(QStringLiteral("AboutB"));
    infoB_ = header_->addButton(QStringLiteral("i"));
    infoB_->setObjectName(QStringLiteral("InfoB"));
}

void PlayerFace::createEffectButtons() {
    for (int k = 0; k < kEffectCount; ++k) {
        auto* key = new EffectKey(kEffectKeys[k], this);
        // Unqualified, kEffectKeys is the table of specs; face::kEffectKeys is the row's
        // rectangle. Key 0 stands at x 11 and key 6 at 11 + 6 * 12 = 83.
        key->move(face::kEffectKeys.topLeft() + QPoint(face::kEffectKeySize.width() * k, 0));
        effectButtons_[k] = key;
    }
}

void PlayerFace::createPictureButtons() {
    auto make = [this](const char* name, const QRect& place) {
        auto* button = new PictureButton(this);
        button->setObjectName(QLatin1String(name));
        // Only the position is taken from the layout; the size follows from the normal picture
        // once that is set.
        button->move(place.topLeft());
        return button;
    };
    prevB_ = make("PrevB", face::kPrevButton);
    startB_ = make("StartB", face::kStartButton);
    stopB_ = make("StopB", face::kStopButton);
    nextB_ = make("NextB", face::kNextButton);
    loadB_ = make("LoadB", face::kLoadButton);
    effectsB_ = make("EffectsB", face::kEffectsKey);
    playLB_ = make("PlayLB", face::kPlayListKey);
    // Needs the five transport and load buttons to exist, since it sets pictures on each of them.
    // The two LED keys are not part of the skin and get theirs from the data module.
    applySkin(BuiltInSkinPictures());
    setEffectsLed(false);
    setPlayListLed(false);
}

void PlayerFace::applySkin(const SkinPictures& pictures) {
    applyButtonPictures(prevB_, pictures.prev);
    applyButtonPictures(startB_, pictures.start);
    applyButtonPictures(stopB_, pictures.stop);
    applyButtonPictures(nextB_, pictures.next);
    applyButtonPictures(loadB_, pictures.load);
}

void PlayerFace::setLedPictures(PictureButton* button, ImageList list, bool lit) {
    // Cells 0 and 1 are the unlit key up and down, 2 and 3 the lit one.
    const int up = lit ? 2 : 0, down = lit ? 3 : 1;
    const QPixmap normal = data_.pixmap(list, up);
    // The normal picture also serves as the hot one, so these keys do not react to hovering.
    button->setPictures(normal, normal, data_.pixmap(list, down));
}

void PlayerFace::setPlayListLed(bool lit) { setLedPictures(playLB_, ImageList::PlayLImage, lit); }

void PlayerFace::setEffectsLed(bool lit) {
    setLedPictures(effectsB_, ImageList::EffectsLImage, lit);
}

// Only stores the text. It shows with the next rotateMarquee(), which rotates before it composes,
// so "ABC" first appears as "BCA".
void PlayerFace::setMarqueeText(const QString& text) { display_.MarqueeText = text; }

void PlayerFace::rotateMarquee() {
    display_.StepMarquee();
    update(MarqueeRect(size()));
}

void PlayerFace::setIndicators(bool monoLit, bool stereoLit) {
    using pictures::MonoStereoCell;
    display_.MonoImageIndex =
        static_cast<int>(monoLit ? MonoStereoCell::MonoLit : MonoStereoCell::MonoDark);
    display_.StereoImageIndex =
        static_cast<int>(stereoLit ? MonoStereoCell::StereoLit : MonoStereoCell::StereoDark);
    // Just the two small rectangles are repainted; PaintFace reads the new indices then.
    update(MonoIndicatorRect(size()));
    update(StereoIndicatorRect(size()));
}

void PlayerFace::setSongClock(std::int64_t elapsedSeconds) {
    // Remembered in the dark phase too, so that lighting the clock again draws the current time.
    songClockSeconds_ = elapsedSeconds;
    if (songClockLit_)
        display_.DrawSongClock(elapsedSeconds);
    else
        display_.DrawBlankSongClock();
    // A running analyser shows the new backdrop with its next frame; a stopped one needs this
    // request, and its paint event composes the picture.
    if (!paintFrame_->isRunning()) paintFrame_->update();
}

void PlayerFace::setSongClockLit(bool lit) {
    if (lit == songClockLit_) return;
    songClockLit_ = lit;
    setSongClock(songClockSeconds_);
}

void PlayerFace::renderAnalyserFrame(const float* fft1025) {
    // The frame must be rendered before showComposedFrame(), which compares and shows whatever
    // OutputBitmap holds.
    display_.SpectrumView.RenderFrame(nullptr, fft1025, kAnalyserLeftMargin, false);
    paintFrame_->showComposedFrame();
}

void PlayerFace::showBackdropOnly() {
    // The same path without spectrum data, so going back to the bare backdrop also repaints only
    // what differs.
    display_.SpectrumView.RenderFrame(nullptr, nullptr, kAnalyserLeftMargin, true);
    paintFrame_->showComposedFrame();
}

void PlayerFace::setAnalyserRunning(bool running) { paintFrame_->setRunning(running); }

void PlayerFace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Child widgets paint themselves afterwards, on top of this.
    display_.PaintFace(painter, size());
}

}  // namespace nebrik
