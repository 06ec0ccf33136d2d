// SPDX-License-Identifier: GPL-3.0-or-later
// File-type registration into a private home: the files it writes, what the desktop's own tools
// make of them, and that the user's other associations survive.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <optional>

#include "support/TestPaths.h"
#include "windows/FileTypes.h"
#include "windows/FileTypesRegistration.h"

namespace nebrik {
namespace {

// The tests register the player into a temporary home, then read the written files and ask the
// desktop's own tools what they make of them. RegistrationTest supplies the folders, and its
// tool() runs a program with the environment pointed at them, so the answers depend on what the
// test has written. Where an optional tool is missing, its checks are skipped, not failed. The
// last two tests turn the Qt event loop by hand, because background cache refreshes and the
// worker's report arrive through it, so they need the application object made in main.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

struct ExecCase {
    const char* path;
    const char* program;
};

// Two layers of escaping apply. Inside quotes a dollar sign, a double quote or a backslash gets a
// backslash in front, then the desktop file's string rules double each backslash. So a$b is
// written with two backslashes before the dollar sign, and a single backslash in the path becomes
// four. A space only needs the quotes, and a percent sign is doubled without them, because a
// single one would begin a field code such as %f.
TEST(FileTypesTest, ExecQuotesPathsTheWayDesktopEntriesNeed) {
    const ExecCase cases[] = {
        {"/usr/bin/nebrik", "/usr/bin/nebrik"},
        {"/opt/My Player/nebrik", "\"/opt/My Player/nebrik\""},
        {"/opt/100%/nebrik", "/opt/100%%/nebrik"},
        {"/opt/a$b/nebrik", "\"/opt/a\\\\$b/nebrik\""},
        {"/opt/a\"b/nebrik", "\"/opt/a\\\\\"b/nebrik\""},
        {"/opt/a\\b/nebrik", "\"/opt/a\\\\\\\\b/nebrik\""},
    };
    for (const ExecCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(desktopExecProgram(QString::fromUtf8(c.path)), QString::fromUtf8(c.program));
    }
}

// Every test starts with an empty home that is deleted with the fixture.
class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        // Unlike the home itself, these two folders are not created here, so registration has to
        // make them.
        folders = {home.filePath(QStringLiteral("data")), home.filePath(QStringLiteral("config"))};
        // The space in the path forces the quoted form of Exec that the tests look for; no file is
        // created there.
        executable = home.filePath(QStringLiteral("bin dir/nebrik"));
    }
    // A tool of the desktop run with this home; its output, or nothing when it is missing.
    // `dataHome` and `dataDirs` stand for $XDG_DATA_HOME and $XDG_DATA_DIRS when given.
    std::optional<QString> tool(const QString& name, const QStringList& arguments,
                                const QString& dataHome = {}, const QString& dataDirs = {}) const {
        const QString program = QStandardPaths::findExecutable(name);
        if (program.isEmpty()) return std::nullopt;
        QProcess process;
        // Starts from the real environment so that PATH and the like still work, then replaces
        // what would lead to the real user's files.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"),
                   dataHome.isEmpty() ? folders.dataHome : dataHome);
        // Left out when not given, so the tool then searches the machine's own system folders.
        if (!dataDirs.isEmpty()) env.insert(QStringLiteral("XDG_DATA_DIRS"), dataDirs);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folders.configHome);
        // With a desktop named here, xdg-mime may ask that desktop's own tools or read its own
        // list of defaults, and the answer would vary with the session running the test.
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        process.waitForFinished(60000);
        // Without the final line break the output can be compared directly with a type or a file
        // name.
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    QTemporaryDir home;
    FileTypeFolders folders;
    QString executable;
};

TEST_F(RegistrationTest, WritesThePackageTheEntryTheIconsAndTheDefaults) {
    const FileTypesResult result = RegisterFileTypes(executable, folders);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    const QByteArray package =
        readAll(folders.dataHome + QStringLiteral("/mime/packages/nebrik.xml"));
    // A pattern without a weight counts as 50, so at 40 ours ranks below another type's ordinary
    // pattern for the same name. The match on the first line of a tune, checked next, is what
    // speaks for our type.
    EXPECT_TRUE(package.contains("<glob pattern=\"*.sap\" weight=\"40\"/>"));
    // The package holds the line break as the written escapes \r\n, not as the two bytes
    // themselves.
    EXPECT_TRUE(package.contains("value=\"SAP\\r\\n\""));
    const QString entry = QString::fromUtf8(
        readAll(folders.dataHome + QStringLiteral("/applications/nebrik.desktop")));
    EXPECT_TRUE(
        entry.contains(QStringLiteral("\nExec=\"") + executable + QStringLiteral("\" %f\n")));
    EXPECT_EQ(entry.count(QStringLiteral("\" %f\n")), 2);  // the entry and its open action
    EXPECT_TRUE(entry.contains(QStringLiteral("Name=Otwórz")));
    EXPECT_TRUE(entry.contains(QStringLiteral("MimeType=audio/x-sap;audio/x-nebrik-playlist;")));
    for (const char* icon : {"48x48/apps/nebrik.png", "48x48/mimetypes/nebrik-sap.png",
                             "16x16/mimetypes/nebrik-playlist.png", "scalable/apps/nebrik.svg"}) {
        SCOPED_TRACE(icon);
        EXPECT_TRUE(QFile::exists(folders.dataHome + QStringLiteral("/icons/hicolor/") +
                                  QLatin1String(icon)));
    }
    const QByteArray defaults = readAll(folders.configHome + QStringLiteral("/mimeapps.list"));
    // In a fresh home there are no other defaults, so both lines follow directly under the
    // heading.
    EXPECT_TRUE(
        defaults.contains("[Default Applications]\naudio/x-sap=nebrik.desktop\n"
                          "audio/x-nebrik-playlist=nebrik.desktop\n"));
}

TEST_F(RegistrationTest, ASecondRegistrationWritesTheSameFiles) {
    ASSERT_TRUE(RegisterFileTypes(executable, folders).ok());
    const QStringList files = {folders.dataHome + QStringLiteral("/applications/nebrik.desktop"),
                               folders.dataHome + QStringLiteral("/mime/packages/nebrik.xml"),
                               folders.configHome + QStringLiteral("/mimeapps.list")};
    QList<QByteArray> first;
    // Read into memory before the second registration, which writes to the same paths.
    for (const QString& file : files) first.append(readAll(file));
    ASSERT_TRUE(RegisterFileTypes(executable, folders).ok());
    // A registration that added its lines again, instead of finding them, would make mimeapps.list
    // differ here.
    for (int i = 0; i < files.size(); ++i) EXPECT_EQ(readAll(files[i]), first[i]);
}

TEST_F(RegistrationTest, TheUsersOtherAssociationsStay) {
    QDir().mkpath(folders.configHome);
    const QByteArray before =
        "# mine\n[Default Applications]\ntext/plain=editor.desktop\n\n"
        "[Added Associations]\naudio/x-sap=other.desktop;\n";
    QFile file(folders.configHome + QStringLiteral("/mimeapps.list"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(before);
    file.close();
    ASSERT_TRUE(RegisterFileTypes(executable, folders).ok());
    // The new defaults go to the end of their section, before the blank line. In the existing
    // association the player is put in front and other.desktop stays behind it; the playlist type
    // had no association, so it gets a new line.
    EXPECT_EQ(readAll(file.fileName()),
              "# mine\n[Default Applications]\ntext/plain=editor.desktop\n"
              "audio/x-sap=nebrik.desktop\naudio/x-nebrik-playlist=nebrik.desktop\n\n"
              "[Added Associations]\naudio/x-sap=nebrik.desktop;other.desktop;\n"
              "audio/x-nebrik-playlist=nebrik.desktop;\n");
}

TEST_F(RegistrationTest, AFolderThatCannotBeWrittenStopsWithAMessage) {
    // A plain file at this path keeps the folder from being created even for root, whom missing
    // permissions would not stop.
    QFile blocker(home.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the data folder belongs
    blocker.close();
    const FileTypesResult result = RegisterFileTypes(executable, folders);
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.error.contains(folders.dataHome)) << result.error.toStdString();
    // The defaults must not name a player whose entry could not be written, so the failure has to
    // come before this file is touched.
    EXPECT_FALSE(QFile::exists(folders.configHome + QStringLiteral("/mimeapps.list")));
}

TEST_F(RegistrationTest, TheDesktopEntryPassesTheValidator) {
    ASSERT_TRUE(RegisterFileTypes(executable, folders).ok());
    const QString program = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (program.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    // Checks the entry generated for this executable and also the one kept among the project's
    // resources.
    for (const QString& entry :
         {QString(folders.dataHome + QStringLiteral("/applications/nebrik.desktop")),
          QStringLiteral(NEBRIK_SOURCE_DIR "/resources/desktop/nebrik.desktop")}) {
        SCOPED_TRACE(entry.toStdString());
        QProcess validate;
        validate.start(program, {entry});
        // Stops here if the validator did not finish, since its exit code would mean nothing.
        ASSERT_TRUE(validate.waitForFinished(30000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    }
}

// The files the desktop's tools must tell apart by name and content: a real SAP tune and one of
// our playlists, and what Debian's own database names *.sap and *.pla: a Thomson floppy disk
// image (a version byte, the archiver's signature, then sectors of 4 header bytes, 256 data
// bytes and a CRC) and an iRiver playlist (a big-endian entry count, its signature, and 512-byte
// records of UTF-16BE paths).
struct NamedFile {
    const char* name;
    QByteArray bytes;
    const char* type;
};

// The escape for the first byte ends before the S, which is no hex digit, so the signature follows
// the version byte directly. One sector of 4 + 256 + 2 = 262 bytes comes after it.
QByteArray thomsonDiskImage() {
    QByteArray image("\x01SYSTEME D'ARCHIVAGE PUKALL S.A.P. (c) Alexandre PUKALL Avril 1998");
    // The length 4 is given because the bytes contain zeros; without it the array would end at the
    // first one and be empty.
    image += QByteArray("\x00\x00\x00\x01", 4) + QByteArray(256, '\x56') + QByteArray(2, '\0');
    return image;
}

QByteArray iriverPlaylist() {
    QByteArray list = QByteArray("\x00\x00\x00\x01", 4) + "iriver UMS PLA";
    // The count and the signature take 4 + 14 = 18 bytes, so 494 zeros fill the first block of
    // 512.
    list += QByteArray(512 - list.size(), '\0');
    QByteArray entry("\x00\x1a", 2);
    // A zero byte before each ASCII character makes it UTF-16BE. The 15 characters and the 2 bytes
    // in front give 32 bytes, so the padding adds 480 and the whole file has 1024.
    for (const char c : QByteArray("\\Music\\song.mp3")) entry += QByteArray(1, '\0') + c;
    return list + entry + QByteArray(512 - entry.size(), '\0');
}

// Unlike readAll, this gives an empty array for a file it cannot open, which tells the caller to
// fall back on the fixture tune.
QByteArray readSample(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Debian already names *.sap and *.pla; the desktop's tools must name files of ours ours and
// leave the others theirs, with our types registered for the user or installed system-wide.
TEST_F(RegistrationTest, TheDesktopToolsTellOurFilesFromOthersOfTheSameName) {
    const QString systemPackages = QStringLiteral("/usr/share/mime/packages/freedesktop.org.xml");
    if (!QFile::exists(systemPackages)) GTEST_SKIP() << "shared-mime-info is not installed";
    QByteArray tune;
    // A real tune is preferred; when the folder or the file is absent, the fixture mono3.sap takes
    // its place, so the test does not depend on the samples.
    if (test::haveSamples())
        tune = readSample(QString::fromStdString((test::samplesDir() / "Bells.sap").string()));
    if (tune.isEmpty())
        tune = readSample(QString::fromStdString(test::tunePath("mono3.sap").string()));
    // The tools recognise a tune by this header, so a wrong input file is reported here and not as
    // a wrong type later.
    ASSERT_TRUE(tune.startsWith("SAP\r\n"));
    // Two files for each extension, one of ours and one foreign, so a tool that went by the name
    // alone would get at least one of each pair wrong.
    const NamedFile files[] = {
        {"tune.sap", tune, kSapMimeType},
        {"list.pla", "tune.sap|\r\nOther.SAP|1\r\n", kPlaylistMimeType},
        {"disk.sap", thomsonDiskImage(), "application/x-thomson-sap-image"},
        {"iriver.pla", iriverPlaylist(), "audio/x-iriver-pla"},
    };
    for (const NamedFile& file : files) {
        QFile out(home.filePath(QLatin1String(file.name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.bytes);
    }
    // Installed system-wide: Debian's types and ours in one database of a system data folder.
    const QString system = home.filePath(QStringLiteral("system"));
    ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/mime/packages")));
    ASSERT_TRUE(
        QFile::copy(systemPackages, system + QStringLiteral("/mime/packages/freedesktop.org.xml")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(NEBRIK_SOURCE_DIR "/resources/desktop/nebrik-mime.xml"),
                            system + QStringLiteral("/mime/packages/nebrik.xml")));
    // The database folder is passed as an argument, so the data folders that tool() sets do not
    // matter here. Only a missing tool gives no value; its output is not looked at.
    if (!tool(QStringLiteral("update-mime-database"), {system + QStringLiteral("/mime")}))
        GTEST_SKIP() << "update-mime-database is not installed";
    ASSERT_TRUE(RegisterFileTypes(executable, folders).ok());

    struct Layout {
        const char* name;
        QString dataHome;
        QString dataDirs;
    };
    // In the first layout our types come from the user's folder and the others from /usr/share. In
    // the second the user's folder does not exist, so nothing from the registration above can help
    // and the database built in `system` has to answer alone.
    const Layout layouts[] = {
        {"registered for the user", folders.dataHome, QStringLiteral("/usr/share")},
        {"installed system-wide", home.filePath(QStringLiteral("empty")), system},
    };
    // Either tool may be missing. The test skips only when neither gave an answer, so that a run
    // which checked nothing is not reported as passed.
    bool ranATool = false;
    for (const Layout& layout : layouts) {
        for (const NamedFile& file : files) {
            SCOPED_TRACE(::testing::Message() << layout.name << ": " << file.name);
            const QString path = home.filePath(QLatin1String(file.name));
            const QStringList xdgMime = {QStringLiteral("query"), QStringLiteral("filetype"), path};
            // xdg-mime prints just the type, so the whole output is compared.
            if (const auto type =
                    tool(QStringLiteral("xdg-mime"), xdgMime, layout.dataHome, layout.dataDirs)) {
                ranATool = true;
                EXPECT_EQ(*type, QLatin1String(file.type));
            }
            const QStringList gio = {QStringLiteral("info"), QStringLiteral("-a"),
                                     QStringLiteral("standard::content-type"), path};
            if (const auto info =
                    tool(QStringLiteral("gio"), gio, layout.dataHome, layout.dataDirs)) {
                ranATool = true;
                // gio prints other lines about the file first, so only the end of its output is
                // compared.
                EXPECT_TRUE(info->endsWith(QStringLiteral("standard::content-type: ") +
                                           QLatin1String(file.type)))
                    << info->toStdString();
            }
        }
    }
    if (!ranATool) GTEST_SKIP() << "neither xdg-mime nor gio is installed";
}

// The player is the default for both types once registered.
TEST_F(RegistrationTest, TheDesktopToolsNameThePlayerAsTheDefault) {
    ASSERT_TRUE(RegisterFileTypes(executable, folders).ok());
    // Both types are asked for, since each has a default line of its own in mimeapps.list.
    for (const char* type : {kSapMimeType, kPlaylistMimeType}) {
        SCOPED_TRACE(type);
        const auto named =
            tool(QStringLiteral("xdg-mime"),
                 {QStringLiteral("query"), QStringLiteral("default"), QLatin1String(type)});
        if (!named) GTEST_SKIP() << "xdg-mime is not installed";
        EXPECT_EQ(*named, QStringLiteral("nebrik.desktop"));
    }
}

// A starting player does not wait for the cache tools: they run once the event loop does.
TEST_F(RegistrationTest, CachesRefreshedInTheBackgroundAppearOnceTheEventLoopRuns) {
    if (QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty())
        GTEST_SKIP() << "update-mime-database is not installed";
    // update-mime-database writes this file, so its appearance shows that the tool has run.
    const QString cache = folders.dataHome + QStringLiteral("/mime/mime.cache");
    ASSERT_TRUE(RegisterFileTypes(executable, folders, CacheRefresh::InBackground).ok());
    // Has to be checked before any events are processed, because the loop below lets the refresh
    // start.
    EXPECT_FALSE(QFile::exists(cache)) << "nothing ran before the event loop";
    QElapsedTimer waited;
    waited.start();
    // Each turn handles events for up to 50 ms. The loop ends as soon as the cache appears and
    // gives up after 30 seconds, so a refresh that never comes fails the test and does not hang
    // it.
    while (!QFile::exists(cache) && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(QFile::exists(cache));
}

// At start-up the files are written on a worker: the outcome comes back on the GUI thread, the
// files are the ones the direct registration writes, the caches follow, and a failure is told.
TEST_F(RegistrationTest, RegistrationOnAWorkerReportsOnTheGuiThreadWithTheSameFiles) {
    // The outcome is taken by reference because the callback fills it in while processEvents runs;
    // a copy would stay empty. After 30 seconds the wait ends anyway, and the caller's check for a
    // value fails.
    const auto waitFor = [](const std::optional<FileTypesResult>& outcome) {
        QElapsedTimer waited;
        waited.start();
        while (!outcome && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    };
    // The callback writes to these two through references, so they are declared before the
    // registration and outlive it.
    std::optional<FileTypesResult> outcome;
    QThread* reportedOn = nullptr;
    FileTypesRegistration registration;
    registration.start(executable, folders, [&](const FileTypesResult& result) {
        outcome = result;
        reportedOn = QThread::currentThread();
    });
    waitFor(outcome);
    ASSERT_TRUE(outcome.has_value());
    ASSERT_TRUE(outcome->ok()) << outcome->error.toStdString();
    // The application object lives on the GUI thread, so its thread is the one the callback must
    // have run on.
    EXPECT_EQ(reportedOn, QCoreApplication::instance()->thread());
    const QString entry = folders.dataHome + QStringLiteral("/applications/nebrik.desktop");
    // The file must hold the very text that desktopEntryFor makes for this executable, so writing
    // on the worker changes nothing in it.
    EXPECT_EQ(readAll(entry), desktopEntryFor(executable).toUtf8());
    // Only the cache depends on an installed tool; the checks above hold without it.
    if (!QStandardPaths::findExecutable(QStringLiteral("update-mime-database")).isEmpty()) {
        const QString cache = folders.dataHome + QStringLiteral("/mime/mime.cache");
        QElapsedTimer waited;
        waited.start();
        while (!QFile::exists(cache) && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_TRUE(QFile::exists(cache));
    }

    QFile blocker(home.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the data folder belongs
    blocker.close();
    std::optional<FileTypesResult> failed;
    FileTypesRegistration blocked;
    // The data folder is a plain file here while the settings folder is usable, so the failure
    // comes from the data folder and its path must be in the message.
    blocked.start(executable, {blocker.fileName(), folders.configHome},
                  [&failed](const FileTypesResult& result) { failed = result; });
    // A failure comes back through the same callback as a success, so it needs the event loop too.
    waitFor(failed);
    ASSERT_TRUE(failed.has_value());
    EXPECT_FALSE(failed->ok());
    EXPECT_TRUE(failed->error.contains(blocker.fileName())) << failed->error.toStdString();
}

}  // namespace
}  // namespace nebrik
