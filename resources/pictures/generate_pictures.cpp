// SPDX-License-Identifier: GPL-3.0-or-later
// Draws every picture of the player: the display's image lists, the LCD background, the slider
// parts, the default skin and the icons. Run by the build; the results are embedded as resources
// or copied beside the executable, so these sources are the only copy of the artwork.
//
//   nebrik-pictures OUTDIR
//
// OUTDIR/pictures/*.png       image lists as horizontal strips (cell 0 at the left), LCD, slider
// OUTDIR/skin/default/buttons.bmp   the default skin (24-bit BMP)
// OUTDIR/icons/hicolor/NxN/{apps,mimetypes}/*.png, OUTDIR/icons/hicolor/scalable/...svg
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextStream>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "resources/pictures/PictureCatalogue.h"
#include "resources/pictures/PixelTables.h"

namespace {

using namespace nebrik::pictures;

// Turns bit tables and geometry constants into image and SVG files. main() walks the list from
// drawnPictures(), calls each draw function, compares the result's size with the catalogue entry
// and saves it; the icons follow in five sizes and as SVG. Pixel work goes through fillRect() and
// stamp(), while the emblem is drawn with QPainter or written as SVG from the same constants.
// Contradictory artwork ends the run at once with status 2, whereas a failed write sets the shared
// `failed` flag, which main() turns into status 1 at the end.
static_assert(kTextPicture.count == kMarqueeCellCount, "one marquee font cell per glyph cell");
static_assert(kNumbersPicture.count == static_cast<int>(kDigitSegments.size()),
              "one clock digit cell per segment pattern");
// clockDigit() indexes the map with every row of the cell, so a taller cell would read past its
// end.
static_assert(kNumbersPicture.cellHeight == static_cast<int>(kSegmentMap.size()),
              "the segment map covers a whole digit cell");
static_assert(kButtonsPicture.count == static_cast<int>(std::size(kSkinSymbols)),
              "one symbol per skin cell");

// ---- colours -------------------------------------------------------------------------------

const QColor kWindowColor(57, 57, 82);
const QColor kLcdBlack(0, 0, 0);
// Shared by lcdBackground() and clockDigit(), like the black above: the two must agree or each
// digit would stand in a visible box.
const QColor kLcdDot(64, 64, 64);
const QColor kEmblemGrey(168, 168, 168);
const QColor kLcdEdgeGrey(192, 192, 192);
const QColor kSegmentLit(0, 213, 0);
// Unlit segments are drawn in this faint green rather than left out.
const QColor kSegmentDark(0, 32, 6);
const QColor kFontInk(4, 198, 4);
const QColor kFontPaper(4, 2, 4);
const QColor kLabelLit(40, 232, 40);
const QColor kLabelUnlit(84, 88, 96);
const QColor kButtonFace(196, 196, 204);
const QColor kButtonLight(248, 248, 252);
const QColor kButtonShade(120, 120, 134);
const QColor kButtonDark(40, 40, 52);
const QColor kInk(12, 12, 20);

// ---- small helpers -------------------------------------------------------------------------

QImage opaqueImage(int width, int height, const QColor& fill) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

// Pixels outside the image are skipped, so a rectangle may hang over the edge; a zero or negative
// size paints nothing.
void fillRect(QImage& image, int x, int y, int width, int height, const QColor& color) {
    for (int row = y; row < y + height; ++row) {
        for (int col = x; col < x + width; ++col) {
            if (image.valid(col, row)) image.setPixelColor(col, row, color);
        }
    }
}

// Copies the '#' (or any non-'.') cells of a bit table onto the image.
template <typename Rows>
void stamp(QImage& image, int x, int y, const Rows& rows, int rowCount, const QColor& ink) {
    // Each row ends at its terminator. Cells with '.' keep whatever was drawn before, which lets a
    // symbol sit on a shaded face.
    for (int row = 0; row < rowCount; ++row) {
        const char* line = rows[row];
        for (int col = 0; line[col] != '\0'; ++col) {
            if (line[col] != '.' && image.valid(x + col, y + row)) {
                image.setPixelColor(x + col, y + row, ink);
            }
        }
    }
}

// The returned reference points into the constant label table and stays valid for the whole run. A
// letter without a glyph ends the program with status 2, so a new word needs its letters added to
// kLabelGlyphs first.
const LabelGlyph& labelGlyph(char letter) {
    for (const LabelGlyph& glyph : kLabelGlyphs) {
        if (glyph.letter == letter) return glyph;
    }
    std::fprintf(stderr, "no label glyph for '%c'\n", letter);
    std::exit(2);
}

int labelWidth(const char* word) {
    const int letters = static_cast<int>(std::strlen(word));
    // Three columns per letter and one gap between letters, none after the last: "STEREO" gives 6
    // * 4 - 1 = 23, "PL" gives 7. An empty word would give -1.
    return letters * 4 - 1;
}

// Each font pixel becomes a square of scale x scale image pixels. The 4 in i * 4 is the letter
// pitch that labelWidth() also uses, so both must change together. With scale 6 the L of "PL"
// starts at x + 24.
void stampLabel(QImage& image, int x, int y, const char* word, const QColor& ink, int scale = 1) {
    for (int i = 0; word[i] != '\0'; ++i) {
        const LabelGlyph& glyph = labelGlyph(word[i]);
        for (int row = 0; row < 5; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (glyph.rows[row][col] == '#') {
                    fillRect(image, x + (i * 4 + col) * scale, y + row * scale, scale, scale, ink);
                }
            }
        }
    }
}

// A 1-pixel bevel: light on the top and left edges, dark on the bottom and right (raised), or the
// other way round (sunken).
void bevel(QImage& image, int x, int y, int width, int height, const QColor& topLeft,
           const QColor& bottomRight) {
    // The order decides two corners: the bottom and right lines come last, so the top-right and
    // bottom-left pixels take the bottomRight colour.
    fillRect(image, x, y, width, 1, topLeft);
    fillRect(image, x, y, 1, height, topLeft);
    fillRect(image, x, y + height - 1, width, 1, bottomRight);
    fillRect(image, x + width - 1, y, 1, height, bottomRight);
}

// Needs at least one cell, and all cells the size of the first. The output is not cleared, because
// equal cells cover it completely: eleven 9 x 13 digits fill 99 x 13.
QImage strip(const std::vector<QImage>& cells) {
    const int width = cells.front().width();
    const int height = cells.front().height();
    QImage out(width * static_cast<int>(cells.size()), height, QImage::Format_RGB32);
    QPainter painter(&out);
    for (size_t i = 0; i < cells.size(); ++i) {
        painter.drawImage(static_cast<int>(i) * width, 0, cells[i]);
    }
    return out;
}

// ---- the LCD background and the emblem -----------------------------------------------------

// The emblem lives in a 50 x 35 box: a ring holding two beamed notes, with three sound waves
// leaving it to the right. The same geometry draws the LCD watermark, the icons and the SVGs.
constexpr double kEmblemWidth = 50.0;
constexpr double kEmblemHeight = 35.0;
// The pen straddles the radius, so the ring's ink runs from 13.75 to 16.25 around the centre,
// which leaves 1.75 units to the first wave's inner edge at 18.
constexpr double kRingCx = 17.5, kRingCy = 17.5, kRingRadius = 15.0, kRingPen = 2.5;
constexpr double kWaveRadii[] = {19.0, 23.0, 27.0};
// The angle counts to each side of the horizontal, so a wave spans 80 degrees in total.
constexpr double kWaveSpanDeg = 40.0, kWavePen = 2.0;

struct NoteHead {
    double cx, cy;
};
constexpr NoteHead kHeads[] = {{12.5, 24.0}, {22.5, 21.0}};
// With y pointing down, a negative angle lifts the right end of the head, both in QPainter and in
// SVG.
constexpr double kHeadRx = 3.3, kHeadRy = 2.3, kHeadTiltDeg = -22.0;
constexpr double kStemPen = 1.6;
// Indexed like kHeads. The tops rise by 3 just as the heads do, so both stems have the same
// length: 24 - 11.5 and 21 - 8.5 are both 12.5.
constexpr double kStemTopY[] = {11.5, 8.5};
constexpr double kBeamThickness = 3.0;

// The 0.8 is half of kStemPen: it pulls the stem inwards so its right edge ends at cx + kHeadRx.
// The heads at 12.5 and 22.5 get stems at 15 and 25; a new pen width needs a new offset here.
double stemX(const NoteHead& head) { return head.cx + kHeadRx - 0.8; }

// A slanted parallelogram with upright ends. Half a pen width on each side makes it flush with the
// outer edges of the stems: x runs from 14.2 to 25.8.
QPainterPath beamPath() {
    QPainterPath path;
    const double x0 = stemX(kHeads[0]) - kStemPen / 2;
    const double x1 = stemX(kHeads[1]) + kStemPen / 2;
    path.moveTo(x0, kStemTopY[0]);
    path.lineTo(x1, kStemTopY[1]);
    path.lineTo(x1, kStemTopY[1] + kBeamThickness);
    path.lineTo(x0, kStemTopY[0] + kBeamThickness);
    path.closeSubpath();
    return path;
}

// Draws at the origin in emblem units; callers place and size it through the painter's transform.
// The outer save and restore give them back their pen, brush and transform.
void drawEmblem(QPainter& painter, const QColor& ink) {
    painter.save();
    QPen ring(ink, kRingPen);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(ring);
    painter.drawEllipse(QPointF(kRingCx, kRingCy), kRingRadius, kRingRadius);

    QPen wave(ink, kWavePen, Qt::SolidLine, Qt::FlatCap);
    painter.setPen(wave);
    for (double radius : kWaveRadii) {
        const QRectF box(kRingCx - radius, kRingCy - radius, 2 * radius, 2 * radius);
        // drawArc() counts in sixteenths of a degree, counter-clockwise from three o'clock: start
        // -640 and span 1280 cover -40 to +40 degrees, the side that faces right.
        painter.drawArc(box, static_cast<int>(-kWaveSpanDeg * 16),
                        static_cast<int>(2 * kWaveSpanDeg * 16));
    }

    painter.setPen(QPen(ink, kStemPen, Qt::SolidLine, Qt::FlatCap));
    for (int i = 0; i < 2; ++i) {
        // The stem starts in the middle of the head and stops one unit below its nominal top, so
        // the slanted beam, 3 units thick, covers its square end.
        painter.drawLine(QPointF(stemX(kHeads[i]), kHeads[i].cy),
                         QPointF(stemX(kHeads[i]), kStemTopY[i] + 1));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawPath(beamPath());
    for (const NoteHead& head : kHeads) {
        // Each head rotates about its own centre. Without the inner save and restore the second
        // head would inherit the first one's shift and tilt.
        painter.save();
        painter.translate(head.cx, head.cy);
        painter.rotate(kHeadTiltDeg);
        painter.drawEllipse(QPointF(0, 0), kHeadRx, kHeadRy);
        painter.restore();
    }
    painter.restore();
}

QImage lcdBackground() {
    constexpr int width = kAtari2Picture.width(), height = kAtari2Picture.height();
    QImage lcd = opaqueImage(width, height, kLcdBlack);
    for (int y = 0; y < height; y += 2) {
        for (int x = 0; x < width; x += 2) lcd.setPixelColor(x, y, kLcdDot);
    }
    // The watermark is drawn smooth and then cut at half coverage: cleaner pixel curves than
    // drawing without antialiasing.
    QImage coverage(50, 37, QImage::Format_RGB32);
    coverage.fill(Qt::black);
    {
        QPainter painter(&coverage);
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The outermost wave's pen reaches about half a unit above the 35-unit box (17.5 - 28 *
        // sin 40 is about -0.5). One row of margin above and below, 37 rows in all, keeps it
        // whole.
        painter.translate(0, 1);
        drawEmblem(painter, Qt::white);
    }
    // The clock digits cover x 49-91, y 2-14; the emblem keeps out of that box so it looks the
    // same whether the tens of minutes are drawn or not.
    const QRect digitsBox(49, 2, 43, 13);
    // Coverage pixel (x, y) lands at (4 + x, 4 + y) of the LCD. A pixel becomes full grey or stays
    // untouched, so the dots still show inside the ring.
    for (int y = 0; y < coverage.height(); ++y) {
        for (int x = 0; x < coverage.width(); ++x) {
            if (qGray(coverage.pixel(x, y)) < 128) continue;
            if (digitsBox.contains(4 + x, 4 + y)) {
                std::fprintf(stderr, "the emblem reaches into the clock digits at %d,%d\n", 4 + x,
                             4 + y);
                std::exit(2);
            }
            lcd.setPixelColor(4 + x, 4 + y, kEmblemGrey);
        }
    }
    // The bars' frame: dotted blue upright, dotted blue and cyan floor.
    for (int y = 16; y <= 42; y += 2) lcd.setPixelColor(9, y, QColor(0, 0, 255));
    // The floor fills each column from 9 on, odd ones blue and even ones cyan, and so replaces the
    // grey dots of row 42 there.
    for (int x = 9; x <= width - 1; ++x) {
        lcd.setPixelColor(x, 42, (x % 2 == 1) ? QColor(0, 0, 255) : QColor(0, 200, 255));
    }
    // Drawn last, so the grey edge in column 95 wins over the end of the floor.
    fillRect(lcd, width - 1, 0, 1, height, kLcdEdgeGrey);
    fillRect(lcd, 0, height - 1, width, 1, kLcdEdgeGrey);
    return lcd;
}

// ---- image lists ---------------------------------------------------------------------------

// Digits sit at odd x and even y of the LCD, so the cell carries the LCD's dots at odd columns
// of even rows and blends into it.
QImage clockDigit(const char* litSegments) {
    constexpr int width = kNumbersPicture.cellWidth, height = kNumbersPicture.cellHeight;
    QImage cell = opaqueImage(width, height, kLcdBlack);
    for (int y = 0; y < height; y += 2) {
        for (int x = 1; x < width; x += 2) cell.setPixelColor(x, y, kLcdDot);
    }
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const char segment = kSegmentMap[y][x];
            if (segment == '.') continue;
            // The map's letter is looked up in the digit's list: for "bc" the b and c pixels are
            // lit and the other five segments dark.
            const bool lit = std::strchr(litSegments, segment) != nullptr;
            cell.setPixelColor(x, y, lit ? kSegmentLit : kSegmentDark);
        }
    }
    return cell;
}

QImage numbersList() {
    std::vector<QImage> cells;
    for (const char* segments : kDigitSegments) cells.push_back(clockDigit(segments));
    return strip(cells);
}

QImage marqueeStrip() {
    constexpr int width = kDisplayLPicture.width(), height = kDisplayLPicture.height();
    QImage strip = opaqueImage(width, height, kFontPaper);
    // Two nested rims, dark above and lighter below, make the strip look sunken. They take two
    // pixels on each side and leave 156 x 11 of plain ground.
    bevel(strip, 0, 0, width, height, QColor(20, 20, 30), QColor(132, 132, 156));
    bevel(strip, 1, 1, width - 2, height - 2, QColor(0, 0, 0), QColor(36, 36, 50));
    return strip;
}

QImage marqueeFont() {
    constexpr int cellWidth = kTextPicture.cellWidth, height = kTextPicture.cellHeight;
    QImage font = opaqueImage(kTextPicture.width(), height, kFontPaper);
    // Marks which cells got a glyph; a gap in the table would otherwise pass as a blank cell.
    std::vector<bool> seen(kMarqueeCellCount, false);
    for (const MarqueeGlyph& glyph : kMarqueeGlyphs) {
        seen[glyph.index] = true;
        // Cell i starts at x = 5 * i, so glyph 64 fills columns 320 to 324, the last of the 325.
        // The row count comes from the cell height and must not exceed a glyph's 6 rows.
        stamp(font, cellWidth * glyph.index, 0, glyph.rows, height, kFontInk);
    }
    for (int i = 0; i < kMarqueeCellCount; ++i) {
        if (!seen[i]) {
            std::fprintf(stderr, "marquee cell %d has no glyph\n", i);
            std::exit(2);
        }
    }
    return font;
}

QImage indicator(const char* word, bool lit) {
    constexpr int width = kMonoSterLPicture.cellWidth, height = kMonoSterLPicture.cellHeight;
    QImage cell = opaqueImage(width, height, QColor(6, 6, 10));
    bevel(cell, 0, 0, width, height, QColor(24, 24, 36), QColor(128, 128, 152));
    // Centres the word: STEREO is 23 wide and starts at column 3 of 29, MONO is 15 wide and starts
    // at column 7.
    const int x = (width - labelWidth(word) + 1) / 2;
    stampLabel(cell, x, 4, word, lit ? kLabelLit : kLabelUnlit);
    // The word takes rows 4 to 8, so row 8 is its foot and row 9 is free for the glow. Only
    // columns where a letter touches row 8 get it.
    if (lit) {
        // A faint glow row under the lit word, as an LCD segment bleeding light.
        for (int col = x; col < x + labelWidth(word); ++col) {
            if (cell.pixelColor(col, 8) == kLabelLit) cell.setPixelColor(col, 9, QColor(8, 70, 8));
        }
    }
    return cell;
}

QImage indicator(MonoStereoCell cell) {
    // There is no default label, so a compiler that checks enum switches can report a new cell
    // without a case. The empty image after the switch is returned only for a value outside the
    // named ones.
    switch (cell) {
        case MonoStereoCell::StereoLit:
            return indicator("STEREO", true);
        case MonoStereoCell::StereoDark:
            return indicator("STEREO", false);
        case MonoStereoCell::MonoLit:
            return indicator("MONO", true);
        case MonoStereoCell::MonoDark:
            return indicator("MONO", false);
    }
    return {};
}

// Drawn cell by cell in the catalogue's order, so the face's cell names pick the right words.
QImage monoStereoList() {
    std::vector<QImage> cells;
    for (const MonoStereoCell cell : kMonoStereoCells) cells.push_back(indicator(cell));
    return strip(cells);
}

// A 23 x 12 grey key with two letters and an LED; pressed keys sink by one pixel.
QImage ledKey(const char* letters, bool pressed, bool ledLit) {
    static_assert(kEffectsLPicture.cellWidth == 23 && kEffectsLPicture.cellHeight == 12 &&
                      kPlayLPicture.cellWidth == 23 && kPlayLPicture.cellHeight == 12,
                  "the key is drawn for a 23 x 12 cell");
    QImage key = opaqueImage(kPlayLPicture.cellWidth, kPlayLPicture.cellHeight, kButtonFace);
    // The light comes from the top left: a raised key has its light edge there and its shade lines
    // at the bottom and right, a pressed one the reverse on a darker face.
    if (pressed) {
        fillRect(key, 1, 1, 21, 10, QColor(176, 176, 186));
        bevel(key, 0, 0, 23, 12, kButtonDark, kButtonLight);
        fillRect(key, 1, 1, 21, 1, kButtonShade);
        fillRect(key, 1, 1, 1, 10, kButtonShade);
    } else {
        bevel(key, 0, 0, 23, 12, kButtonLight, kButtonDark);
        fillRect(key, 1, 10, 21, 1, kButtonShade);
        fillRect(key, 21, 1, 1, 10, kButtonShade);
    }
    // Letters and LED move together by this shift. At rest the word covers columns 4 to 10 and the
    // LED housing 14 to 18; pressed, both lie one further and still inside the bevel.
    const int shift = pressed ? 1 : 0;
    stampLabel(key, 4 + shift, 3 + shift, letters, kInk);
    const int ledX = 14 + shift, ledY = 4 + shift;
    fillRect(key, ledX, ledY, 5, 4, QColor(40, 12, 12));
    if (ledLit) {
        fillRect(key, ledX + 1, ledY + 1, 3, 2, QColor(255, 40, 32));
        key.setPixelColor(ledX + 1, ledY + 1, QColor(255, 190, 170));
    } else {
        fillRect(key, ledX + 1, ledY + 1, 3, 2, QColor(104, 24, 24));
    }
    return key;
}

QImage ledKeyList(const char* letters) {
    // The cell number is pressed + 2 * lit: 0 up and dark, 1 pressed and dark, 2 up and lit, 3
    // pressed and lit. Another order would change what each number means.
    return strip({ledKey(letters, false, false), ledKey(letters, true, false),
                  ledKey(letters, false, true), ledKey(letters, true, true)});
}

// ---- slider --------------------------------------------------------------------------------

QImage sliderRuler() {
    static_assert(kSliderRulerPicture.width() == 12 && kSliderRulerPicture.height() == 9,
                  "the ruler is drawn for 12 x 9 pixels");
    QImage ruler(kSliderRulerPicture.width(), kSliderRulerPicture.height(), QImage::Format_ARGB32);
    ruler.fill(Qt::transparent);
    fillRect(ruler, 0, 3, 12, 1, QColor(20, 20, 30));
    fillRect(ruler, 0, 4, 12, 1, QColor(0, 0, 0));
    fillRect(ruler, 0, 5, 12, 1, QColor(140, 140, 168));
    // Two ticks of different brightness, 6 columns apart in a 12-pixel piece, so pieces set side
    // by side would continue the scale evenly.
    ruler.setPixelColor(0, 7, QColor(140, 140, 168));
    ruler.setPixelColor(6, 7, QColor(100, 100, 128));
    return ruler;
}

QImage sliderThumb() {
    static_assert(kSliderThumbPicture.width() == 12 && kSliderThumbPicture.height() == 9,
                  "the thumb is drawn for 12 x 9 pixels");
    QImage thumb(kSliderThumbPicture.width(), kSliderThumbPicture.height(), QImage::Format_ARGB32);
    thumb.fill(Qt::transparent);
    fillRect(thumb, 2, 0, 8, 9, kButtonFace);
    bevel(thumb, 2, 0, 8, 9, kButtonLight, kButtonDark);
    fillRect(thumb, 3, 7, 6, 1, kButtonShade);
    fillRect(thumb, 8, 1, 1, 7, kButtonShade);
    // The green mark is two columns wide; its brighter left column is painted over this rectangle,
    // so the order matters.
    fillRect(thumb, 5, 2, 2, 5, QColor(0, 150, 0));
    fillRect(thumb, 5, 2, 1, 5, QColor(40, 230, 40));
    return thumb;
}

// ---- the default skin ----------------------------------------------------------------------

// One transport button in a cell of the skin: outline with clipped corners, a shaded face, the
// symbol in the middle. Pressed buttons are darker and their symbol sinks by one pixel.
void skinButton(QImage& skin, int x, int y, int width, int height, const ButtonSymbol& symbol,
                bool pressed) {
    fillRect(skin, x, y, width, height, kButtonDark);
    for (int row = 1; row < height - 1; ++row) {
        // t runs from 0 in row 1 to 1 in row height - 2, so the height must be more than 3. In an
        // 18-pixel button at rest the grey goes from 228 in row 1 to 156 in row 16; pressed, it
        // brightens downwards instead, 150 to 190.
        const double t = double(row - 1) / (height - 3);
        const double top = pressed ? 150 : 228, bottom = pressed ? 190 : 156;
        const int level = static_cast<int>(top + (bottom - top) * t);
        fillRect(skin, x + 1, y + row, width - 2, 1, QColor(level, level, level + 10));
    }
    if (pressed) {
        fillRect(skin, x + 1, y + 1, width - 2, 1, QColor(96, 96, 110));
        fillRect(skin, x + 1, y + 1, 1, height - 2, QColor(110, 110, 124));
    } else {
        fillRect(skin, x + 1, y + 1, width - 2, 1, kButtonLight);
        fillRect(skin, x + 1, y + 1, 1, height - 2, QColor(232, 232, 240));
        fillRect(skin, x + 1, y + height - 2, width - 2, 1, QColor(112, 112, 126));
        fillRect(skin, x + width - 2, y + 1, 1, height - 2, QColor(128, 128, 142));
    }
    // The four outline corners go back to the window colour, which makes the button look rounded;
    // this must follow the outline fill.
    for (int cx : {x, x + width - 1}) {
        for (int cy : {y, y + height - 1}) skin.setPixelColor(cx, cy, kWindowColor);
    }
    const int shift = pressed ? 1 : 0;
    // The halves round down, so an odd remainder leaves the extra pixel on the right or below: at
    // rest the 9 x 7 prev symbol in 22 x 18 starts at column 6, row 5.
    const int sx = x + (width - symbol.width) / 2 + shift;
    const int sy = y + (height - symbol.height) / 2 + shift;
    stamp(skin, sx, sy, symbol.rows, symbol.height, pressed ? QColor(0, 96, 0) : kInk);
}

// Cells are 23 pixels apart; a button uses the first 22 columns (20 for the load cell), the
// 23rd column is the gap the player never reads.
QImage defaultSkin() {
    QImage skin = opaqueImage(kButtonsPicture.width(), kButtonsPicture.height(), kWindowColor);
    for (int cell = 0; cell < kButtonsPicture.count; ++cell) {
        // The pressed picture starts at the shape's own height: y 18 for the transport cells, y 15
        // for the load cell, below whose two pictures rows 30 to 35 keep the window colour.
        const SkinCell& shape = cell == kSkinLoadCellIndex ? kSkinLoadCell : kSkinTransportCell;
        const int x = kSkinCellPitch * cell;
        skinButton(skin, x, 0, shape.sourceWidth, shape.height, kSkinSymbols[cell], false);
        skinButton(skin, x, shape.height, shape.sourceWidth, shape.height, kSkinSymbols[cell],
                   true);
    }
    return skin;
}

// ---- icons ---------------------------------------------------------------------------------

QImage transparentImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Fits the 50 x 35 emblem box into the rectangle, centred, keeping its proportions.
void emblemInto(QPainter& painter, const QRectF& box, const QColor& ink) {
    // The tighter side decides. In the 32-pixel program icon the box is 23.32 x 19.2, the ratios
    // are about 0.466 and 0.549, and the width wins.
    const double scale = std::min(box.width() / kEmblemWidth, box.height() / kEmblemHeight);
    painter.save();
    // The shift is in the caller's units and so must come before scale(); afterwards it would be
    // scaled as well.
    painter.translate(box.center().x() - kEmblemWidth * scale / 2,
                      box.center().y() - kEmblemHeight * scale / 2);
    painter.scale(scale, scale);
    drawEmblem(painter, ink);
    painter.restore();
}

// The program: the emblem glowing on a small LCD panel in the player's slate frame.
QImage programIcon(int size) {
    QImage icon = transparentImage(size);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double s = size;
    const QRectF body(0.5, s * 0.08, s - 1, s * 0.84);
    QLinearGradient slate(0, body.top(), 0, body.bottom());
    slate.setColorAt(0, QColor(92, 92, 128));
    slate.setColorAt(1, QColor(44, 44, 64));
    // The frame is one pixel wide at size 32, 1.5 at 48 and 4 at 128, which matches the stroke
    // width in programSvg().
    painter.setPen(QPen(kLcdEdgeGrey, std::max(1.0, s / 32)));
    painter.setBrush(slate);
    painter.drawRoundedRect(body, s * 0.12, s * 0.12);
    const QRectF lcd = body.adjusted(s * 0.09, s * 0.09, -s * 0.09, -s * 0.09);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawRoundedRect(lcd, s * 0.04, s * 0.04);
    emblemInto(painter, lcd.adjusted(s * 0.03, s * 0.03, -s * 0.03, -s * 0.03),
               QColor(96, 236, 96));
    return icon;
}

QPainterPath pageOutline(double s) {
    // The top-right corner is cut along the diagonal from (right - fold, top) to (right, top +
    // fold). At size 128 that is from (79.36, 5.12) to (107.52, 33.28).
    const double left = s * 0.16, right = s * 0.84, top = s * 0.04, bottom = s * 0.96;
    const double fold = s * 0.22;
    QPainterPath page;
    page.moveTo(left, top);
    page.lineTo(right - fold, top);
    page.lineTo(right, top + fold);
    page.lineTo(right, bottom);
    page.lineTo(left, bottom);
    page.closeSubpath();
    return page;
}

// A file: a sheet with a folded corner carrying the emblem; playlists add red letters PL.
QImage fileIcon(int size, bool playlist) {
    QImage icon = transparentImage(size);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double s = size;
    QLinearGradient paper(0, 0, s, s);
    paper.setColorAt(0, QColor(255, 255, 255));
    paper.setColorAt(1, QColor(208, 210, 222));
    painter.setPen(QPen(QColor(80, 80, 100), std::max(1.0, s / 32)));
    painter.setBrush(paper);
    painter.drawPath(pageOutline(s));
    const double fold = s * 0.22, right = s * 0.84, top = s * 0.04;
    // The path stays open: filling closes it by itself, and the diagonal is already stroked as
    // part of the page.
    QPainterPath corner;
    corner.moveTo(right - fold, top);
    corner.lineTo(right - fold, top + fold);
    corner.lineTo(right, top + fold);
    painter.setBrush(QColor(176, 178, 196));
    painter.drawPath(corner);
    const QRectF emblemBox = playlist ? QRectF(s * 0.20, s * 0.18, s * 0.60, s * 0.42)
                                      : QRectF(s * 0.18, s * 0.32, s * 0.64, s * 0.46);
    emblemInto(painter, emblemBox, kWindowColor);
    // An image takes one active painter at a time, so this one must end before `over` starts on
    // the same icon.
    painter.end();
    if (playlist) {
        // Block letters from the label font, scaled in whole pixels so they stay crisp.
        const int scale = std::max(1, size / 20);
        // At size 48 the scale is 2 and the letters measure 14 x 10; at 128 it is 6 and they
        // measure 42 x 30. Their place is counted back from the right and bottom limits, which
        // gives (60, 85) at 128.
        const int width = labelWidth("PL") * scale, height = 5 * scale;
        const int x = static_cast<int>(s * 0.80) - width, y = static_cast<int>(s * 0.90) - height;
        QImage letters(width, height, QImage::Format_ARGB32_Premultiplied);
        letters.fill(Qt::transparent);
        stampLabel(letters, 0, 0, "PL", QColor(220, 0, 0), scale);
        QPainter over(&icon);
        over.drawImage(x, y, letters);
    }
    return icon;
}

QImage iconFromTable(const std::array<const char*, 16>& rows) {
    QImage icon = transparentImage(16);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            QColor color;
            switch (rows[y][x]) {
                case 'o':
                    // This compares the row pointers, not their text, and holds when the rows are
                    // those of kProgramIcon16 itself. The program's outline is light grey, that of
                    // the sheets dark.
                    color = rows == kProgramIcon16 ? kLcdEdgeGrey : QColor(80, 80, 100);
                    break;
                case 'b':
                    color = QColor(64, 64, 92);
                    break;
                case 'k':
                    color = Qt::black;
                    break;
                case 'g':
                    color = QColor(96, 236, 96);
                    break;
                case 'w':
                    color = QColor(244, 244, 250);
                    break;
                case 'f':
                    color = QColor(176, 178, 196);
                    break;
                case 'n':
                    color = kWindowColor;
                    break;
                case 'r':
                    color = QColor(220, 0, 0);
                    break;
                default:
                    // Goes on with the next pixel of the loop and leaves this one transparent.
                    continue;
            }
            icon.setPixelColor(x, y, color);
        }
    }
    return icon;
}

// ---- SVG versions of the icons -------------------------------------------------------------

QString svgColor(const QColor& color) { return color.name(QColor::HexRgb); }

// Writes the shapes of drawEmblem() as SVG text from the same constants. A change to one must be
// made in the other, or the scalable icons would drift from the PNGs.
QString emblemSvg(double x, double y, double scale, const QColor& ink) {
    QString out;
    QTextStream svg(&out);
    const QString c = svgColor(ink);
    // The scale applies first and the shift second, so x and y are page units. Shapes inherit the
    // outline style of the group; the filled ones override it themselves.
    svg << QStringLiteral(
               "<g transform=\"translate(%1 %2) scale(%3)\" fill=\"none\" stroke=\"%4\">\n")
               .arg(x)
               .arg(y)
               .arg(scale)
               .arg(c);
    svg << QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"%3\" stroke-width=\"%4\"/>\n")
               .arg(kRingCx)
               .arg(kRingCy)
               .arg(kRingRadius)
               .arg(kRingPen);
    // std::cos and std::sin need radians. Each wave runs from its upper to its lower end: radius
    // 19 gives about (32.05, 5.29) to (32.05, 29.71). The flags 0 1 select the short arc that
    // bulges right.
    const double a = kWaveSpanDeg * M_PI / 180.0;
    for (double r : kWaveRadii) {
        svg << QStringLiteral("<path d=\"M %1 %2 A %3 %3 0 0 1 %4 %5\" stroke-width=\"%6\"/>\n")
                   .arg(kRingCx + r * std::cos(a))
                   .arg(kRingCy - r * std::sin(a))
                   .arg(r)
                   .arg(kRingCx + r * std::cos(a))
                   .arg(kRingCy + r * std::sin(a))
                   .arg(kWavePen);
    }
    for (int i = 0; i < 2; ++i) {
        svg << QStringLiteral(
                   "<line x1=\"%1\" y1=\"%2\" x2=\"%1\" y2=\"%3\" stroke-width=\"%4\"/>\n")
                   .arg(stemX(kHeads[i]))
                   .arg(kHeads[i].cy)
                   .arg(kStemTopY[i] + 1)
                   .arg(kStemPen);
    }
    const double x0 = stemX(kHeads[0]) - kStemPen / 2, x1 = stemX(kHeads[1]) + kStemPen / 2;
    svg << QStringLiteral(
               "<path d=\"M %1 %2 L %3 %4 L %3 %5 L %1 %6 Z\" fill=\"%7\" stroke=\"none\"/>\n")
               .arg(x0)
               .arg(kStemTopY[0])
               .arg(x1)
               .arg(kStemTopY[1])
               .arg(kStemTopY[1] + kBeamThickness)
               .arg(kStemTopY[0] + kBeamThickness)
               .arg(c);
    for (const NoteHead& head : kHeads) {
        svg << QStringLiteral(
                   "<ellipse cx=\"%1\" cy=\"%2\" rx=\"%3\" ry=\"%4\" transform=\"rotate(%5 %1 "
                   "%2)\" fill=\"%6\" stroke=\"none\"/>\n")
                   .arg(head.cx)
                   .arg(head.cy)
                   .arg(kHeadRx)
                   .arg(kHeadRy)
                   .arg(kHeadTiltDeg)
                   .arg(c);
    }
    svg << "</g>\n";
    return out;
}

// The view box is 128 units wide, so the callers' coordinates with s = 128 need no conversion. The
// body is inserted unchanged and has to consist of complete elements.
QString svgDocument(const QString& body) {
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"128\" "
               "height=\"128\" viewBox=\"0 0 128 128\">\n") +
           body + QStringLiteral("</svg>\n");
}

// Emblem box fitted as in emblemInto(), for SVG coordinates.
QString emblemSvgInto(const QRectF& box, const QColor& ink) {
    const double scale = std::min(box.width() / kEmblemWidth, box.height() / kEmblemHeight);
    return emblemSvg(box.center().x() - kEmblemWidth * scale / 2,
                     box.center().y() - kEmblemHeight * scale / 2, scale, ink);
}

QString programSvg() {
    const double s = 128;
    const QRectF body(0.5, s * 0.08, s - 1, s * 0.84);
    const QRectF lcd = body.adjusted(s * 0.09, s * 0.09, -s * 0.09, -s * 0.09);
    QString body_;
    // The stops are programIcon()'s colours in hex: 92, 92, 128 is #5c5c80. The frame finds the
    // gradient by its id, so both names must match.
    body_ += QStringLiteral(
        "<defs><linearGradient id=\"slate\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">"
        "<stop offset=\"0\" stop-color=\"#5c5c80\"/><stop offset=\"1\" "
        "stop-color=\"#2c2c40\"/></linearGradient></defs>\n");
    body_ += QStringLiteral(
                 "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" "
                 "fill=\"url(#slate)\" stroke=\"#c0c0c0\" stroke-width=\"4\"/>\n")
                 .arg(body.x())
                 .arg(body.y())
                 .arg(body.width())
                 .arg(body.height())
                 .arg(s * 0.12);
    // Later SVG elements cover earlier ones, so frame, LCD and emblem have to be appended in this
    // order.
    body_ += QStringLiteral(
                 "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" "
                 "fill=\"#000000\"/>\n")
                 .arg(lcd.x())
                 .arg(lcd.y())
                 .arg(lcd.width())
                 .arg(lcd.height())
                 .arg(s * 0.04);
    body_ +=
        emblemSvgInto(lcd.adjusted(s * 0.03, s * 0.03, -s * 0.03, -s * 0.03), QColor(96, 236, 96));
    return svgDocument(body_);
}

QString fileSvg(bool playlist) {
    const double s = 128;
    const double left = s * 0.16, right = s * 0.84, top = s * 0.04, bottom = s * 0.96;
    const double fold = s * 0.22;
    QString body;
    body += QStringLiteral(
        "<defs><linearGradient id=\"paper\" x1=\"0\" y1=\"0\" x2=\"1\" y2=\"1\">"
        "<stop offset=\"0\" stop-color=\"#ffffff\"/><stop offset=\"1\" "
        "stop-color=\"#d0d2de\"/></linearGradient></defs>\n");
    body += QStringLiteral(
                "<path d=\"M %1 %2 L %3 %2 L %4 %5 L %4 %6 L %1 %6 Z\" fill=\"url(#paper)\" "
                "stroke=\"#505064\" stroke-width=\"4\"/>\n")
                .arg(left)
                .arg(top)
                .arg(right - fold)
                .arg(right)
                .arg(top + fold)
                .arg(bottom);
    body += QStringLiteral(
                "<path d=\"M %1 %2 L %1 %3 L %4 %3\" fill=\"#b0b2c4\" stroke=\"#505064\" "
                "stroke-width=\"4\"/>\n")
                .arg(right - fold)
                .arg(top)
                .arg(top + fold)
                .arg(right);
    body += emblemSvgInto(playlist ? QRectF(s * 0.20, s * 0.18, s * 0.60, s * 0.42)
                                   : QRectF(s * 0.18, s * 0.32, s * 0.64, s * 0.46),
                          kWindowColor);
    if (playlist) {
        // The scale fileIcon() computes at 128: 128 / 20 = 6. With it x0 is 102 - 42 = 60 and y0
        // is 115 - 30 = 85, the same spot as in the PNG.
        const int scale = 6;
        const int x0 = static_cast<int>(s * 0.80) - labelWidth("PL") * scale;
        const int y0 = static_cast<int>(s * 0.90) - 5 * scale;
        const char* word = "PL";
        for (int i = 0; i < 2; ++i) {
            const LabelGlyph& glyph = labelGlyph(word[i]);
            for (int row = 0; row < 5; ++row) {
                for (int col = 0; col < 3; ++col) {
                    if (glyph.rows[row][col] != '#') continue;
                    body += QStringLiteral(
                                "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%3\" "
                                "fill=\"#dc0000\"/>\n")
                                .arg(x0 + (i * 4 + col) * scale)
                                .arg(y0 + row * scale)
                                .arg(scale);
                }
            }
        }
    }
    return svgDocument(body);
}

// ---- output --------------------------------------------------------------------------------

bool failed = false;

void save(const QImage& image, const QString& path) {
    // Creates missing folders and accepts existing ones. A folder that cannot be made shows up as
    // the failed write below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray format = path.endsWith(QLatin1String(".bmp")) ? "BMP" : "PNG";
    const QImage toSave = format == "BMP" ? image.convertToFormat(QImage::Format_RGB888) : image;
    if (!toSave.save(path, format.constData())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        // The run goes on, so one pass can report several files that cannot be written.
        failed = true;
    }
}

void saveText(const QString& text, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // write() is reached only if open() succeeded, as || stops at the first true side. The UTF-8
    // bytes match the encoding named in the header from svgDocument().
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text.toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        failed = true;
    }
}

// Every picture of the catalogue with the function that draws it.
struct DrawnPicture {
    PictureEntry entry;
    std::function<QImage()> draw;
};

std::vector<DrawnPicture> drawnPictures() {
    std::vector<DrawnPicture> all = {
        {kNumbersPicture, numbersList},
        {kDisplayLPicture, marqueeStrip},
        {kMonoSterLPicture, monoStereoList},
        {kEffectsLPicture, [] { return ledKeyList("EF"); }},
        {kPlayLPicture, [] { return ledKeyList("PL"); }},
        {kTextPicture, marqueeFont},
        {kAtari2Picture, lcdBackground},
        {kSliderThumbPicture, sliderThumb},
        {kSliderRulerPicture, sliderRuler},
        {kButtonsPicture, defaultSkin},
    };
    // Catches a row added to the catalogue but not here, or the reverse, before main() has written
    // anything.
    if (all.size() != kAllPictures.size()) {
        std::fprintf(stderr, "the catalogue has %zu pictures, %zu are drawn\n", kAllPictures.size(),
                     all.size());
        std::exit(2);
    }
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString pictures = out + QStringLiteral("/pictures/");
    for (const DrawnPicture& drawn : drawnPictures()) {
        const QImage image = drawn.draw();
        // A wrong size stops the run before this picture is saved, since cells cut along the
        // catalogue would then come out wrong.
        if (image.width() != drawn.entry.width() || image.height() != drawn.entry.height()) {
            std::fprintf(stderr, "%s is drawn %d x %d instead of %d x %d\n",
                         std::string(drawn.entry.name).c_str(), image.width(), image.height(),
                         drawn.entry.width(), drawn.entry.height());
            return 2;
        }
        save(image, pictures + QLatin1String(drawn.entry.name) + QStringLiteral(".png"));
        // The buttons are written twice: as a PNG with the other pictures and as the BMP of the
        // default skin.
        if (drawn.entry.name == kButtonsPicture.name)
            save(image, out + QStringLiteral("/skin/default/buttons.bmp"));
    }

    for (int size : {16, 32, 48, 64, 128}) {
        const QString dir = QStringLiteral("%1/icons/hicolor/%2x%2/").arg(out).arg(size);
        // Size 16 comes from the hand-drawn tables, the other four from the scaling functions.
        // Three icons in five sizes make 15 files.
        const bool tiny = size == 16;
        save(tiny ? iconFromTable(kProgramIcon16) : programIcon(size),
             dir + QStringLiteral("apps/nebrik.png"));
        save(tiny ? iconFromTable(kSapIcon16) : fileIcon(size, false),
             dir + QStringLiteral("mimetypes/nebrik-sap.png"));
        save(tiny ? iconFromTable(kPlaylistIcon16) : fileIcon(size, true),
             dir + QStringLiteral("mimetypes/nebrik-playlist.png"));
    }
    const QString scalable = out + QStringLiteral("/icons/hicolor/scalable/");
    saveText(programSvg(), scalable + QStringLiteral("apps/nebrik.svg"));
    saveText(fileSvg(false), scalable + QStringLiteral("mimetypes/nebrik-sap.svg"));
    saveText(fileSvg(true), scalable + QStringLiteral("mimetypes/nebrik-playlist.svg"));
    // 1 means that at least one write failed; 2 is used for a wrong call or contradictory artwork.
    return failed ? 1 : 0;
}
