// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Bold pixel text drawn from the player's own glyph table, so it looks the same on every machine:
// each glyph of the regular face struck twice, one pixel apart, in a cell one pixel wider than
// the regular one, as bitmap faces are made bold. Letters therefore keep a background column
// between them. Characters outside the table fall back to the regular system face. GUI thread.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

class QPainter;

namespace nebrik {

class BoldPixelText {
public:
    static constexpr int kAdvance = 7;      // 5 columns of the glyph, 1 of the strike, 1 of space
    static constexpr int kLineHeight = 11;  // the face's pixel size
    static constexpr int kGlyphTop = 1;     // background rows above the capitals

    // `fallback` draws the characters the table does not have; it is used without its boldness.
    explicit BoldPixelText(const QFont& fallback);

    static bool covers(QChar character);
    int width(const QString& line) const;
    // Lines are separated by '\n'.
    QSize size(const QString& text) const;
    // Cut at the end to fit `width`, marked by three dots, as the desktop's captions are.
    QString elided(const QString& line, int width) const;
    // Broken at blanks (and inside words longer than a line) into lines of at most `width`.
    QStringList wrapped(const QString& text, int width) const;
    // One line on a transparent background, in `colour`.
    QImage render(const QString& line, const QColor& colour) const;
    // Honours the horizontal and vertical alignment flags and Qt::TextWordWrap.
    void draw(QPainter& painter, const QRect& box, int flags, const QString& text) const;

private:
    int advance(QChar character) const;

    QFont fallback_;
};

}  // namespace nebrik
