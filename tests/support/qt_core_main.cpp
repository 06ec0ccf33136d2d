// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for widget-free tests that need a Qt event loop and application (QCoreApplication).
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
