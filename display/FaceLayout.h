// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The main window's face, as named rectangles in its client area. PlayerFace places its parts
// by this table and the end-to-end tests click by it, so a part moves in one place only.
// Header-only constants (QtCore types): readable without linking the display library.
#include <QPoint>
#include <QRect>
#include <QSize>

#include "resources/pictures/PictureCatalogue.h"

namespace nebrik::face {

inline constexpr QSize kSize{278, 114};

// The caption bar's buttons, from the right: "X", "?", "i" (the caption bar lines them up).
inline constexpr QRect kCloseButton{265, 1, 11, 13};
inline constexpr QRect kAboutButton{254, 1, 11, 13};
inline constexpr QRect kInfoButton{243, 1, 11, 13};

inline constexpr QRect kAnalyserBox{8, 20, 96, 45};  // "PaintFrame"
inline constexpr QRect kVolumeBar{106, 51, 71, 15};
// The effect keys side by side, each kEffectKeySize: room for seven (the effects layer checks
// that the catalogue has as many effects).
inline constexpr int kEffectKeyCount = 7;
inline constexpr QSize kEffectKeySize{12, 14};
inline constexpr QRect kEffectKeys{11, 67, kEffectKeyCount * 12, 14};

// The skinned transport buttons and the two LED keys.
inline constexpr QRect kPrevButton{12, 88, 23, 18};
inline constexpr QRect kStartButton{35, 88, 23, 18};
inline constexpr QRect kStopButton{58, 88, 23, 18};
inline constexpr QRect kNextButton{81, 88, 23, 18};
inline constexpr QRect kLoadButton{110, 89, 23, 15};
inline constexpr QRect kEffectsKey{223, 56, 23, 12};
inline constexpr QRect kPlayListKey{246, 56, 23, 12};

// Where a click on a part lands: half its size from its top-left corner.
constexpr QPoint middleOf(const QRect& part) {
    return {part.x() + part.width() / 2, part.y() + part.height() / 2};
}

constexpr bool holdsPicture(const QRect& part, int width, int height) {
    return part.width() == width && part.height() == height;
}

static_assert(holdsPicture(kAnalyserBox, pictures::kAtari2Picture.width(),
                           pictures::kAtari2Picture.height()),
              "the analyser box is the LCD background's size");
static_assert(
    holdsPicture(kPrevButton, pictures::kSkinCellPitch, pictures::kSkinTransportCell.height) &&
        holdsPicture(kStartButton, pictures::kSkinCellPitch, pictures::kSkinTransportCell.height) &&
        holdsPicture(kStopButton, pictures::kSkinCellPitch, pictures::kSkinTransportCell.height) &&
        holdsPicture(kNextButton, pictures::kSkinCellPitch, pictures::kSkinTransportCell.height),
    "a transport button is one skin picture");
static_assert(holdsPicture(kLoadButton, pictures::kSkinCellPitch, pictures::kSkinLoadCell.height),
              "the load button is one skin picture");
static_assert(holdsPicture(kEffectsKey, pictures::kEffectsLPicture.cellWidth,
                           pictures::kEffectsLPicture.cellHeight) &&
                  holdsPicture(kPlayListKey, pictures::kPlayLPicture.cellWidth,
                               pictures::kPlayLPicture.cellHeight),
              "an LED key is one cell of its image list");
static_assert(kEffectKeys.width() == kEffectKeyCount * kEffectKeySize.width() &&
                  kEffectKeys.height() == kEffectKeySize.height(),
              "the effect keys' row holds its keys side by side");
constexpr bool liesOnTheFace(const QRect& part) {
    return part.left() >= 0 && part.top() >= 0 && part.right() < kSize.width() &&
           part.bottom() < kSize.height();
}
static_assert(liesOnTheFace(kCloseButton) && liesOnTheFace(kAboutButton) &&
                  liesOnTheFace(kInfoButton) && liesOnTheFace(kAnalyserBox) &&
                  liesOnTheFace(kVolumeBar) && liesOnTheFace(kEffectKeys) &&
                  liesOnTheFace(kPrevButton) && liesOnTheFace(kStartButton) &&
                  liesOnTheFace(kStopButton) && liesOnTheFace(kNextButton) &&
                  liesOnTheFace(kLoadButton) && liesOnTheFace(kEffectsKey) &&
                  liesOnTheFace(kPlayListKey),
              "every part lies on the face");

}  // namespace nebrik::face
