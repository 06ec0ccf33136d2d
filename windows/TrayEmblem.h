// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The program's emblem for the notification area: a 16 x 16 picture in 16 colours, drawn by the
// program itself. GUI thread only.
#include <QIcon>
#include <QImage>

namespace nebrik {

QImage TrayEmblemImage();
QIcon TrayEmblem();

}  // namespace nebrik
