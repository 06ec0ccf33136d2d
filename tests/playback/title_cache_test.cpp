// SPDX-License-Identifier: GPL-3.0-or-later
// Titles read from tunes' headers and kept between runs: what a header gives, the cache's
// round trip, a changed file read again, damaged cache files refused without harm, and the
// reader's worker filling the playlist from the files and then from the cache.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <string>

#include "playback/PlaylistTitles.h"
#include "playback/TitleCache.h"
#include "playback/TitleReader.h"
#include "playlist/PlaylistModel.h"
#include "support/TempDir.h"

namespace nebrik {
namespace {

// A playable TYPE B tune with the given header lines: INIT and PLAYER return at once.
std::vector<std::uint8_t> tuneWith(const std::string& headerLines) {
    // Each header line has to bring its own line end, because TYPE follows directly. A call with
    // "" still gives a complete header.
    const std::string text = "SAP\r\n" + headerLines + "TYPE B\r\nINIT 2000\r\nPLAYER 2000\r\n";
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The binary part is one block: the FF FF mark, then the first and last address, low byte
    // first. Both are 2000 hex, so it holds a single byte, 60, the 6502's RTS, at the address that
    // INIT and PLAYER name.
    for (std::uint8_t b : {0xFF, 0xFF, 0x00, 0x20, 0x00, 0x20, 0x60}) bytes.push_back(b);
    return bytes;
}

// The path stays the raw bytes the file system uses, with no text decoding between the test and
// the name it looks up.
QByteArray nameOf(const std::filesystem::path& path) { return QByteArray(path.c_str()); }

// Runs the event loop until the reader says it has run out of names; false after 10 s.
bool waitIdle(TitleReader& reader) {
    QEventLoop loop;
    bool idle = false;
    // With the loop as context object the lambda runs in the loop's own thread, whichever thread
    // emits the signal, so the plain bool needs no lock.
    const QMetaObject::Connection done = QObject::connect(&reader, &TitleReader::idle, &loop, [&] {
        idle = true;
        loop.quit();
    });
    // Both ways out quit the same loop; only the idle signal sets the flag, so a timeout returns
    // false.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(done);
    return idle;
}

// The results keep two cases apart: a file that can be read but names nothing gives an empty
// title, even when it is no tune at all, while a file that can't be read gives no value. For
// full.sap the first TIME counts, 3 * 60000 + 25 * 1000 + 500 = 205500 ms, and the second is
// ignored.
TEST(TitleCache, AHeaderGivesAuthorTitleAndTheFirstSubsongsLength) {
    test::TempDir dir;
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::optional<EntryTitle> title;
    } cases[] = {
        {"full.sap",
         tuneWith("AUTHOR \"Marek Badkowski\"\r\nNAME \"Full End\"\r\nSONGS 2\r\n"
                  "TIME 03:25.50\r\nTIME 01:00\r\n"),
         EntryTitle{QStringLiteral("Marek Badkowski"), QStringLiteral("Full End"), 205500}},
        {"bare.sap", tuneWith(""), EntryTitle{}},
        {"untimed.sap", tuneWith("AUTHOR \"A\"\r\nNAME \"B\"\r\n"),
         EntryTitle{QStringLiteral("A"), QStringLiteral("B"), -1}},
        // Windows-1250 from the Polish scene: 0xA3 is "Ł".
        {"cp1250.sap", tuneWith("AUTHOR \"\xA3ukasz\"\r\n"),
         EntryTitle{QStringLiteral("\u0141ukasz"), {}, -1}},
        {"text.sap", {'n', 'o', 't', ' ', 's', 'a', 'p'}, EntryTitle{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readEntryTitle(nameOf(dir.write(c.name, c.bytes))), c.title);
    }
    EXPECT_EQ(readEntryTitle(nameOf(dir.path() / "missing.sap")), std::nullopt);
}

TEST(TitleCache, KeepsTitlesForTheSameVersionOfAFileOnly) {
    test::TempDir dir;
    // Nothing here creates the "cache" directory, so save() has to make it.
    const std::string path = (dir.path() / "cache" / "titles").string();
    const FileStamp stamp{1234, 5678};
    const EntryTitle title{QStringLiteral("Author"), QStringLiteral("T\u00EEtle"), 61000};
    {
        // The block ends this cache's life, so what the second one finds can only have come from
        // the disk.
        TitleCache cache;
        ASSERT_EQ(cache.load(path), QString()) << "a missing file is an empty cache";
        cache.store("/m/a.sap", stamp, title);
        // An empty title is a result worth keeping: find() returns it as a value, not as nullopt,
        // so a tune without a header title counts as known.
        cache.store("/m/b.sap", {1, 2}, EntryTitle{});
        EXPECT_TRUE(cache.changed());
        ASSERT_EQ(cache.save(path), QString());
        EXPECT_FALSE(cache.changed());
    }
    TitleCache cache;
    ASSERT_EQ(cache.load(path), QString());
    EXPECT_EQ(cache.size(), 2);
    EXPECT_EQ(cache.find("/m/a.sap", stamp), title);
    EXPECT_EQ(cache.find("/m/b.sap", {1, 2}), EntryTitle{});
    EXPECT_EQ(cache.find("/m/a.sap", {1235, 5678}), std::nullopt) << "another size";
    EXPECT_EQ(cache.find("/m/a.sap", {1234, 5679}), std::nullopt) << "another time";
    EXPECT_EQ(cache.find("/m/c.sap", stamp), std::nullopt);
    cache.store("/m/a.sap", stamp, title);
    EXPECT_FALSE(cache.changed()) << "storing what it holds changes nothing";
}

// Each damaged form is made from good bytes or written by hand, and must leave the cache empty,
// name the file in its message and not stop a later save to the same path.
TEST(TitleCache, ADamagedFileIsRefusedWithAReasonAndReplacedByTheNextSave) {
    TitleCache good;
    good.store("/m/a.sap", {10, 20}, EntryTitle{QStringLiteral("A"), QStringLiteral("T"), 5});
    good.store("/m/b.sap", {11, 21}, EntryTitle{});
    const QByteArray bytes = good.serialized();
    // The count is the four bytes after the first newline, low byte first: 3 is written as 03 00
    // 00 00.
    auto withCount = [&](quint32 count) {
        QByteArray b = bytes;
        const qsizetype at = b.indexOf('\n') + 1;
        for (int i = 0; i < 4; ++i) b[at + i] = char((count >> (8 * i)) & 0xFF);
        return b;
    };
    // The first record follows the count and opens with its path length, so that field starts 1 +
    // 4 = 5 bytes past the newline.
    auto withPathLength = [&](quint32 length) {
        QByteArray b = bytes;
        const qsizetype at = b.indexOf('\n') + 5;
        for (int i = 0; i < 4; ++i) b[at + i] = char((length >> (8 * i)) & 0xFF);
        return b;
    };
    // The good bytes hold two records. A count of 3 runs out of data, and a count of 1 leaves the
    // second record over as stray bytes.
    const struct {
        const char* what;
        QByteArray bytes;
    } damaged[] = {
        {"empty", QByteArray()},
        {"another format", QByteArray("[titles]\nfoo=bar\n")},
        {"a later version", QByteArray(bytes).replace("titles 1", "titles 2")},
        {"cut inside the count", bytes.left(bytes.indexOf('\n') + 3)},
        {"cut inside a record", bytes.chopped(3)},
        {"bytes after the last record", bytes + "x"},
        {"more records counted than there are", withCount(3)},
        {"fewer records counted than there are", withCount(1)},
        {"a count of four billion", withCount(0xFFFFFFFFu)},
        {"a path longer than any", withPathLength(0x7FFFFFFFu)},
        {"an empty path", withPathLength(0)},
    };
    test::TempDir dir;
    const std::string path = (dir.path() / "titles").string();
    for (const auto& d : damaged) {
        SCOPED_TRACE(d.what);
        QFile file(QString::fromStdString(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(d.bytes);
        file.close();
        TitleCache cache;
        // This entry is there to be lost: a refused load must also drop what the cache held
        // before, hence the size of 0 below.
        cache.store("/m/old.sap", {1, 1}, EntryTitle{});
        const QString problem = cache.load(path);
        EXPECT_TRUE(problem.startsWith(QString::fromStdString(path) + QStringLiteral(": ")))
            << problem.toStdString();
        EXPECT_EQ(cache.size(), 0);
        cache.store("/m/new.sap", {2, 2}, EntryTitle{});
        ASSERT_EQ(cache.save(path), QString());
        TitleCache rebuilt;
        ASSERT_EQ(rebuilt.load(path), QString());
        EXPECT_EQ(rebuilt.size(), 1);
    }
    // Shows that the refusals above come from the damage and not from the bytes it was applied to.
    TitleCache again;
    EXPECT_EQ(again.deserialize(bytes), QString()) << "the undamaged bytes read back";
    EXPECT_EQ(again.size(), 2);
}

// The player's path: entries join the list, the worker reads them and the titles arrive.
class TitleReading : public ::testing::Test {
protected:
    // The titles object lives for this call only, so a second fill shares nothing with the first
    // but the cache file. The cache path is set before the entries are added, as they start the
    // reading. A failed ASSERT here leaves only this function, not the calling test.
    void fill(PlaylistModel& model, const std::string& cachePath, const QList<QByteArray>& names) {
        PlaylistTitles titles(model);
        titles.setCachePath(cachePath);
        model.AddEntries(names);
        ASSERT_TRUE(waitIdle(titles.reader()));
    }
    // Must stay above cachePath_, whose initialiser uses it; members are initialised in the order
    // they are declared.
    test::TempDir dir_;
    std::string cachePath_ = (dir_.path() / "cache" / "nebrik" / "titles").string();
};

// The list names a.sap twice and a missing file once. Both rows of a.sap get its title, so the
// known length is 2 * 65000 = 130000 ms, yet the cache holds two records: one for a.sap, one for
// b.sap and none for the missing file.
TEST_F(TitleReading, TheWorkerFillsTheEntriesAndAChangedFileIsReadAgain) {
    const QByteArray a = nameOf(dir_.write("a.sap", tuneWith("AUTHOR \"Ann\"\r\nNAME \"One\"\r\n"
                                                             "TIME 01:05\r\n")));
    const QByteArray b = nameOf(dir_.write("b.sap", tuneWith("AUTHOR \"Bob\"\r\n")));
    const QByteArray gone = nameOf(dir_.path() / "gone.sap");
    {
        PlaylistModel model;
        fill(model, cachePath_, {a, b, gone, a});
        for (int row : {0, 3}) {
            EXPECT_EQ(model.Node(row)->Info.Author, QStringLiteral("Ann"));
            EXPECT_EQ(model.Node(row)->Info.Title, QStringLiteral("One"));
            EXPECT_EQ(model.Node(row)->LengthMs, 65000);
        }
        EXPECT_EQ(model.Node(1)->Info.Author, QStringLiteral("Bob"));
        EXPECT_EQ(model.Node(2)->LengthMs, -1) << "a missing file keeps its entry untitled";
        EXPECT_EQ(model.TotalKnownLength().ms, 130000);
    }
    TitleCache cache;
    ASSERT_EQ(cache.load(cachePath_), QString());
    EXPECT_EQ(cache.size(), 2);

    // The same size, a new time: read again, not taken from the cache.
    dir_.write("a.sap", tuneWith("AUTHOR \"Amy\"\r\nNAME \"Two\"\r\nTIME 01:05\r\n"));
    // The new header is as long as the old one, so only the time can give the change away. It is
    // set outright, since a quick rewrite could land on the old stamp; UTIME_OMIT leaves the
    // access time alone.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, a.constData(), times, 0), 0);
    PlaylistModel model;
    fill(model, cachePath_, {a, b});
    EXPECT_EQ(model.Node(0)->Info.Author, QStringLiteral("Amy"));
    EXPECT_EQ(model.Node(1)->Info.Author, QStringLiteral("Bob"));
}

// The planted author and length appear nowhere in the file, so finding them in the model proves
// that the header was not used.
TEST_F(TitleReading, TitlesComeFromTheCacheWhenTheFilesAreAsTheyWere) {
    const QByteArray a = nameOf(dir_.write("a.sap", tuneWith("AUTHOR \"Ann\"\r\n")));
    const std::optional<FileStamp> stamp = stampOf(a);
    ASSERT_TRUE(stamp);
    TitleCache planted;
    planted.store(a, *stamp, EntryTitle{QStringLiteral("From the cache"), {}, 7000});
    ASSERT_EQ(planted.save(cachePath_), QString());
    PlaylistModel model;
    fill(model, cachePath_, {a});
    EXPECT_EQ(model.Node(0)->Info.Author, QStringLiteral("From the cache"));
    EXPECT_EQ(model.Node(0)->LengthMs, 7000);
}

TEST_F(TitleReading, ADamagedCacheIsSaidOnceAndRebuilt) {
    const QByteArray a = nameOf(dir_.write("a.sap", tuneWith("AUTHOR \"Ann\"\r\n")));
    // QFile creates the file but not the directories above it.
    std::filesystem::create_directories(std::filesystem::path(cachePath_).parent_path());
    QFile damaged(QString::fromStdString(cachePath_));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The first line is right, but only two of the count's four bytes follow.
    damaged.write("nebrik titles 1\n\xFF\xFF");
    damaged.close();
    // Done without fill(), because the problem signal has to be connected before the entries set
    // the reader going.
    PlaylistModel model;
    PlaylistTitles titles(model);
    titles.setCachePath(cachePath_);
    QStringList problems;
    QObject::connect(&titles.reader(), &TitleReader::cacheProblem,
                     [&problems](const QString& problem) { problems.append(problem); });
    model.AddEntries({a});
    ASSERT_TRUE(waitIdle(titles.reader()));
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems.first().endsWith(QStringLiteral("; it is rebuilt")))
        << problems.first().toStdString();
    EXPECT_EQ(model.Node(0)->Info.Author, QStringLiteral("Ann"));
    // The titles object is still alive here, so the cache must be on disk by the time idle is
    // handled; saving it only on destruction would fail this test.
    TitleCache rebuilt;
    ASSERT_EQ(rebuilt.load(cachePath_), QString());
    EXPECT_EQ(rebuilt.size(), 1);
}

}  // namespace
}  // namespace nebrik
