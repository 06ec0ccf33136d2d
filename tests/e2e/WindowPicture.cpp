// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/WindowPicture.h"

#include <QProcess>

#include "e2e/Waiting.h"

namespace nebrik::test {
namespace {

// The fixed part of an xwd header: 25 unsigned 32-bit fields, most significant byte first.
constexpr int kHeaderFields = 25;
enum Field {
    kHeaderSize = 0,
    kPixmapFormat = 2,
    kPixmapWidth = 4,
    kPixmapHeight = 5,
    kByteOrder = 7,
    kBitsPerPixel = 11,
    kBytesPerLine = 12,
    kRedMask = 14,
    kColourCount = 19,
};
constexpr std::uint32_t kZPixmap = 2;
constexpr int kColourEntryBytes = 12;

std::uint32_t bigEndian(const QByteArray& bytes, qsizetype at) {
    std::uint32_t value = 0;
    for (int k = 0; k < 4; ++k) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + k]);
    return value;
}

}  // namespace

WindowPicture WindowPicture::of(const QString& window) {
    QProcess xwd;
    QStringList arguments{QStringLiteral("-silent")};
    if (window == QLatin1String("root"))
        arguments << QStringLiteral("-root");
    else
        arguments << QStringLiteral("-id") << window;
    xwd.start(QStringLiteral("xwd"), arguments);
    if (!xwd.waitForFinished(kWaitMs) || xwd.exitCode() != 0) return {};
    return fromXwd(xwd.readAllStandardOutput());
}

WindowPicture WindowPicture::fromXwd(const QByteArray& xwd) {
    if (xwd.size() < kHeaderFields * 4) return {};
    auto field = [&xwd](Field f) { return bigEndian(xwd, f * 4); };
    const std::uint32_t bitsPerPixel = field(kBitsPerPixel);
    if (field(kPixmapFormat) != kZPixmap || (bitsPerPixel != 24 && bitsPerPixel != 32) ||
        field(kRedMask) != 0xff0000)
        return {};
    const int bytesPerPixel = int(bitsPerPixel / 8);
    const qsizetype start =
        qsizetype(field(kHeaderSize)) + qsizetype(field(kColourCount)) * kColourEntryBytes;
    const int width = int(field(kPixmapWidth)), height = int(field(kPixmapHeight));
    const qsizetype bytesPerLine = field(kBytesPerLine);
    if (width <= 0 || height <= 0 || bytesPerLine < qsizetype(width) * bytesPerPixel ||
        xwd.size() < start + bytesPerLine * height)
        return {};
    const bool leastSignificantFirst = field(kByteOrder) == 0;
    WindowPicture picture;
    picture.width_ = width;
    picture.height_ = height;
    picture.pixels_.resize(std::size_t(width) * std::size_t(height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const qsizetype at = start + y * bytesPerLine + qsizetype(x) * bytesPerPixel;
            std::uint32_t value = 0;
            for (int k = 0; k < bytesPerPixel; ++k) {
                const auto byte = static_cast<std::uint8_t>(xwd[at + k]);
                const int shift = leastSignificantFirst ? k : bytesPerPixel - 1 - k;
                value |= std::uint32_t(byte) << (8 * shift);
            }
            picture.pixels_[std::size_t(y) * std::size_t(width) + std::size_t(x)] =
                value & 0xffffff;
        }
    return picture;
}

std::uint32_t WindowPicture::pixel(QPoint at) const {
    if (at.x() < 0 || at.y() < 0 || at.x() >= width_ || at.y() >= height_) return 0;
    return pixels_[std::size_t(at.y()) * std::size_t(width_) + std::size_t(at.x())];
}

std::vector<std::uint32_t> WindowPicture::part(const QRect& area) const {
    std::vector<std::uint32_t> values;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) values.push_back(pixel({x, y}));
    return values;
}

bool WindowPicture::contains(const QRect& area, std::uint32_t rgb) const {
    for (const std::uint32_t value : part(area))
        if (value == rgb) return true;
    return false;
}

}  // namespace nebrik::test
