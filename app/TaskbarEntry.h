// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps a window of the player's own out of the desktop's taskbar and pager. On X11 the window
// says so in its _NET_WM_STATE each time before it is mapped (a window manager drops the state
// when the window is hidden, and Qt keeps the states it does not manage itself). Elsewhere the
// desktop's own rules for transient windows apply. GUI thread only.
class QWidget;

namespace nebrik {

void keepOffTaskbar(QWidget& window);

}  // namespace nebrik
