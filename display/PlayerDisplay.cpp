// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/PlayerDisplay.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ApplicationTitle.h"
#include "display/WindowFrame.h"

namespace nebrik {

namespace {

// Composes the clock and the marquee into two images by copying picture cells pixel for pixel, and
// paints the marquee and the indicators onto a window. Each clock change starts from a freshly
// loaded background, draws the digits and then hands the image to SpectrumView as its backdrop.
// The marquee is rebuilt whole from MarqueeText after each one-character rotation. Painting only
// reads the composed state, so a change must be composed before it can show.
constexpr int kDigitTop = 2;
constexpr int kMinuteTensX = 49, kMinuteOnesX = 59, kSecondTensX = 73, kSecondOnesX = 83;
constexpr int kGlyphLeft = 4, kGlyphTop = 5, kGlyphPitch = 5;
constexpr double kMillisecondsPerDay = 86400000.0;

// Copies an opaque 32-bit picture onto a 32-bit image, clipped to the target.
void blit(QImage& target, int x, int y, const QImage& source) {
    // With x = -3 the copy starts at target column 0 and source column 3, which is the left - x
    // below.
    const int left = std::max(x, 0), right = std::min(x + source.width(), target.width());
    if (left >= right) return;
    for (int row = 0; row < source.height(); ++row) {
        const int ty = y + row;
        if (ty < 0 || ty >= target.height()) continue;
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(row)) + (left - x);
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(ty)) + left;
        std::memcpy(to, from, static_cast<size_t>(right - left) * sizeof(QRgb));
    }
}

// The code point starting at position i of the text, and how many UTF-16 units it takes.
char32_t codePointAt(const QString& text, qsizetype i, int* units) {
    const QChar first = text.at(i);
    // A surrogate without its partner is taken as one unit, so malformed text still moves forward.
    if (first.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(first, text.at(i + 1));
    }
    *units = 1;
    return first.unicode();
}

}  // namespace

// Letters take cells 0..25 and digits 29..38, so '7' gives 36. Lower-case letters come out blank
// unless they pass through MarqueeCase first.
int GlyphIndex(char32_t c) {
    if (c >= U'A' && c <= U'Z') return static_cast<int>(c - U'A');
    if (c >= U'0' && c <= U'9') return static_cast<int>(c - U'0') + 29;
    switch (c) {
        case U'"':
            return 26;
        case U'@':
            return 27;
        case U'_':
            return 39;
        case U':':
            return 41;
        case U'(':
            return 42;
        case U')':
            return 43;
        case U'-':
            return 44;
        case U'\'':
            return 45;
        case U'!':
            return 46;
        case U'+':
            return 48;
        case U'\\':
            return 49;
        case U'/':
            return 50;
        case U'%':
            return 55;
        case U'.':
            return 56;
        case U'*':
            return 64;
        default:
            return kBlankGlyph;
    }
}

char32_t MarqueeCase(char32_t c) { return (c >= U'a' && c <= U'z') ? c - (U'a' - U'A') : c; }

// The blanks are part of the rotating text, so the same gap returns between two passes of the
// title.
QString InitialMarqueeText() { return QString(kMarqueeGlyphCount, QLatin1Char(' ')) + kAppTitle; }

void RotateMarquee(QString& text) {
    if (text.isEmpty()) return;
    int units = 1;
    codePointAt(text, 0, &units);
    // "ABC" becomes "BCA"; a leading surrogate pair moves by two units and so is never split.
    std::rotate(text.begin(), text.begin() + units, text.end());
}

// In a window 278 wide the strip starts at x 112 and the indicators at 210 and 239, the second
// directly after the first.
QRect MarqueeRect(QSize windowSize) { return {windowSize.width() - 166, 20, 160, 15}; }
QRect MonoIndicatorRect(QSize windowSize) { return {windowSize.width() - 68, 40, 29, 12}; }
QRect StereoIndicatorRect(QSize windowSize) { return {windowSize.width() - 39, 40, 29, 12}; }

PlayerDisplay::PlayerDisplay(const TdmData& data, QSize frameSize)
    : MarqueeBitmap(160, 15, QImage::Format_RGB32),
      SpectrumView(frameSize.width(), frameSize.height()),
      data_(data),
      frameSize_(frameSize) {
    // SpectrumView is built from the parameter, as frameSize_ is declared after it and not yet set
    // there. The data module is held by reference and must outlive this object.
    LoadDisplayBackground();
    SpectrumView.AssignBackdrop(true, DisplayBackground);
    DrawMarquee();
}

void PlayerDisplay::LoadDisplayBackground() {
    DisplayBackground = QImage(frameSize_, QImage::Format_RGB32);
    // A new QImage has undefined pixels; black covers what the LCD picture does not reach.
    DisplayBackground.fill(Qt::black);
    blit(DisplayBackground, 0, 0, data_.lcdBackground());
}

void PlayerDisplay::drawDigit(int digit, int x) {
    blit(DisplayBackground, x, kDigitTop, data_.image(ImageList::Numbers, digit));
}

void PlayerDisplay::DrawSongClock(std::int64_t elapsedSeconds) {
    LoadDisplayBackground();
    const std::int64_t total = std::max<std::int64_t>(elapsedSeconds, 0);
    // Whole hours drop out: 3725 seconds is 62 minutes and 5 seconds, shown as 2:05.
    const int minutes = static_cast<int>((total / 60) % 60);
    const int seconds = static_cast<int>(total % 60);
    if (minutes / 10 != 0) drawDigit(minutes / 10, kMinuteTensX);
    drawDigit(minutes % 10, kMinuteOnesX);
    const QRgb green = kClockColonGreen.rgb();
    // Two squares of 2 x 2 pixels form the colon; the valid() test allows for a smaller analyser
    // box.
    for (int y : {5, 6, 11, 12}) {
        for (int x : {70, 71}) {
            if (DisplayBackground.valid(x, y)) DisplayBackground.setPixel(x, y, green);
        }
    }
    drawDigit(seconds / 10, kSecondTensX);
    drawDigit(seconds % 10, kSecondOnesX);
    SpectrumView.AssignBackdrop(true, DisplayBackground);
}

void PlayerDisplay::DrawBlankSongClock() {
    LoadDisplayBackground();
    SpectrumView.AssignBackdrop(true, DisplayBackground);
}

// A date-time value splits like a clock: the fraction of a day, rounded to the millisecond.
void PlayerDisplay::DrawSongClockDays(double elapsedDays) {
    // NaN, infinities and negative values count as 0, which also keeps them out of the integer
    // cast.
    const double milliseconds = std::isfinite(elapsedDays) && elapsedDays > 0
                                    ? std::round(elapsedDays * kMillisecondsPerDay)
                                    : 0.0;
    DrawSongClock(static_cast<std::int64_t>(milliseconds) / 1000);
}

void PlayerDisplay::DrawMarquee() {
    // The strip goes first and covers the glyphs of the previous composition.
    blit(MarqueeBitmap, 0, 0, data_.image(ImageList::DisplayL, 0));
    qsizetype position = 0;
    // i counts cells while position counts UTF-16 units, so a surrogate pair fills one cell. Past
    // the end of the text the cells are filled with blanks.
    for (int i = 0; i < kMarqueeGlyphCount; ++i) {
        char32_t character = U' ';
        if (position < MarqueeText.size()) {
            int units = 1;
            character = codePointAt(MarqueeText, position, &units);
            position += units;
        }
        const int glyph = GlyphIndex(MarqueeCase(character));
        blit(MarqueeBitmap, kGlyphLeft + kGlyphPitch * i, kGlyphTop,
             data_.image(ImageList::Text, glyph));
    }
}

void PlayerDisplay::StepMarquee() {
    RotateMarquee(MarqueeText);
    DrawMarquee();
}

void PlayerDisplay::PaintIndicators(QPainter& painter, QSize windowSize) const {
    painter.drawImage(MonoIndicatorRect(windowSize).topLeft(),
                      data_.image(ImageList::MonoSterL, MonoImageIndex));
    painter.drawImage(StereoIndicatorRect(windowSize).topLeft(),
                      data_.image(ImageList::MonoSterL, StereoImageIndex));
}

void PlayerDisplay::PaintFace(QPainter& painter, QSize windowSize) const {
    // The frame has to come first, since the indicators and the strip are drawn over it.
    DrawWindowFrame(painter, windowSize);
    PaintIndicators(painter, windowSize);
    painter.drawImage(MarqueeRect(windowSize).topLeft(), MarqueeBitmap);
}

}  // namespace nebrik
