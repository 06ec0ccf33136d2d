// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How painted pixels reach the X server. Call before the QApplication is made. Main thread.
namespace nebrik {

// The player repaints a few small boxes many times a second. Through shared memory each such
// repaint costs a round trip to the X server (Qt waits until the server has read the segment
// before painting into it again) and a completion event that wakes the program once more; sent
// through the socket, the same few kilobytes cost neither. So shared memory is left out unless
// the user chose otherwise through Qt's own QT_XCB_NO_MITSHM.
void preferSocketImageTransfer();

}  // namespace nebrik
