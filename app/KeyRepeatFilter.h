// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Keeps a held key from acting more than once. X11 repeats a held key as a release and a press
// with the same server time; the toolkit tells them apart by looking for the press in its queue
// when the release comes, and when the press has not arrived yet it takes the pair for a real
// release and a real press, so a held effect key (R, C, M, ...) switched its effect back and forth.
// A press whose time equals the release just before it of the same key is such a repeat: its
// shortcut is held back. GUI thread only; installed on the application.
#include <QHash>
#include <QObject>

namespace nebrik {

class KeyRepeatFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QHash<int, unsigned long> lastReleaseTime_;  // by key code
};

}  // namespace nebrik
