// SPDX-License-Identifier: GPL-3.0-or-later
// Removing a per-user registration: everything it wrote goes and the user's defaults come back,
// so the home looks as it did before, byte for byte, whatever it held already.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <functional>
#include <map>
#include <string>

#include "windows/FileTypes.h"
#include "windows/FileTypesRemoval.h"

namespace nebrik {
namespace {

// The tests register the player in a temporary home, remove it again and compare what is left with
// what was there. Helpers first lay out the files of the user and of another program, and snapshot
// turns a whole home into a map that can be compared in one step. Registration leaves a record,
// found through fileTypesRecordPath: one test deletes it to see what removal can do without it,
// another expects it to survive a failed removal. The round trip waits for the cache tools, so its
// snapshots are not taken while they work; the other tests skip them.
void writeFile(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened reads as "<missing>", so it is not mistaken for an empty one and
// shows clearly in a failed comparison.
std::string readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : "<missing>";
}

// Every folder and file below `root`, with the files' bytes.
std::map<std::string, std::string> snapshot(const QString& root) {
    // Sorted by relative path, so two snapshots compare equal whatever order the folders were
    // walked in.
    std::map<std::string, std::string> tree;
    // Hidden entries are included, so a leftover dot file counts as a difference too.
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The extra 1 drops the slash: below /tmp/a, the path /tmp/a/data/x becomes data/x.
        const QString name = path.mid(root.size() + 1);
        // Folders get an entry of their own, so an empty folder left behind is noticed as well.
        tree[name.toStdString()] = it.fileInfo().isDir() ? "<folder>" : readAll(path);
    }
    return tree;
}

// False when the tool is missing, does not start, takes longer than a minute or exits with an
// error.
bool runTool(const QString& name, const QStringList& arguments) {
    const QString program = QStandardPaths::findExecutable(name);
    if (program.isEmpty()) return false;
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60000) && process.exitCode() == 0;
}

// Another program already is the default for audio/x-sap, so registration has a value to replace
// and removal one to bring back. The comment, the text/plain line and the blank line show whether
// unrelated text survives. The icon's content is no real image; here it serves only as bytes to
// compare.
void otherProgramsAssociations(const FileTypeFolders& f) {
    writeFile(f.configHome + QStringLiteral("/mimeapps.list"),
              "# mine\n[Default Applications]\ntext/plain=editor.desktop\n"
              "audio/x-sap=other.desktop\n\n"
              "[Added Associations]\naudio/x-sap=other.desktop;\n");
    writeFile(f.dataHome + QStringLiteral("/applications/other.desktop"),
              "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n"
              "MimeType=audio/x-sap;\n");
    writeFile(f.dataHome + QStringLiteral("/icons/hicolor/48x48/apps/other.png"), "png");
}

// Another program's MIME package and entry, with every cache made by the desktop's tools.
void otherProgramsCaches(const FileTypeFolders& f) {
    // Comes first, so that the caches made below already cover these files.
    otherProgramsAssociations(f);
    writeFile(f.dataHome + QStringLiteral("/mime/packages/other.xml"),
              "<?xml version=\"1.0\"?>\n<mime-info "
              "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
              "<mime-type type=\"application/x-other\"><glob pattern=\"*.oth\"/></mime-type>\n"
              "</mime-info>\n");
    ASSERT_TRUE(
        runTool(QStringLiteral("update-mime-database"), {f.dataHome + QStringLiteral("/mime")}));
    ASSERT_TRUE(runTool(QStringLiteral("update-desktop-database"),
                        {QStringLiteral("-q"), f.dataHome + QStringLiteral("/applications")}));
    // No index.theme is written into this folder, and -t makes the tool accept that; -f makes it
    // write the cache even if one seems up to date.
    ASSERT_TRUE(runTool(QStringLiteral("gtk-update-icon-cache"),
                        {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("-f"),
                         f.dataHome + QStringLiteral("/icons/hicolor")}));
}

// Gives every test its own home, deleted with the fixture. The executable is only a path: no such
// file is created.
class RemovalTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        folders = {home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config"))};
        ASSERT_TRUE(QDir().mkpath(folders.dataHome));
        ASSERT_TRUE(QDir().mkpath(folders.configHome));
        executable = home.filePath(QStringLiteral("bin/nebrik"));
    }
    // All three tools are required together, because otherProgramsCaches asserts that each of them
    // succeeds.
    static bool haveCacheTools() {
        for (const char* tool :
             {"update-mime-database", "update-desktop-database", "gtk-update-icon-cache"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) return false;
        }
        return true;
    }
    QString mimeapps() const { return folders.configHome + QStringLiteral("/mimeapps.list"); }

    QTemporaryDir home;
    FileTypeFolders folders;
    QString executable;
};

TEST_F(RemovalTest, RemovingARegistrationLeavesTheHomeAsItWasBefore) {
    struct Case {
        const char* name;
        std::function<void(const FileTypeFolders&)> prepare;
        bool needsTools;
    };
    const Case cases[] = {
        {"an empty home", [](const FileTypeFolders&) {}, false},
        {"the user's own defaults and another program", otherProgramsAssociations, false},
        {"another program with every cache made", otherProgramsCaches, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Passes over this case only; GTEST_SKIP would end the test and lose the other cases.
        if (c.needsTools && !haveCacheTools()) continue;
        // A home for each case, so that nothing from the one before gets into the snapshots.
        QTemporaryDir caseHome;
        ASSERT_TRUE(caseHome.isValid());
        const FileTypeFolders f = {caseHome.filePath(QStringLiteral("data")),
                                   caseHome.filePath(QStringLiteral("config"))};
        ASSERT_TRUE(QDir().mkpath(f.dataHome));
        ASSERT_TRUE(QDir().mkpath(f.configHome));
        c.prepare(f);
        // Taken after the preparation and before the first registration, so it holds exactly the
        // state that removal must restore.
        const std::map<std::string, std::string> before = snapshot(caseHome.path());

        ASSERT_TRUE(RegisterFileTypes(executable, f, CacheRefresh::Wait).ok());
        // This time the existing defaults are the player's own. If they were recorded as the
        // user's, removal would put them back and the final comparison would fail.
        ASSERT_TRUE(RegisterFileTypes(executable, f, CacheRefresh::Wait).ok());  // a second start
        const std::map<std::string, std::string> registered = snapshot(caseHome.path());
        // Proves that registration changed something; without this check, a registration that did
        // nothing would pass the comparison of before and after.
        EXPECT_EQ(registered.count("data/applications/nebrik.desktop"), 1u);
        EXPECT_NE(readAll(f.configHome + QStringLiteral("/mimeapps.list"))
                      .find("audio/x-sap=nebrik.desktop"),
                  std::string::npos);

        const FileTypesResult removed = UnregisterFileTypes(f, CacheRefresh::Wait);
        ASSERT_TRUE(removed.ok()) << removed.error.toStdString();
        const std::map<std::string, std::string> after = snapshot(caseHome.path());
        EXPECT_EQ(after, before);
    }
}

TEST_F(RemovalTest, ADefaultTheUserChoseSinceStays) {
    ASSERT_TRUE(RegisterFileTypes(executable, folders, CacheRefresh::Skip).ok());
    QByteArray list = QByteArray::fromStdString(readAll(mimeapps()));
    // The line break in the pattern picks out the default: in the associations the name is
    // followed by a semicolon, so that line does not match.
    list.replace("audio/x-nebrik-playlist=nebrik.desktop\n",
                 "audio/x-nebrik-playlist=mine.desktop\n");  // the default, not the association
    writeFile(mimeapps(), list);
    ASSERT_TRUE(UnregisterFileTypes(folders, CacheRefresh::Skip).ok());
    // The audio/x-sap default and the added associations came from the registration and go; the
    // changed default keeps its section alive.
    EXPECT_EQ(readAll(mimeapps()),
              "[Default Applications]\naudio/x-nebrik-playlist=mine.desktop\n");
}

// A registration made before removal was possible kept no record: what names the player goes,
// the rest of the user's files stays; the default it replaced cannot be known any more.
TEST_F(RemovalTest, WithoutARecordTheFilesAndTheEntriesNamingThePlayerGo) {
    otherProgramsAssociations(folders);
    ASSERT_TRUE(RegisterFileTypes(executable, folders, CacheRefresh::Skip).ok());
    ASSERT_TRUE(QFile::remove(fileTypesRecordPath(folders)));
    ASSERT_TRUE(UnregisterFileTypes(folders, CacheRefresh::Skip).ok());
    // The default line for audio/x-sap is gone and other.desktop does not return to it. In the
    // associations only the player's name is taken out, so other.desktop stays.
    EXPECT_EQ(readAll(mimeapps()),
              "# mine\n[Default Applications]\ntext/plain=editor.desktop\n\n"
              "[Added Associations]\naudio/x-sap=other.desktop;\n");
    // The paths are relative to icons/hicolor, and the list comes from the program, so icons added
    // to it later are checked too.
    for (const QString& icon : registeredIconPaths()) {
        SCOPED_TRACE(icon.toStdString());
        EXPECT_FALSE(QFile::exists(folders.dataHome + QStringLiteral("/icons/hicolor/") + icon));
    }
    EXPECT_FALSE(QFile::exists(folders.dataHome + QStringLiteral("/applications/nebrik.desktop")));
    EXPECT_FALSE(QFile::exists(folders.dataHome + QStringLiteral("/mime/packages/nebrik.xml")));
    EXPECT_TRUE(QFile::exists(folders.dataHome + QStringLiteral("/applications/other.desktop")));
    EXPECT_TRUE(
        QFile::exists(folders.dataHome + QStringLiteral("/icons/hicolor/48x48/apps/other.png")));
}

TEST_F(RemovalTest, AFileThatCannotBeRemovedStopsWithAMessage) {
    ASSERT_TRUE(RegisterFileTypes(executable, folders, CacheRefresh::Skip).ok());
    const QString entry = folders.dataHome + QStringLiteral("/applications/nebrik.desktop");
    ASSERT_TRUE(QFile::remove(entry));
    // A folder with something in it cannot be deleted like a file, whoever runs the test, whereas
    // missing write permission would not stop root.
    ASSERT_TRUE(QDir().mkpath(entry + QStringLiteral("/blocker")));  // a folder in its place
    const FileTypesResult removed = UnregisterFileTypes(folders, CacheRefresh::Skip);
    EXPECT_FALSE(removed.ok());
    EXPECT_TRUE(removed.error.contains(entry)) << removed.error.toStdString();
    EXPECT_TRUE(QFile::exists(fileTypesRecordPath(folders)));  // kept for another try
}

}  // namespace
}  // namespace nebrik
