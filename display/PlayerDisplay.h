// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The drawn parts of the player's face, as plain objects without a window: the time digits in
// the LCD background, the scrolling title (marquee) and its font mapping, the mono/stereo
// indicators and the analyser renderer. PlayerFace shows them; tests check them pixel by pixel.
//
// Threads: GUI thread only.
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>

#include "display/DataModule.h"
#include "display/Spectrum.h"
#include "resources/pictures/PictureCatalogue.h"

class QPainter;

namespace nebrik {

inline constexpr int kMarqueeGlyphCount = 30;
inline constexpr int kBlankGlyph = 28;
inline const QColor kPlayerBackground(57, 57, 82);
inline const QColor kClockColonGreen(0, 213, 0);

// The Text image for one character (already upper-cased): A-Z, 0-9 and the few punctuation
// marks the font has; everything else, accented letters and all codes above 127 included, is
// the blank cell 28.
int GlyphIndex(char32_t character);
inline int GlyphIndex(QChar character) { return GlyphIndex(char32_t{character.unicode()}); }

// Upper-cases a-z only (no other character changes), as the marquee shows text.
char32_t MarqueeCase(char32_t character);

// The application title behind 30 blanks: the strip starts empty and the title runs in.
QString InitialMarqueeText();

// One 250 ms step of the title: the first character moves to the end (a surrogate pair moves
// as one character). An empty text stays empty.
void RotateMarquee(QString& text);

// Where the drawn elements sit in a window of the given size (they keep to the right edge).
QRect MarqueeRect(QSize windowSize);
QRect MonoIndicatorRect(QSize windowSize);
QRect StereoIndicatorRect(QSize windowSize);

class PlayerDisplay {
public:
    // frameSize: the analyser box (96 x 45).
    explicit PlayerDisplay(const TdmData& data, QSize frameSize = QSize(96, 45));

    // Reloads the LCD picture into DisplayBackground (sized as the analyser box), wiping the
    // digits.
    void LoadDisplayBackground();

    // Draws the elapsed time into a fresh DisplayBackground and hands it to the renderer as its
    // backdrop; it shows with the renderer's next frame. Only minutes within the hour and
    // seconds are shown; the tens of minutes only when not 0.
    void DrawSongClock(std::int64_t elapsedSeconds);
    // The display without digits or colon: the off phase of a paused clock's blinking.
    void DrawBlankSongClock();
    // The same from a date-time value counted in days (fractions of a day are the time).
    void DrawSongClockDays(double elapsedDays);

    // Composes MarqueeBitmap: the strip, then the first 30 characters of MarqueeText.
    void DrawMarquee();
    // The marquee part of the 250 ms tick: rotate, then compose.
    void StepMarquee();

    // FormPaint's own drawing onto a window of the given size: the silver frame, the two
    // indicators and the marquee strip (the analyser box is a child widget of its own).
    void PaintFace(QPainter& painter, QSize windowSize) const;
    void PaintIndicators(QPainter& painter, QSize windowSize) const;

    const TdmData& data() const { return data_; }

    QString MarqueeText = InitialMarqueeText();
    int MonoImageIndex = static_cast<int>(pictures::MonoStereoCell::MonoDark);
    int StereoImageIndex = static_cast<int>(pictures::MonoStereoCell::StereoDark);
    QImage DisplayBackground;  // 96 x 45: the LCD picture with the digits
    QImage MarqueeBitmap;      // 160 x 15: the composed strip
    TSpectrum SpectrumView;

private:
    void drawDigit(int digit, int x);

    const TdmData& data_;
    QSize frameSize_;
};

}  // namespace nebrik
