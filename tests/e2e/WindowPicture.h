// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A window's pixels as the X server shows them, read through xwd: enough to tell whether a part
// of a window changed and what colour a pixel has, without a GUI library in the test program.
#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <vector>

namespace nebrik::test {

class WindowPicture {
public:
    // The window's picture now (xwd -id), or the whole screen's for "root"; empty when xwd fails
    // or writes a form other than 24-bit colour in 24- or 32-bit pixels.
    static WindowPicture of(const QString& window);
    // The same from xwd's own output.
    static WindowPicture fromXwd(const QByteArray& xwd);

    bool isEmpty() const { return pixels_.empty(); }
    int width() const { return width_; }
    int height() const { return height_; }
    // 0xRRGGBB; 0 outside the picture.
    std::uint32_t pixel(QPoint at) const;
    // The pixels of `area` row by row (those outside the picture as 0), to compare parts.
    std::vector<std::uint32_t> part(const QRect& area) const;
    bool contains(const QRect& area, std::uint32_t rgb) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace nebrik::test
