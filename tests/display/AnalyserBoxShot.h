// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The analyser box as the platform holds it: the backing store on the offscreen platform, the X
// server's pixels on X11.
#include <QImage>
#include <QScreen>

#include "display/PlayerFace.h"

namespace nebrik::test {

inline QImage analyserBoxShot(PlayerFace& face) {
    const QPoint origin = face.paintFrame()->mapTo(&face, QPoint(0, 0));
    const QSize size = face.paintFrame()->size();
    return face.screen()
        ->grabWindow(face.winId(), origin.x(), origin.y(), size.width(), size.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

}  // namespace nebrik::test
