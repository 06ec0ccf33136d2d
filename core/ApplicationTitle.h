// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application title. kAppTitle is the fixed one, shown in captions, error boxes and the idle
// scrolling title; its version comes from the build (the project's version in CMake).
// applicationTitle() is the one the desktop shows for the running program (its taskbar entry) and
// the caption of its error boxes: it starts as kAppTitle and follows the main window's caption.
// It is kept here rather than as Qt's application display name, because Qt appends that name to
// every window title that does not end with it, which would change the captions the windows set.
// GUI thread only.
#include <QString>

#ifndef NEBRIK_VERSION
#error "NEBRIK_VERSION must be defined by the build"
#endif

namespace nebrik {

inline const QString kAppTitle = QStringLiteral(" Nebrik v " NEBRIK_VERSION " by Dovan");

const QString& applicationTitle();
// Only the main window sets it, whenever its caption changes.
void setApplicationTitle(const QString& title);

}  // namespace nebrik
