// SPDX-License-Identifier: GPL-3.0-or-later
// Replacing files atomically: contents, permission bits, symbolic links, and failures that leave
// the old file and no stray temporary file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/AtomicFile.h"
#include "support/TempDir.h"

namespace nebrik {
namespace {

namespace fs = std::filesystem;

// Runs replaceFileAtomically() on files in a temporary folder and then looks at the disk: the
// contents, the permission bits, the links and the number of entries. The count matters as much as
// the contents, because a leftover temporary file would raise it. read() gives an empty string for
// a missing file too, so the count also shows that an empty file was really written.
class AtomicFileTest : public ::testing::Test {
protected:
    static std::string read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const fs::path& file, const std::string& bytes) {
        // The stream is a temporary and closes at the end of the statement, so the bytes are in
        // the file when the caller goes on.
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static mode_t modeOf(const fs::path& file) {
        struct stat info {};
        EXPECT_EQ(::stat(file.c_str(), &info), 0);
        // Drops the file type and keeps the permission, set-id and sticky bits.
        return info.st_mode & 07777;
    }
    int entriesIn(const fs::path& folder) const {
        return static_cast<int>(std::distance(fs::directory_iterator(folder), {}));
    }

    test::TempDir temp;
    // Refers into temp, which therefore has to be declared first.
    const fs::path& dir = temp.path();
};

TEST_F(AtomicFileTest, CreatesAndReplacesWholeFiles) {
    const fs::path file = dir / "a.ini";
    // The first pass creates the file and the later ones replace it. The length 15 is given
    // because a plain literal would end at the nul, and the empty string shows that no bytes at
    // all is a valid content.
    for (const std::string& bytes :
         {std::string("first\n"), std::string("second\0with nul", 15), std::string()}) {
        const AtomicWriteResult result = replaceFileAtomically(file, bytes);
        ASSERT_TRUE(result.ok()) << result.error;
        EXPECT_EQ(read(file), bytes);
        EXPECT_EQ(entriesIn(dir), 1);
    }
}

TEST_F(AtomicFileTest, KeepsThePermissionBitsOfTheFileItReplaces) {
    const fs::path file = dir / "mode.ini";
    // 0444 has to come last: write() opens the existing file at the start of each pass, and a
    // read-only one would normally refuse that.
    for (const mode_t mode : {0600, 0640, 0755, 0444}) {
        write(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        ASSERT_TRUE(replaceFileAtomically(file, "new").ok());
        EXPECT_EQ(modeOf(file), mode);
        EXPECT_EQ(read(file), "new");
    }
}

struct LinkCase {
    const char* name;
    const char* linkTarget;  // as written into the link
    const char* realFile;    // where the contents land, relative to the test folder
    bool targetExists;
};

TEST_F(AtomicFileTest, ReplacesTheFileALinkPointsToAndKeepsTheLink) {
    const LinkCase cases[] = {
        {"relative link", "real.ini", "real.ini", true},
        {"link into a subfolder", "sub/real.ini", "sub/real.ini", true},
        {"dangling link creates its target", "new.ini", "new.ini", false},
        {"chain of links", "hop.ini", "end.ini", true},
    };
    fs::create_directory(dir / "sub");
    // The last case points link.ini at hop.ini, so the contents must travel over two links to
    // end.ini.
    fs::create_symlink("end.ini", dir / "hop.ini");
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path link = dir / "link.ini";
        // Removes the link itself and not the file it points to; on the first pass there is
        // nothing to remove, which is no error.
        fs::remove(link);
        if (c.targetExists) write(dir / c.realFile, "old");
        fs::create_symlink(c.linkTarget, link);
        ASSERT_TRUE(replaceFileAtomically(link, "fresh").ok());
        EXPECT_TRUE(fs::is_symlink(link));
        // Compares the text stored in the link, so a link rewritten to its final target would
        // fail: in the chain it must still say hop.ini.
        EXPECT_EQ(fs::read_symlink(link), c.linkTarget);
        EXPECT_EQ(read(dir / c.realFile), "fresh");
    }
    // An absolute link target.
    const fs::path absolute = dir / "abs.ini";
    // The target holds "fresh" from the second case, so reading "absolute" afterwards proves that
    // it was replaced through this link.
    fs::create_symlink(dir / "sub/real.ini", absolute);
    ASSERT_TRUE(replaceFileAtomically(absolute, "absolute").ok());
    EXPECT_TRUE(fs::is_symlink(absolute));
    EXPECT_EQ(read(dir / "sub/real.ini"), "absolute");
}

TEST_F(AtomicFileTest, ALoopOfLinksOrAMissingFolderFailsAndLeavesNothing) {
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    write(dir / "keep.ini", "keep");
    // The parent folder does not exist, the parent is an ordinary file, and the links never reach
    // a file.
    const fs::path cases[] = {dir / "missing" / "a.ini", dir / "keep.ini" / "below.ini",
                              dir / "loop-a"};
    for (const fs::path& file : cases) {
        SCOPED_TRACE(file.string());
        const AtomicWriteResult result = replaceFileAtomically(file, "x");
        EXPECT_FALSE(result.ok());
        EXPECT_FALSE(static_cast<bool>(result));
        EXPECT_FALSE(result.error.empty());
    }
    EXPECT_EQ(read(dir / "keep.ini"), "keep");
    EXPECT_EQ(entriesIn(dir), 3);  // the two links and keep.ini; no temporary file
}

TEST_F(AtomicFileTest, AFolderInTheWayIsNotReplaced) {
    fs::create_directory(dir / "folder.ini");
    // With a file inside, the test can see that the folder survived with its contents and was not
    // swapped for an empty one.
    write(dir / "folder.ini" / "inside", "x");
    EXPECT_FALSE(replaceFileAtomically(dir / "folder.ini", "y").ok());
    EXPECT_EQ(read(dir / "folder.ini" / "inside"), "x");
    EXPECT_EQ(entriesIn(dir), 1);
}

}  // namespace
}  // namespace nebrik
