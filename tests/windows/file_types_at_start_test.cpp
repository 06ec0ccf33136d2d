// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a starting player registers its file types: installed system-wide or not, as a table of
// data folders laid out in a temporary folder, and the user's choice kept in the settings file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <optional>
#include <vector>

#include "windows/FileTypesAtStart.h"

namespace nebrik {
namespace {

// The tests follow the decision a starting player makes about registering its file types.
// InstalledSystemWide looks for the desktop entry and the MIME package in the folders that
// systemDataDirs reads from the environment, RegistersAtStart weighs that answer against the
// user's choice, and the choice is kept by WriteRegisterAtStart and ReadRegisterAtStart. Both
// constants are paths relative to a data folder, so the same pair can be placed in a home or a
// system folder.
constexpr char kEntry[] = "applications/nebrik.desktop";
constexpr char kPackage[] = "mime/packages/nebrik.xml";

// Makes an empty file and the folders above it. A failed ASSERT leaves only this helper: the
// calling test goes on, already marked as failed.
void touch(const QString& path) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

// The folder is a name below the temporary root, so the result does not depend on what the machine
// running the test has installed.
struct Placed {
    const char* folder;  // "home", "local" (/usr/local/share) or "usr" (/usr/share)
    const char* file;
};

struct InstalledCase {
    const char* name;
    std::vector<Placed> files;
    bool homeListedAsSystem;  // the user's data folder also appears in XDG_DATA_DIRS
    bool installed;
};

// Both files are needed, but they may lie in different system folders. Files in the user's own
// folder do not count, even to complete a pair whose other half is system-wide.
TEST(FileTypesAtStartTest, InstalledSystemWideWhenASystemFolderHoldsTheEntryAndThePackage) {
    const InstalledCase cases[] = {
        {"nothing installed (a build folder)", {}, false, false},
        {"both in /usr/share (the package)", {{"usr", kEntry}, {"usr", kPackage}}, false, true},
        {"both in /usr/local/share", {{"local", kEntry}, {"local", kPackage}}, false, true},
        {"entry and package in two system folders",
         {{"local", kEntry}, {"usr", kPackage}},
         false,
         true},
        {"only the desktop entry", {{"usr", kEntry}}, false, false},
        {"only the MIME package", {{"usr", kPackage}}, false, false},
        {"a per-user installation", {{"home", kEntry}, {"home", kPackage}}, false, false},
        {"a per-user installation whose folder is listed as a system one",
         {{"home", kEntry}, {"home", kPackage}},
         true,
         false},
        {"per-user entry, system package", {{"home", kEntry}, {"usr", kPackage}}, false, false},
    };
    for (const InstalledCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString home = root.filePath(QStringLiteral("home"));
        for (const Placed& placed : c.files)
            touch(root.filePath(QLatin1String(placed.folder) + QLatin1Char('/') +
                                QLatin1String(placed.file)));
        QStringList system = {root.filePath(QStringLiteral("local")),
                              root.filePath(QStringLiteral("usr"))};
        // The added slash spells the user's folder differently from `home`, so a plain text
        // comparison of the two would not recognise it and would count the per-user files as
        // system-wide.
        if (c.homeListedAsSystem) system.prepend(home + QLatin1Char('/'));
        EXPECT_EQ(InstalledSystemWide(system, home), c.installed);
    }
}

TEST(FileTypesAtStartTest, SystemDataFoldersComeFromTheEnvironmentOrItsDefault) {
    // The environment belongs to the whole process, so the old value is put back at the end. The
    // loop uses EXPECT, not ASSERT, so that a failing case still reaches that step.
    const QByteArray saved = qgetenv("XDG_DATA_DIRS");
    // Kept apart from the value because an unset variable and an empty one must be restored
    // differently.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_DIRS");
    struct Case {
        const char* value;  // nullptr: unset
        QStringList folders;
    };
    const QStringList defaults = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    // An empty value counts like an unset one, and the empty element between two colons is
    // dropped, so "/opt/a/share::/usr/share" gives two folders.
    const Case cases[] = {{nullptr, defaults},
                          {"", defaults},
                          {"/opt/a/share::/usr/share",
                           {QStringLiteral("/opt/a/share"), QStringLiteral("/usr/share")}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value) {
            qputenv("XDG_DATA_DIRS", c.value);
        } else {
            qunsetenv("XDG_DATA_DIRS");
        }
        EXPECT_EQ(systemDataDirs(), c.folders);
    }
    if (wasSet) {
        qputenv("XDG_DATA_DIRS", saved);
    } else {
        qunsetenv("XDG_DATA_DIRS");
    }
}

TEST(FileTypesAtStartTest, RegistersAtStartOnlyWhenNotInstalledAndNotRemovedByTheUser) {
    struct Case {
        bool installed;
        std::optional<bool> choice;
        bool registers;
    };
    // All six combinations: only a player that is not installed registers, and then only when the
    // choice is absent or true.
    const Case cases[] = {{false, std::nullopt, true}, {false, true, true}, {false, false, false},
                          {true, std::nullopt, false}, {true, true, false}, {true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "installed " << c.installed << ", choice "
                                          << (c.choice ? int(*c.choice) : -1));
        EXPECT_EQ(RegistersAtStart(c.installed, c.choice), c.registers);
    }
}

TEST(FileTypesAtStartTest, TheChoiceIsKeptInTheSettingsFileBesideItsOtherLines) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // The folders cfg/nebrik do not exist yet, so the first write has to create them.
    const std::string path = root.filePath(QStringLiteral("cfg/nebrik/nebrik.ini")).toStdString();
    EXPECT_EQ(ReadRegisterAtStart(path), std::nullopt);  // no file yet
    ASSERT_TRUE(WriteRegisterAtStart(path, false).ok());
    EXPECT_EQ(ReadRegisterAtStart(path), false);

    QFile file(QString::fromStdString(path));
    // Opening for writing empties the file, so the choice stored above is gone and the next read
    // finds a settings file without one.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("; mine\n[OPTIONS]\nSongTime=3:00\n");
    file.close();
    EXPECT_EQ(ReadRegisterAtStart(path), std::nullopt);
    // Writing false and then true shows that the value is replaced: the text compared below holds
    // one RegisterAtStart line, after the untouched comment and options.
    ASSERT_TRUE(WriteRegisterAtStart(path, false).ok());
    ASSERT_TRUE(WriteRegisterAtStart(path, true).ok());
    EXPECT_EQ(ReadRegisterAtStart(path), true);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "; mine\n[OPTIONS]\nSongTime=3:00\n[FileTypes]\nRegisterAtStart=1\n");
}

}  // namespace
}  // namespace nebrik
