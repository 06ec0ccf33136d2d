// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/BoldPixelText.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "display/PixelGlyphs.h"

namespace nebrik {
namespace {

// Draws bold bitmap text one character at a time. A character in the glyph table uses its own bold
// picture if there is one, otherwise its regular picture struck twice; the rest are painted with
// the fallback font. Measuring, eliding, wrapping and rendering all add up the same advance(), so
// a line measured to fit is also drawn at that width. draw() joins the steps: it splits or wraps
// the text, aligns the lines in the box and paints the image render() makes of each.
constexpr char16_t kFirstCharacter = u' ';
constexpr int kGlyphCount = static_cast<int>(std::size(kPixelGlyphs));
const QString kEllipsis = QStringLiteral("...");

// Evaluated by the compiler in the assertion below, so a missing or swapped entry stops the build
// instead of making glyphOf return another character's picture.
constexpr bool tableIsInCharacterOrder() {
    for (int i = 0; i < kGlyphCount; ++i)
        if (kPixelGlyphs[i].character != kFirstCharacter + i) return false;
    return true;
}
static_assert(tableIsInCharacterOrder(), "the glyph table is looked up by character code");

// A blank has index 0 and 'A' would have 65 - 32 = 33. A tab gives -23 and, like codes past the
// table's end, yields nullptr.
const PixelGlyph* glyphOf(QChar character) {
    const int index = character.unicode() - kFirstCharacter;
    return index >= 0 && index < kGlyphCount ? &kPixelGlyphs[index] : nullptr;
}

const PixelGlyph* boldPictureOf(QChar character) {
    for (const PixelGlyph& glyph : kBoldPixelGlyphs)
        if (glyph.character == character.unicode()) return &glyph;
    return nullptr;
}

// `strokes` 1 draws the picture as it stands; 2 adds it once more one pixel to the right.
void drawGlyph(QImage& image, const PixelGlyph& glyph, int width, int strokes, int left, QRgb ink) {
    for (int row = 0; row < kPixelGlyphRows; ++row) {
        const char* bits = glyph.rows[static_cast<std::size_t>(row)];
        const int y = BoldPixelText::kGlyphTop + row;
        for (int column = 0; column < width; ++column) {
            if (bits[column] != '#') continue;
            // setPixel replaces instead of blending, so pixels hit by both strokes get the same
            // ink as the others.
            for (int stroke = 0; stroke < strokes; ++stroke)
                image.setPixel(left + column + stroke, y, ink);
        }
    }
}

// A picture from the bold table already has its full weight and is struck once; a second strike
// would thicken it again.
void drawBold(QImage& image, const PixelGlyph& glyph, int left, QRgb ink) {
    if (const PixelGlyph* picture = boldPictureOf(QChar(glyph.character)))
        drawGlyph(image, *picture, kBoldPixelGlyphWidth, 1, left, ink);
    else
        drawGlyph(image, glyph, kPixelGlyphWidth, 2, left, ink);
}

// Empty parts keep runs of blanks inside a line: "a  b" splits into "a", "" and "b", and wrapped()
// joins them with both blanks again.
QStringList breakIntoWords(const QString& line) {
    return line.split(QLatin1Char(' '), Qt::KeepEmptyParts);
}

}  // namespace

BoldPixelText::BoldPixelText(const QFont& fallback) : fallback_(fallback) {
    fallback_.setBold(false);
}

bool BoldPixelText::covers(QChar character) { return glyphOf(character) != nullptr; }

int BoldPixelText::advance(QChar character) const {
    if (covers(character)) return kAdvance;
    return QFontMetrics(fallback_).horizontalAdvance(character) + 1;
}

int BoldPixelText::width(const QString& line) const {
    int total = 0;
    for (const QChar character : line) total += advance(character);
    return total;
}

// Empty text still splits into one empty line, so its size is 0 x 11.
QSize BoldPixelText::size(const QString& text) const {
    const QStringList lines = text.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, width(line));
    return {widest, static_cast<int>(lines.size()) * kLineHeight};
}

QString BoldPixelText::elided(const QString& line, int maxWidth) const {
    if (width(line) <= maxWidth) return line;
    // With table characters and dots (7 pixels each), a limit of 50 leaves 29 for text: four
    // characters are kept and the result is 49 wide. If there is no room beside the dots, they are
    // returned alone, even when wider than the limit.
    const int room = maxWidth - width(kEllipsis);
    QString kept;
    int used = 0;
    for (const QChar character : line) {
        used += advance(character);
        if (used > room) break;
        kept.append(character);
    }
    return kept + kEllipsis;
}

QStringList BoldPixelText::wrapped(const QString& text, int maxWidth) const {
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : breakIntoWords(paragraph)) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // An empty line takes any word, however wide; the loop below then cuts it.
            if (width(candidate) <= maxWidth || line.isEmpty()) {
                line = candidate;
            } else {
                lines.append(line);
                line = word;
            }
            // A word wider than the line is cut where it reaches the edge.
            while (width(line) > maxWidth && line.size() > 1) {
                // Starting at 1 takes at least one character per pass, so the loop ends even when
                // a single character is too wide. At a limit of 30, ten table characters become 4
                // and 4, and the last 2 start the line the next word may join.
                qsizetype fits = 1;
                while (fits < line.size() && width(line.left(fits + 1)) <= maxWidth) ++fits;
                lines.append(line.left(fits));
                line = line.mid(fits);
            }
        }
        // An empty paragraph adds an empty line here, so blank lines in the text keep their
        // height.
        lines.append(line);
    }
    return lines;
}

QImage BoldPixelText::render(const QString& line, const QColor& colour) const {
    // An image of width 0 would be a null image, so an empty line gets one transparent column.
    QImage image(std::max(1, width(line)), kLineHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const QRgb ink = colour.rgba();
    int left = 0;
    for (const QChar character : line) {
        if (const PixelGlyph* glyph = glyphOf(character)) {
            drawBold(image, *glyph, left, ink);
        } else {
            // This painter ends with the character, before a later glyph writes its pixels
            // straight into the image.
            QPainter painter(&image);
            painter.setFont(fallback_);
            painter.setPen(colour);
            painter.drawText(QRect(left, 0, advance(character), kLineHeight), Qt::AlignCenter,
                             QString(character));
        }
        left += advance(character);
    }
    return image;
}

void BoldPixelText::draw(QPainter& painter, const QRect& box, int flags,
                         const QString& text) const {
    const QStringList lines = (flags & Qt::TextWordWrap) != 0 ? wrapped(text, box.width())
                                                              : text.split(QLatin1Char('\n'));
    const int height = static_cast<int>(lines.size()) * kLineHeight;
    int top = box.top();
    // Text taller than the box sticks out: three lines (33 rows) at the bottom of a box of 20
    // start 13 rows above it, and nothing here clips them.
    if ((flags & Qt::AlignBottom) != 0) top = box.top() + box.height() - height;
    if ((flags & Qt::AlignVCenter) != 0) top = box.top() + (box.height() - height) / 2;
    const QColor colour = painter.pen().color();
    for (const QString& line : lines) {
        const int lineWidth = width(line);
        int left = box.left();
        if ((flags & Qt::AlignRight) != 0) left = box.left() + box.width() - lineWidth;
        if ((flags & Qt::AlignHCenter) != 0) left = box.left() + (box.width() - lineWidth) / 2;
        painter.drawImage(QPoint(left, top), render(line, colour));
        top += kLineHeight;
    }
}

}  // namespace nebrik
