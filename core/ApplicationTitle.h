#pragma once
// The application title: the text the desktop shows for the running program (its taskbar entry)
// and the caption of its error boxes. It starts as the fixed title and follows the main window's
// caption. Kept here rather than as Qt's application display name, because Qt appends that name
// to every window title that does not end with it, which would change the captions the windows
// set. GUI thread only.
#include <QString>

namespace nebrik {

const QString& applicationTitle();
// Only the main window sets it, whenever its caption changes.
void setApplicationTitle(const QString& title);

}  // namespace nebrik
