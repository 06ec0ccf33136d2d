// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Puts parts of an image straight into a native X11 window, for a widget that paints on screen
// (Qt::WA_PaintOnScreen) rather than through Qt's backing store. For a small box redrawn many
// times a second that leaves out a painter on the backing store and the store's own flush; what
// remains is the image request itself. Only where the display is X11, the screen is not scaled
// and the window's pixels are 24-bit true colour stored as 32-bit words in the host's byte
// order, which is the layout of QImage::Format_RGB32; elsewhere usable() is false and the
// widget paints as any other. GUI thread only.
#include <QImage>
#include <QRect>
#include <cstdint>
#include <vector>

class QWidget;
struct xcb_connection_t;

namespace nebrik {

class X11ImageOutput {
public:
    X11ImageOutput();
    ~X11ImageOutput();
    X11ImageOutput(const X11ImageOutput&) = delete;
    X11ImageOutput& operator=(const X11ImageOutput&) = delete;

    // Whether images can be put into windows of `widget`'s screen this way.
    static bool usable(const QWidget& widget);

    // Copies `part` of `image` (Format_RGB32) to the same place in the widget's native window.
    // False when the window is not there to draw into, or cannot take the pixels as they are.
    bool put(QWidget& widget, const QImage& image, const QRect& part);

private:
    void releaseGc();

    // The application's X connection (null elsewhere), looked up once rather than per frame.
    xcb_connection_t* const connection_;
    std::uint32_t window_ = 0;  // the window gc_ was made for
    std::uint32_t gc_ = 0;
    std::vector<std::uint32_t> rows_;  // the part, row after row
};

}  // namespace nebrik
