// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Which part of a small 32-bit picture differs from the one shown before it, so that a repaint
// can be limited to that part (or left out when nothing changed).
//
// Threads: any; pure function.
#include <QImage>
#include <QRect>

namespace nebrik {

// The smallest rectangle holding every pixel where `next` differs from `shown`; empty when
// they are equal. Pictures of different sizes or formats differ everywhere: next's whole rect.
QRect ChangedArea(const QImage& shown, const QImage& next);

}  // namespace nebrik
