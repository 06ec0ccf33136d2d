// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading the system's font list (fontconfig's configuration and caches) is the largest single
// piece of a start-up; the windows built before the main window is shown need it. It is started
// on a worker as soon as the application object exists, so the second core does it while the
// main window is being set up. The font database locks itself, so a window that needs it first
// simply waits for the rest.
class QThread;

namespace nebrik {

class FontWarmUp {
public:
    FontWarmUp();   // the application object must exist
    ~FontWarmUp();  // waits for the worker
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    QThread* worker_;
};

}  // namespace nebrik
