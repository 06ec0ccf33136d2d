// SPDX-License-Identifier: GPL-3.0-or-later
// A held key's repeats, as X11 sends them (a release and a press with the same time), reach no
// shortcut; a real second press does.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "app/KeyRepeatFilter.h"

namespace nebrik {
namespace {

class KeyRepeatFilterTest : public ::testing::Test {
protected:
    void SetUp() override { target.installEventFilter(&filter); }
    // Whether a key event of `type` at `time` (ms) got through the filter.
    bool passes(QEvent::Type type, int key, unsigned long time, bool autoRepeat = false) {
        QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
        event.setTimestamp(time);
        event.setAccepted(false);
        const bool filtered = filter.eventFilter(&target, &event);
        if (filtered) {
            EXPECT_TRUE(event.isAccepted()) << "held back as a plain key press";
        }
        return !filtered;
    }

    KeyRepeatFilter filter;
    QObject target;
};

TEST_F(KeyRepeatFilterTest, APressAtTheTimeOfTheKeysLastReleaseIsARepeat) {
    constexpr auto override = QEvent::ShortcutOverride;
    EXPECT_TRUE(passes(override, Qt::Key_R, 1000)) << "the first press";
    EXPECT_TRUE(passes(QEvent::KeyRelease, Qt::Key_R, 1660));
    EXPECT_FALSE(passes(override, Qt::Key_R, 1660)) << "a repeat taken for a new press";
    EXPECT_TRUE(passes(QEvent::KeyRelease, Qt::Key_R, 1700));
    EXPECT_FALSE(passes(override, Qt::Key_R, 1700));
    EXPECT_FALSE(passes(override, Qt::Key_R, 1740, true)) << "a repeat the toolkit recognised";
    EXPECT_TRUE(passes(QEvent::KeyRelease, Qt::Key_R, 1800)) << "let go";
    EXPECT_TRUE(passes(override, Qt::Key_R, 1950)) << "pressed again";
    EXPECT_TRUE(passes(override, Qt::Key_E, 1800)) << "another key at that time";
    EXPECT_TRUE(passes(QEvent::KeyPress, Qt::Key_R, 1950)) << "plain key presses are left alone";
}

}  // namespace
}  // namespace nebrik
