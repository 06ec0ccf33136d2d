// SPDX-License-Identifier: GPL-3.0-or-later
// The real player and the user's home: run from a build folder it registers its file types
// there; with its desktop entry and MIME package installed in a system data folder, as the
// package installs them, it writes none of them, and the home holds only its settings and its
// playlist afterwards.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "e2e/PlayerProcess.h"
#include "e2e/Waiting.h"
#include "support/TestPaths.h"

namespace nebrik::test {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Only the player's own folder: its settings, its playlist, its caches.
void expectOnlyThePlayersFolder(const QStringList& files) {
    for (const QString& file : files)
        EXPECT_TRUE(file.startsWith(QStringLiteral("nebrik/"))) << file.toStdString();
}

// The files below `root`, relative to it.
QStringList filesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) files.append(it.next().mid(root.size() + 1));
    files.sort();
    return files;
}

struct Case {
    const char* name;
    bool installed;  // the system data folder holds the desktop entry and the MIME package
};

TEST(FileTypesE2E, ThePlayerRegistersFromABuildFolderAndWritesNothingWhenInstalled) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (xvfb-run)";
    for (const Case c :
         {Case{"run from the build folder", false}, Case{"installed system-wide", true}}) {
        SCOPED_TRACE(c.name);
        PlayerEnvironment env;
        const QString system = env.path(QStringLiteral("system-share"));
        ASSERT_TRUE(QDir().mkpath(system));
        if (c.installed) {
            writeFile(system + QStringLiteral("/applications/nebrik.desktop"),
                      "[Desktop Entry]\nType=Application\nName=Nebrik\nExec=nebrik %f\n");
            writeFile(system + QStringLiteral("/mime/packages/nebrik.xml"), "<mime-info/>\n");
        }
        PlayerProcess player(env);
        player.setEnvironmentVariable(QStringLiteral("XDG_DATA_DIRS"), system);
        ASSERT_TRUE(player.start({}));
        ASSERT_FALSE(player.waitForWindow().isEmpty());
        // A quitting player finishes the registration it started before it ends.
        player.process().terminate();
        ASSERT_TRUE(player.process().waitForFinished(kWaitMs));
        EXPECT_EQ(player.process().exitCode(), 0);

        const QStringList data = filesBelow(env.path(QStringLiteral("data")));
        const QStringList config = filesBelow(env.path(QStringLiteral("config")));
        if (c.installed) {
            expectOnlyThePlayersFolder(data);
            expectOnlyThePlayersFolder(config);
            EXPECT_TRUE(config.contains(QStringLiteral("nebrik/nebrik.ini")));
        } else {
            EXPECT_TRUE(data.contains(QStringLiteral("applications/nebrik.desktop")));
            EXPECT_TRUE(data.contains(QStringLiteral("mime/packages/nebrik.xml")));
            EXPECT_TRUE(data.contains(QStringLiteral("icons/hicolor/48x48/apps/nebrik.png")));
            EXPECT_TRUE(config.contains(QStringLiteral("mimeapps.list")));
        }
    }
}

// Once the user removed the registration in the preferences, a start does not bring it back.
TEST(FileTypesE2E, AfterTheUserRemovedTheRegistrationAStartWritesNothing) {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) GTEST_SKIP() << "needs an X server (xvfb-run)";
    PlayerEnvironment env;
    writeFile(env.path(QStringLiteral("config/nebrik/nebrik.ini")),
              "[FileTypes]\nRegisterAtStart=0\n");
    const QString system = env.path(QStringLiteral("system-share"));
    ASSERT_TRUE(QDir().mkpath(system));
    PlayerProcess player(env);
    player.setEnvironmentVariable(QStringLiteral("XDG_DATA_DIRS"), system);
    ASSERT_TRUE(player.start({}));
    ASSERT_FALSE(player.waitForWindow().isEmpty());
    player.process().terminate();
    ASSERT_TRUE(player.process().waitForFinished(kWaitMs));
    expectOnlyThePlayersFolder(filesBelow(env.path(QStringLiteral("data"))));
    expectOnlyThePlayersFolder(filesBelow(env.path(QStringLiteral("config"))));
}

}  // namespace
}  // namespace nebrik::test
