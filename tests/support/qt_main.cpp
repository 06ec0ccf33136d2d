// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for tests that need a QApplication (widgets under QT_QPA_PLATFORM=offscreen).
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // Test programs never need a real display of their own (end-to-end tests start the player
    // with its own settings), and listing the tests must work without one.
    // Tests of what an X server shows use the one the test command started, when there is one.
#ifdef NEBRIK_TESTS_ON_X11
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
#endif
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nor a sound device: a window without one says so in a box nobody would answer.
    if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
