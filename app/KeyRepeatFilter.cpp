// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/KeyRepeatFilter.h"

#include <QKeyEvent>

namespace nebrik {

bool KeyRepeatFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    if (type == QEvent::KeyRelease) {
        if (!key->isAutoRepeat()) lastReleaseTime_.insert(key->key(), key->timestamp());
        return false;
    }
    const auto release = lastReleaseTime_.constFind(key->key());
    const bool repeat = key->isAutoRepeat() ||
                        (release != lastReleaseTime_.constEnd() && *release == key->timestamp());
    if (!repeat) return false;
    // An accepted override sends the key on as a plain key press, which no window acts on.
    event->accept();
    return true;
}

}  // namespace nebrik
