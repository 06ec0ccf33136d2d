// SPDX-License-Identifier: GPL-3.0-or-later
// Opening files from outside: only regular files are read, and nothing blocks on a pipe or a
// device on the way to finding that out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/io/FileIo.h"
#include "support/TempDir.h"

namespace nebrik {
namespace {

namespace fs = std::filesystem;

// Each path is tried twice, through the bare descriptor and through the whole-file read, and both
// must report the same error code. The fixture gives each test its own temporary folder for the
// tune, the pipe and the link. A second test checks the texts for two of the codes.
class FileIoTest : public ::testing::Test {
protected:
    test::TempDir temp;
    // Members are built in the order declared, so temp must stay above the reference bound to its
    // path.
    const fs::path& dir = temp.path();
};

TEST_F(FileIoTest, OnlyRegularFilesOpenAndNothingBlocks) {
    const fs::path regular = dir / "tune.sap";
    std::ofstream(regular) << "SAP\r\n";
    const fs::path fifo = dir / "pipe.sap";  // no writer: a blocking open would never return
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path link = dir / "link.sap";
    fs::create_symlink(fifo, link);

    // A link is judged by what it leads to, here the pipe, while a folder keeps the system's own
    // EISDIR.
    const struct {
        std::string path;
        int error;  // 0: opens
    } cases[] = {
        {regular.string(), 0},
        {fifo.string(), kNotRegularFile},
        {link.string(), kNotRegularFile},
        {dir.string(), EISDIR},
        {"/dev/zero", kNotRegularFile},
        {"/dev/null", kNotRegularFile},
        {(dir / "missing.sap").string(), ENOENT},
        {"", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared so that a code left by the case before cannot pass for this one's.
        errno = 0;
        const int fd = openRegularFile(c.path.c_str());
        if (c.error == 0) {
            ASSERT_GE(fd, 0);
            char bytes[8] = {};
            // The buffer takes 8 bytes but the tune has 5, so the count must stop at the end of
            // the file.
            EXPECT_EQ(readRetrying(fd, bytes, sizeof bytes), 5) << "the descriptor reads normally";
            ::close(fd);
        } else {
            EXPECT_EQ(fd, -1);
            EXPECT_EQ(errno, c.error);
        }
        const WholeFile whole = readWholeFile(c.path.c_str(), 1024);
        EXPECT_EQ(whole.error, c.error);
        EXPECT_EQ(whole.bytes.size(), c.error == 0 ? 5u : 0u);
    }
}

TEST_F(FileIoTest, ErrorTextsNameTheReason) {
    EXPECT_STREQ(fileErrorText(kNotRegularFile), "not a regular file (a pipe, socket or device)");
    EXPECT_STREQ(fileErrorText(ENOENT), "No such file or directory");
}

}  // namespace
}  // namespace nebrik
