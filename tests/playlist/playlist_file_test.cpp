// SPDX-License-Identifier: GPL-3.0-or-later
// ".pla" files: the path forms both ways, what a reader tolerates, round trips that keep every
// byte of every name, and saves that fail without harming the previous file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <filesystem>

#include "core/ProgramPaths.h"
#include "playlist/DroppedFiles.h"
#include "playlist/FileMasks.h"
#include "playlist/PlaylistFile.h"
#include "playlist/PlaylistModel.h"

namespace nebrik {
namespace {

// Exercises ".pla" reading and writing from single path fields up to whole files on disk. The
// first tests call the pure text functions; the fixture tests fill a PlaylistModel, save it with
// SavePlaylist, load the result with appendPlaylistFile into another model and compare names as
// bytes. The helpers use plain system calls on byte paths, so names that are not UTF-8 reach the
// disk unchanged. Some tests change state of the whole process (current directory, environment,
// file-size limit, signal handling) and must put it back before the next test runs.
void writeBytes(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, bytes.constData(), bytes.size()), bytes.size());
    ::close(fd);
}

// A file that cannot be opened gives "<missing>", so a comparison with empty content fails when
// the file does not exist.
QByteArray readBytes(const QByteArray& path) {
    QByteArray bytes;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0) return "<missing>";
    char buffer[4096];
    // The loop ends at end of file (0) and on a read error (-1) alike, so after an error the bytes
    // read so far are returned.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, got);
    ::close(fd);
    return bytes;
}

QList<QByteArray> namesOf(const PlaylistModel& model) {
    QList<QByteArray> names;
    for (int row = 0; row < model.Count(); ++row) names.push_back(model.FileNameAt(row));
    return names;
}

// Files in a folder other than . and ..
QStringList folderEntries(const QByteArray& folder) {
    // Hidden and System bring in dot files, dangling links and pipes, so a temporary file left
    // behind by a save shows up in the list.
    return QDir(QFile::decodeName(folder))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
}

// Runs a test body with the current directory elsewhere, and puts it back.
class CurrentDirectory {
public:
    // The old directory has to be noted before chdir, as it is what the destructor returns to. A
    // failed chdir is reported but does not stop the test body.
    explicit CurrentDirectory(const QByteArray& path) {
        previous_ = QDir::currentPath();
        EXPECT_EQ(::chdir(path.constData()), 0);
    }
    ~CurrentDirectory() { QDir::setCurrent(previous_); }

private:
    QString previous_;
};

// Gives each test an empty temporary folder. The root is kept as bytes, and path() joins bytes to
// it, because some tests use names that have no valid QString form.
class PlaylistFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        root_ = QFile::encodeName(temp_.path());
    }
    // QTemporaryDir cannot remove names that are not UTF-8.
    void TearDown() override {
        // The error_code overload reports failure without throwing, which keeps an incomplete
        // clean-up from failing the test.
        std::error_code ignored;
        std::filesystem::remove_all(root_.toStdString(), ignored);
    }
    QByteArray path(const QByteArray& relative) const { return root_ + '/' + relative; }
    // Creates one level only, so parents come first: "Lists" before "Lists/Demo". It uses mkdir on
    // the raw bytes because names such as "Lists \xff\xfe" would not survive a trip through
    // QString.
    void makeFolder(const QByteArray& relative) const {
        ASSERT_EQ(::mkdir(path(relative).constData(), 0755), 0) << relative.constData();
    }

    QTemporaryDir temp_;
    QByteArray root_;
};

// An entry is shortened only when it starts with the playlist's folder followed by a slash.
// "/Music/Demo/b.sap" saved in "/Music" becomes "Demo/b.sap", while "/Musicbox/x.sap" stays whole
// because the match must end at a folder boundary.
TEST(PlaylistPathField, Writing) {
    struct Case {
        QByteArray entry;
        QByteArray folder;
        QByteArray field;  // empty: cannot be stored
    };
    const Case cases[] = {
        {"/Music/a.sap", "/Music", "a.sap"},                     // inside
        {"/Music/Demo/b.sap", "/Music", "Demo/b.sap"},           // below
        {"/Other/c.sap", "/Music", "/Other/c.sap"},              // elsewhere
        {"/Music/Old/e.sap", "/Music/New", "/Music/Old/e.sap"},  // sister folder
        {"/Musicbox/x.sap", "/Music", "/Musicbox/x.sap"},        // a name that merely begins alike
        {"/music/a.sap", "/Music", "/music/a.sap"},              // names differ by case here
        {"/x.sap", "/", "x.sap"},                                // playlist in the root folder
        {"/Demo/x.sap", "/", "Demo/x.sap"},
        {"/Music/My Songs/Zo\xc3\xab \xc5\x81\xc3\xb3"
         "d\xc5\xba.sap",
         "/Music",
         "My Songs/Zo\xc3\xab \xc5\x81\xc3\xb3"
         "d\xc5\xba.sap"},                                                      // spaces, non-ASCII
        {"/Music/\xff\xfe bad \xc3(.sap", "/Music", "\xff\xfe bad \xc3(.sap"},  // not UTF-8
        {"/M\xe9lodies/x.sap", "/M\xe9lodies", "x.sap"},
        {"/Music//double.sap", "/Music", "/Music//double.sap"},  // relative would read as root
        {"D:\\Tunes\\d.sap", "/Music", "D:\\Tunes\\d.sap"},      // Windows drive: unchanged
        {"\\\\server\\share\\n.sap", "/Music", "\\\\server\\share\\n.sap"},
        {"/Music/a|b.sap", "/Music", ""},    // would be cut at the bar
        {"/Music/a\\b.sap", "/Music", ""},   // would read back as a/b.sap
        {"/Music/a\nb.sap", "/Music", ""},   // would split into two lines
        {"/Music/a\x1a.sap", "/Music", ""},  // would end the list
        {"", "/Music", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        EXPECT_EQ(pathFieldFor(c.entry, c.folder), c.field);
        // Each field that can be stored must also read back to the exact entry it came from, which
        // ties the writing rules to the reading rules.
        if (!c.field.isEmpty()) {
            EXPECT_EQ(entryNameFromPathField(c.field, c.folder), c.entry);
        }
    }
}

// Backslashes turn into slashes and relative fields gain the folder, but names with a drive letter
// or a leading double backslash pass through unchanged. An empty field stays empty and does not
// become the folder itself.
TEST(PlaylistPathField, Reading) {
    struct Case {
        QByteArray field;
        QByteArray folder;
        QByteArray entry;
    };
    const Case cases[] = {
        {"a.sap", "/Music", "/Music/a.sap"},
        {"Demo/b.sap", "/Music", "/Music/Demo/b.sap"},
        {"Demo\\b.sap", "/Music", "/Music/Demo/b.sap"},  // written on Windows
        {"\\Other\\c.sap", "/Music", "/Other/c.sap"},
        {"/Other/c.sap", "/Music", "/Other/c.sap"},
        {"D:\\Tunes\\d.sap", "/Music", "D:\\Tunes\\d.sap"},
        {"d:/Tunes/d.sap", "/Music", "d:/Tunes/d.sap"},
        {"\\\\server\\share\\n.sap", "/Music", "\\\\server\\share\\n.sap"},
        {"x.sap", "/", "/x.sap"},
        {"", "/Music", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        EXPECT_EQ(entryNameFromPathField(c.field, c.folder), c.entry);
    }
}

// The parser takes the text up to the first bar, or the whole line if there is none, and skips
// lines whose path is empty. The 0x1A byte closes the list but keeps what stands before it on its
// line, so g.sap is expected and h.sap is not.
TEST(PlaylistText, ReaderToleratesWhatOtherWritersAndEditorsLeave) {
    const QByteArray text =
        "a.sap|A~1.SAP\r\n"    // short-path field ignored
        "Demo\\b.sap\r\n"      // no bar
        "c.sap|\n"             // LF only
        "d\r.sap|\r\n"         // lone CR dropped
        "\r\n"                 // empty line
        "|SHORT.SAP\r\n"       // empty path field
        "\\Other\\e.sap|\r\n"  // from the root, written on Windows
        "F:\\f.sap|\r\n"
        "g.sap\x1a"  // 0x1A ends the file here
        "h.sap|\r\n";
    EXPECT_EQ(parsePlaylistText(text, "/Music"),
              (QList<QByteArray>{"/Music/a.sap", "/Music/Demo/b.sap", "/Music/c.sap",
                                 "/Music/d.sap", "/Other/e.sap", "F:\\f.sap", "/Music/g.sap"}));
    // A last line without a line end still counts as an entry.
    EXPECT_EQ(parsePlaylistText("last.sap", "/M"), QList<QByteArray>{"/M/last.sap"});
    EXPECT_TRUE(parsePlaylistText("", "/M").isEmpty());
    // The literal is split because a hex escape takes in all hex digits that follow, and the "a"
    // of "a.sap" is one.
    EXPECT_TRUE(parsePlaylistText("\x1a"
                                  "a.sap\r\n",
                                  "/M")
                    .isEmpty());
}

TEST_F(PlaylistFileTest, LoadingReadsAcrossPieceBoundariesAndLongLines) {
    // Lines of every length around the reader's 64 KiB pieces, CR LF pairs split between pieces.
    QByteArray text;
    QList<QByteArray> expected;
    // The padding of 0 to 96 bytes shifts where lines fall against the 64 KiB pieces, and 300 KiB
    // of text crosses several such boundaries. Every third line ends in a bare LF with no bar, so
    // both line forms are mixed throughout.
    for (int i = 0; text.size() < 300 * 1024; ++i) {
        const QByteArray name = "n" + QByteArray::number(i) + QByteArray(i % 97, 'x') + ".sap";
        text += name + (i % 3 ? "|\r\n" : "\n");
        expected.push_back(root_ + '/' + name);
    }
    // At 200000 bytes this name is longer than three whole pieces (196608 bytes), so the reader
    // has to carry an unfinished line over more than one read.
    const QByteArray longName(200000, 'L');
    text += longName + "|\r\n";
    expected.push_back(root_ + '/' + longName);
    writeBytes(path("big.pla"), text);

    PlaylistModel model;
    ASSERT_TRUE(model.AddEntry("/already/there.sap"));  // loading appends
    EXPECT_EQ(appendPlaylistFile(path("big.pla"), model), QString());
    expected.prepend("/already/there.sap");
    EXPECT_EQ(namesOf(model), expected);
    // No entry has been chosen in this model, so the random pool must hold all rows, including the
    // one added before loading.
    EXPECT_EQ(model.RandomPool().Count(), static_cast<std::size_t>(expected.size()));
}

TEST_F(PlaylistFileTest, RoundTripKeepsEveryEntryByteForByte) {
    makeFolder("Lists");
    makeFolder("Lists/Demo");
    makeFolder("Lists \xff\xfe");  // a playlist folder whose name is not UTF-8
    // None of these files exist, and neither saving nor loading may drop an entry for that. The
    // repeated a.sap must come back twice, in its place.
    const QList<QByteArray> entries = {
        path("Lists/a.sap"),
        path("Lists/Demo/b.sap"),
        path("Other/c.sap"),
        "/d.sap",
        path("Lists/My Songs/Zo\xc3\xab \xc5\x81\xc3\xb3"
             "d\xc5\xba.sap"),
        path("Lists/\xff\xfe bad \xc3(.sap"),
        path("Lists \xff\xfe/inside.sap"),
        "D:\\Tunes\\d.sap",
        path("Lists/a.sap"),  // listed twice
    };
    // The same list is saved in two folders, so different entries become relative: those below
    // "Lists" in the first, and only inside.sap in the second. Both must reload to identical
    // names.
    for (const QByteArray& playlist : {path("Lists/list.pla"), path("Lists \xff\xfe/list.pla")}) {
        SCOPED_TRACE(playlist.toStdString());
        PlaylistModel model;
        model.AddEntries(entries);
        ASSERT_TRUE(SavePlaylist(model, playlist));
        PlaylistModel reloaded;
        ASSERT_EQ(appendPlaylistFile(playlist, reloaded), QString());
        EXPECT_EQ(namesOf(reloaded), entries);
    }
    // Fixes the exact layout: path, bar, empty second field, CR LF. Entries outside the playlist's
    // folder keep their full path, and the Windows name keeps its backslashes.
    EXPECT_EQ(readBytes(path("Lists/list.pla")),
              "a.sap|\r\nDemo/b.sap|\r\n" + path("Other/c.sap") + "|\r\n/d.sap|\r\n" +
                  "My Songs/Zo\xc3\xab \xc5\x81\xc3\xb3"
                  "d\xc5\xba.sap|\r\n\xff\xfe bad \xc3(.sap|\r\n" +
                  path("Lists \xff\xfe/inside.sap") + "|\r\nD:\\Tunes\\d.sap|\r\na.sap|\r\n");
}

TEST_F(PlaylistFileTest, EmptyListGivesAnEmptyFile) {
    PlaylistModel model;
    ASSERT_TRUE(SavePlaylist(model, path("empty.pla")));
    // Also proves that the file was created, since readBytes would give "<missing>" otherwise.
    EXPECT_EQ(readBytes(path("empty.pla")), QByteArray());
    PlaylistModel reloaded;
    EXPECT_EQ(appendPlaylistFile(path("empty.pla"), reloaded), QString());
    EXPECT_EQ(reloaded.Count(), 0);
}

TEST_F(PlaylistFileTest, EntriesTheFormatCannotHoldAreLeftOutAndTheRestSaved) {
    PlaylistModel model;
    model.AddEntries(
        {path("a.sap"), path("pipe|name.sap"), path("back\\slash.sap"), path("b.sap")});
    // The save counts as a success even though two of the four names cannot be stored.
    ASSERT_TRUE(SavePlaylist(model, path("list.pla")));
    PlaylistModel reloaded;
    ASSERT_EQ(appendPlaylistFile(path("list.pla"), reloaded), QString());
    EXPECT_EQ(namesOf(reloaded), (QList<QByteArray>{path("a.sap"), path("b.sap")}));
}

TEST_F(PlaylistFileTest, EntriesLeftOutAreNamedToTheCaller) {
    PlaylistModel model;
    const QByteArray lineBreak = path("two\nlines.sap");
    model.AddEntries({path("a.sap"), path("pipe|name.sap"), lineBreak, path("eof\x1a.sap"),
                      path("back\\slash.sap"), path("b.sap")});
    // The result converts to true when the file was written; names left out are listed separately
    // and do not make it false.
    const PlaylistSave saved = SavePlaylist(model, path("list.pla"));
    ASSERT_TRUE(saved) << saved.error.toStdString();
    const QList<QByteArray>& leftOut = saved.leftOut;
    // The names come in playlist order and with their original bytes, the line break included. It
    // is escaped only in the message.
    EXPECT_EQ(leftOut, (QList<QByteArray>{path("pipe|name.sap"), lineBreak, path("eof\x1a.sap"),
                                          path("back\\slash.sap")}));
    const QString message = LeftOutMessage(leftOut);
    EXPECT_TRUE(message.startsWith(QStringLiteral("4 entries were left out of the playlist")));
    // The heading and four names make five lines, hence four breaks. An unescaped break in
    // "two\nlines.sap" would make it five.
    EXPECT_EQ(message.count(QLatin1Char('\n')), 4) << "one line per name, breaks shown as \\n";
    EXPECT_TRUE(message.contains(QFile::decodeName(path("two\\nlines.sap"))));
    EXPECT_TRUE(
        LeftOutMessage({path("x|y.sap")}).startsWith(QStringLiteral("1 entry was left out")));

    // A later save of a list that fits must start with an empty leftOut, with nothing carried over
    // from the save before.
    model.ClearPlaylist();
    model.AddEntries({path("a.sap")});
    const PlaylistSave savedAgain = SavePlaylist(model, path("list.pla"));
    ASSERT_TRUE(savedAgain);
    EXPECT_TRUE(savedAgain.leftOut.isEmpty());
}

TEST_F(PlaylistFileTest, BareNamesGoToTheProgramsDirectoryWhateverTheCurrentDirectory) {
    // qgetenv gives an empty array for a variable that is not set, which is why the end of the
    // test unsets it again in that case.
    const QByteArray savedXdg = qgetenv("XDG_DATA_HOME");
    makeFolder("data");
    makeFolder("elsewhere");
    qputenv("XDG_DATA_HOME", path("data"));
    {
        // The inner block makes the destructor restore the directory before the environment is put
        // back.
        CurrentDirectory cd(path("elsewhere"));
        PlaylistModel model;
        // One entry lies in the program's data directory and one in the current directory. Only
        // the first may be written short, which shows that fields are worked out against the
        // directory the playlist really goes to.
        model.AddEntries({path("data/nebrik/here.sap"), path("elsewhere/there.sap")});
        EXPECT_TRUE(SavePlaylist(model, kDefaultPlaylistName));
        EXPECT_EQ(defaultPlaylistPath(), path("data/nebrik/Nebrik.pla"));
        EXPECT_EQ(readBytes(defaultPlaylistPath()),
                  "here.sap|\r\n" + path("elsewhere/there.sap") + "|\r\n");
        // Nothing may appear in the current directory, although a bare file name would normally
        // resolve there.
        EXPECT_TRUE(folderEntries(path("elsewhere")).isEmpty());
    }
    qputenv("XDG_DATA_HOME", savedXdg);
    if (savedXdg.isEmpty()) qunsetenv("XDG_DATA_HOME");
}

// Unlike the bare name in the save above, a bare name given to the loader is looked up in the
// current directory. Its entries must still become absolute, or they would change meaning at the
// next chdir.
TEST_F(PlaylistFileTest, RelativePlaylistNamesCountFromTheCurrentDirectory) {
    makeFolder("lists");
    writeBytes(path("lists/list.pla"), "a.sap|\r\nsub\\b.sap|\r\n");
    CurrentDirectory cd(path("lists"));
    PlaylistModel model;
    ASSERT_EQ(appendPlaylistFile("list.pla", model), QString());
    ASSERT_EQ(appendPlaylistFile("./list.pla", model), QString());
    const QList<QByteArray> once = {path("lists/a.sap"), path("lists/sub/b.sap")};
    // Loading appends without looking for duplicates, so the two spellings of the same playlist
    // add its entries twice.
    EXPECT_EQ(namesOf(model), once + once);
}

TEST_F(PlaylistFileTest, UnreadablePlaylistsAddNothing) {
    makeFolder("folder.pla");
    PlaylistModel model;
    ASSERT_EQ(::mkfifo(path("pipe.pla").constData(), 0600), 0);
    const QByteArray unreadable[] = {
        path("missing.pla"), path("folder.pla"),
        "/dev/zero",       // would never end
        path("pipe.pla"),  // no writer: must not wait for one
    };
    // All names go to the same model, so the count at the end covers every failed load at once.
    for (const QByteArray& name : unreadable) {
        const QString why = appendPlaylistFile(name, model);
        EXPECT_TRUE(why.startsWith(QStringLiteral("Cannot read the playlist ") +
                                   QFile::decodeName(name) + QStringLiteral(": ")))
            << "the reason names the file: " << why.toStdString();
    }
    // With no name to show, an empty argument has its own message in place of the "Cannot read"
    // form.
    EXPECT_EQ(appendPlaylistFile(QByteArray(), model),
              QStringLiteral("No playlist file name given"));
    EXPECT_EQ(model.Count(), 0);
}

TEST_F(PlaylistFileTest, FailedSavesLeaveThePreviousFileAndNoLitter) {
    PlaylistModel model;
    // The 2000 lines come to 28890 bytes (11 fixed bytes each plus 6890 digits), well over the
    // 4096-byte limit set below, so that save cannot finish.
    for (int i = 0; i < 2000; ++i)
        EXPECT_TRUE(model.AddEntry(path("song" + QByteArray::number(i) + ".sap")));

    makeFolder("is-a-folder.pla");
    writeBytes(path("plain-file"), "not a folder");
    // The target itself is a folder, so it cannot be replaced by a file. The folder must stay
    // empty, with no temporary file left in it.
    const PlaylistSave intoFolder = SavePlaylist(model, path("is-a-folder.pla"));
    EXPECT_FALSE(intoFolder);
    EXPECT_FALSE(intoFolder.error.isEmpty());
    EXPECT_TRUE(folderEntries(path("is-a-folder.pla")).isEmpty());
    // Here a plain file stands where a parent folder is needed, so the path cannot be resolved,
    // and that file must keep its content.
    EXPECT_FALSE(SavePlaylist(model, path("plain-file/list.pla")));
    EXPECT_EQ(readBytes(path("plain-file")), "not a folder");

    // A write that runs out of room halfway (here: the file-size limit, which binds root too).
    const QByteArray previous = "old.sap|\r\n";
    writeBytes(path("list.pla"), previous);
    // Taken after list.pla exists, so any difference later is something the failed save left or
    // removed.
    const QStringList before = folderEntries(root_);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write fails with an error that the save can report.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered; the hard limit stays, so the old value can be set again
    // without special rights.
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The result is kept and checked later, because the limit holds for the whole process and
    // should cover nothing but this save.
    const bool saved4k = bool(SavePlaylist(model, path("list.pla")));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(saved4k);
    EXPECT_EQ(readBytes(path("list.pla")), previous);
    EXPECT_EQ(folderEntries(root_), before);

    // And the same save with room succeeds over it.
    EXPECT_TRUE(SavePlaylist(model, path("list.pla")));
    // The full reload shows that the failed attempt left nothing that hinders or mixes with the
    // next save.
    PlaylistModel reloaded;
    EXPECT_EQ(appendPlaylistFile(path("list.pla"), reloaded), QString());
    EXPECT_EQ(namesOf(reloaded), namesOf(model));
}

TEST_F(PlaylistFileTest, SavingKeepsPermissionsAndSymbolicLinks) {
    makeFolder("real");
    writeBytes(path("real/list.pla"), "old.sap|\r\n");
    // Mode 0600 differs from the 0644 that writeBytes asks for, so a save that gave the file
    // ordinary permissions would be noticed.
    ASSERT_EQ(::chmod(path("real/list.pla").constData(), 0600), 0);
    // The link sits one folder above its target, so the two places give different fields for the
    // same entry: "real/new.sap" seen from the link, "new.sap" seen from the real file.
    ASSERT_EQ(::symlink(path("real/list.pla").constData(), path("link.pla").constData()), 0);
    PlaylistModel model;
    EXPECT_TRUE(model.AddEntry(path("real/new.sap")));
    ASSERT_TRUE(SavePlaylist(model, path("link.pla")));

    struct stat info {};
    // lstat looks at the link itself, so this fails if the save replaced the link with a plain
    // file.
    ASSERT_EQ(::lstat(path("link.pla").constData(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    ASSERT_EQ(::stat(path("real/list.pla").constData(), &info), 0);
    // The mask removes the file-type bits and leaves the permissions with the set-id and sticky
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // The fields are worked out for the name the caller gave.
    EXPECT_EQ(readBytes(path("real/list.pla")), "real/new.sap|\r\n");
}

// The test is on the end of the name, dot included and in any case: ".pla" alone counts and "pla"
// does not. The QByteArray overloads must also accept names that are not UTF-8.
TEST(FileMasks, PlaylistAndTuneNames) {
    EXPECT_TRUE(isPlaylistName(QStringLiteral("/a/List.PLA")));
    EXPECT_TRUE(isPlaylistName(QByteArray("/a/\xff.pla")));
    EXPECT_TRUE(isPlaylistName(".pla"));
    EXPECT_FALSE(isPlaylistName(QStringLiteral("/a/list.pla.sap")));
    EXPECT_FALSE(isPlaylistName("pla"));
    EXPECT_TRUE(isSapName(QStringLiteral("Tune.Sap")));
    EXPECT_TRUE(isSapName(QByteArray("/t/\xfe.SAP")));
    EXPECT_FALSE(isSapName(QStringLiteral("tune.sapx")));
    EXPECT_FALSE(isSapName("sap"));
}

}  // namespace
}  // namespace nebrik
