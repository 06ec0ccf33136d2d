// SPDX-License-Identifier: GPL-3.0-or-later
#include "display/X11ImageOutput.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QtEndian>
#include <cstdlib>
#include <cstring>

namespace nebrik {
namespace {

xcb_connection_t* x11Connection() {
    // Other platforms (the offscreen one among them) may answer for X11 without a connection.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

const xcb_format_t* pixmapFormat(const xcb_setup_t* setup, std::uint8_t depth) {
    const xcb_format_t* format = xcb_setup_pixmap_formats(setup);
    for (int i = 0; i < xcb_setup_pixmap_formats_length(setup); ++i, ++format)
        if (format->depth == depth) return format;
    return nullptr;
}

const xcb_visualtype_t* visualOf(const xcb_screen_t* screen, xcb_visualid_t id) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == id) return visuals.data;
    }
    return nullptr;
}

// Pixels of this depth and visual are laid out as QImage::Format_RGB32 is in memory.
bool isRgb32(xcb_connection_t* connection, std::uint8_t depth, xcb_visualid_t visualId) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (screen == nullptr || depth != 24) return false;
    const xcb_format_t* format = pixmapFormat(setup, depth);
    const xcb_visualtype_t* visual = visualOf(screen, visualId);
    const auto hostOrder = QSysInfo::ByteOrder == QSysInfo::LittleEndian
                               ? XCB_IMAGE_ORDER_LSB_FIRST
                               : XCB_IMAGE_ORDER_MSB_FIRST;
    return format != nullptr && format->bits_per_pixel == 32 && format->scanline_pad == 32 &&
           setup->image_byte_order == hostOrder && visual != nullptr &&
           visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR && visual->red_mask == 0xff0000 &&
           visual->green_mask == 0x00ff00 && visual->blue_mask == 0x0000ff;
}

bool windowIsRgb32(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    const bool rgb32 = attributes != nullptr && geometry != nullptr &&
                       isRgb32(connection, geometry->depth, attributes->visual);
    std::free(attributes);
    std::free(geometry);
    return rgb32;
}

}  // namespace

X11ImageOutput::X11ImageOutput() : connection_(x11Connection()) {}

X11ImageOutput::~X11ImageOutput() { releaseGc(); }

bool X11ImageOutput::usable(const QWidget& widget) {
    xcb_connection_t* connection = x11Connection();
    // Only one screen is looked at: a second X screen would need its own check.
    if (connection == nullptr || widget.devicePixelRatioF() != 1.0 ||
        xcb_setup_roots_length(xcb_get_setup(connection)) != 1)
        return false;
    // A plain child window gets the root window's depth and visual.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    return screen != nullptr && isRgb32(connection, screen->root_depth, screen->root_visual);
}

// Looks the connection up afresh: the box may go at the very end, with the application.
void X11ImageOutput::releaseGc() {
    xcb_connection_t* connection = x11Connection();
    if (gc_ != 0 && connection != nullptr) xcb_free_gc(connection, gc_);
    gc_ = 0;
    window_ = 0;
}

bool X11ImageOutput::put(QWidget& widget, const QImage& image, const QRect& part) {
    const QRect area = part & image.rect();
    const auto window = static_cast<std::uint32_t>(widget.internalWinId());
    // A window moved to a scaled screen needs its pixels scaled: that is the backing store's job.
    if (connection_ == nullptr || window == 0 || area.isEmpty() ||
        image.format() != QImage::Format_RGB32 || widget.devicePixelRatioF() != 1.0)
        return false;
    if (window != window_) {
        releaseGc();
        // Checked once per window: Qt may have picked another visual than the root window's.
        if (!windowIsRgb32(connection_, window)) return false;
        gc_ = xcb_generate_id(connection_);
        xcb_create_gc(connection_, gc_, window, 0, nullptr);
        window_ = window;
    }
    const std::size_t width = static_cast<std::size_t>(area.width());
    rows_.resize(width * static_cast<std::size_t>(area.height()));
    for (int y = 0; y < area.height(); ++y) {
        const auto* line =
            reinterpret_cast<const std::uint32_t*>(image.constScanLine(area.y() + y));
        std::memcpy(rows_.data() + width * static_cast<std::size_t>(y), line + area.x(),
                    width * sizeof(std::uint32_t));
    }
    xcb_put_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, gc_,
                  static_cast<std::uint16_t>(area.width()),
                  static_cast<std::uint16_t>(area.height()), static_cast<std::int16_t>(area.x()),
                  static_cast<std::int16_t>(area.y()), 0, 24,
                  static_cast<std::uint32_t>(rows_.size() * sizeof(std::uint32_t)),
                  reinterpret_cast<const std::uint8_t*>(rows_.data()));
    xcb_flush(connection_);
    return true;
}

}  // namespace nebrik
