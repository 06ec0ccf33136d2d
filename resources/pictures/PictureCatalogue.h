// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The catalogue of the embedded pictures: resource name, size of one cell and number of cells
// side by side. The picture generator draws to it, the data module and the skin cut along it,
// and resources/CMakeLists.txt reads the names from the rows below, so every size is written
// here once. Plain constexpr data (no Qt), checked at compile time.
#include <array>
#include <string_view>

namespace nebrik::pictures {

struct PictureEntry {
    std::string_view name;  // ":/nebrik/pictures/<name>.png"
    int cellWidth;
    int cellHeight;
    int count;  // cells in one horizontal strip, cell 0 at the left

    constexpr int width() const { return cellWidth * count; }
    constexpr int height() const { return cellHeight; }
};

// One row per picture; keep the form `inline constexpr PictureEntry kName{"name", ...}`: the
// build reads the names from these lines.
inline constexpr PictureEntry kNumbersPicture{"numbers", 9, 13, 11};      // clock digits 0-9, blank
inline constexpr PictureEntry kDisplayLPicture{"display_l", 160, 15, 1};  // marquee strip
inline constexpr PictureEntry kMonoSterLPicture{"mono_ster_l", 29, 12, 4};  // STEREO/MONO lit/unlit
inline constexpr PictureEntry kEffectsLPicture{"effects_l", 23, 12, 4};     // EF key
inline constexpr PictureEntry kPlayLPicture{"play_l", 23, 12, 4};           // PL key
inline constexpr PictureEntry kTextPicture{"text", 5, 6, 65};               // marquee font
inline constexpr PictureEntry kAtari2Picture{"atari2", 96, 45, 1};          // LCD background
inline constexpr PictureEntry kSliderThumbPicture{"slider_thumb", 12, 9, 1};
inline constexpr PictureEntry kSliderRulerPicture{"slider_ruler", 12, 9, 1};
inline constexpr PictureEntry kButtonsPicture{"buttons", 23, 36, 6};  // the default skin

inline constexpr std::array kAllPictures{
    kNumbersPicture, kDisplayLPicture, kMonoSterLPicture,   kEffectsLPicture,    kPlayLPicture,
    kTextPicture,    kAtari2Picture,   kSliderThumbPicture, kSliderRulerPicture, kButtonsPicture};

// The cells of the mono/stereo indicator pictures, left to right: the face shows one of the MONO
// cells on the left and one of the STEREO cells on the right.
enum class MonoStereoCell : int { StereoLit = 0, StereoDark, MonoLit, MonoDark };
inline constexpr std::array kMonoStereoCells{MonoStereoCell::StereoLit, MonoStereoCell::StereoDark,
                                             MonoStereoCell::MonoLit, MonoStereoCell::MonoDark};
constexpr bool monoStereoCellsInOrder() {
    for (std::size_t i = 0; i < kMonoStereoCells.size(); ++i) {
        if (static_cast<std::size_t>(kMonoStereoCells[i]) != i) return false;
    }
    return true;
}
static_assert(static_cast<int>(kMonoStereoCells.size()) == kMonoSterLPicture.count &&
                  monoStereoCellsInOrder(),
              "one named cell per indicator picture, in the strip's order");

// The skin's cells: 23 pixels apart, the normal picture above the pressed one. The four
// transport buttons use 22 x 18 of their cell, the load button (cell 5) 20 x 15.
struct SkinCell {
    int sourceWidth;
    int height;  // of one picture; the pressed row starts at this y
};
inline constexpr int kSkinCellPitch = kButtonsPicture.cellWidth;
inline constexpr SkinCell kSkinTransportCell{22, 18};
inline constexpr SkinCell kSkinLoadCell{20, 15};
inline constexpr int kSkinLoadCellIndex = 5;
// A skin at least this large holds every picture the player cuts from it.
inline constexpr int kSkinMinimumWidth =
    kSkinLoadCellIndex * kSkinCellPitch + kSkinLoadCell.sourceWidth;
inline constexpr int kSkinMinimumHeight = 2 * kSkinTransportCell.height;

// The largest number of cells any picture has.
constexpr int largestCellCount() {
    int largest = 0;
    for (const PictureEntry& entry : kAllPictures)
        largest = entry.count > largest ? entry.count : largest;
    return largest;
}

constexpr bool namesAreUnique() {
    for (std::size_t i = 0; i < kAllPictures.size(); ++i) {
        for (std::size_t j = i + 1; j < kAllPictures.size(); ++j) {
            if (kAllPictures[i].name == kAllPictures[j].name) return false;
        }
    }
    return true;
}

static_assert(namesAreUnique(), "two pictures share a resource name");
static_assert(kSkinTransportCell.sourceWidth < kSkinCellPitch &&
                  kSkinLoadCell.sourceWidth < kSkinCellPitch,
              "a skin button is narrower than its cell: the last column is the gap");
static_assert(kButtonsPicture.cellHeight == 2 * kSkinTransportCell.height &&
                  kSkinLoadCell.height <= kSkinTransportCell.height,
              "the default skin holds the normal and the pressed row of every button");
static_assert(kSkinLoadCellIndex < kButtonsPicture.count, "the default skin holds the load cell");
static_assert(kSkinMinimumWidth <= kButtonsPicture.width() &&
                  kSkinMinimumHeight <= kButtonsPicture.height(),
              "the default skin is at least as large as the skin the player needs");

}  // namespace nebrik::pictures
