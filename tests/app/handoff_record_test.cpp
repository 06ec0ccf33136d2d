// SPDX-License-Identifier: GPL-3.0-or-later
// The record a second start hands over, read from the bytes received so far.
#include <gtest/gtest.h>

#include "app/HandOffRecord.h"

namespace nebrik {
namespace {

using Status = HandOffRecord::Status;

// The length bytes as given, then `tail`.
QByteArray bytes(std::initializer_list<int> values, const char* tail = "") {
    // Each value is narrowed to one byte, so 0x80 goes in as a byte with its top bit set. `tail`
    // is appended as a C string and ends at its first NUL, so zero bytes must be given in
    // `values`.
    QByteArray out;
    for (const int v : values) out.append(static_cast<char>(v));
    return out.append(tail);
}

struct RecordCase {
    const char* what;
    QByteArray received;
    Status status;
    QByteArray path;
    // Length bytes plus path bytes for a complete record, 0 for both other statuses. With "xyz"
    // after a length of 1 it is 4 + 1 = 5, which leaves "yz" outside the record.
    qsizetype recordBytes;
};

class HandOffRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(HandOffRecordTest, ReadsWhatArrived) {
    const RecordCase& c = GetParam();
    const HandOffRecord record = readHandOffRecord(c.received);
    EXPECT_EQ(record.status, c.status) << c.what;
    EXPECT_EQ(record.path, c.path) << c.what;
    EXPECT_EQ(record.recordBytes, c.recordBytes) << c.what;
}

// The length is four bytes, lowest first: {1, 0, 1, 0} means 1 + 65536 = 65537. The last three
// cases are Invalid with no path bytes received, so a bad length is not reported as Incomplete.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandOffRecordTest,
    ::testing::Values(
        RecordCase{"nothing yet", {}, Status::Incomplete, {}, 0},
        RecordCase{"part of the length", bytes({3, 0}), Status::Incomplete, {}, 0},
        RecordCase{"length without the path", bytes({3, 0, 0, 0}, "ab"), Status::Incomplete, {}, 0},
        RecordCase{"whole record", bytes({3, 0, 0, 0}, "a b"), Status::Complete, "a b", 7},
        RecordCase{"bytes after it stay", bytes({1, 0, 0, 0}, "xyz"), Status::Complete, "x", 5},
        RecordCase{"zero length", bytes({0, 0, 0, 0}), Status::Invalid, {}, 0},
        RecordCase{"longer than any path", bytes({1, 0, 1, 0}), Status::Invalid, {}, 0},
        RecordCase{"top bit set", bytes({0, 0, 0, 0x80}), Status::Invalid, {}, 0}));

TEST(HandOffRecordWriteTest, ReadsBackWhatASecondStartWrites) {
    // The bytes 0xFF 0xFE are not valid UTF-8, so a round trip through decoded text would change
    // this path.
    const QByteArray path("/music/\xff\xfe odd name.sap");
    const QByteArray record = handOffRecordFor(path);
    ASSERT_EQ(record.size(), 4 + path.size());
    const HandOffRecord read = readHandOffRecord(record);
    EXPECT_EQ(read.status, Status::Complete);
    EXPECT_EQ(read.path, path);
    EXPECT_EQ(read.recordBytes, record.size());
}

TEST(HandOffRecordWriteTest, TheLongestPathIsTakenAndOneMoreByteIsNot) {
    // The limit is inclusive: exactly kHandOffMaxPathBytes bytes still read as Complete.
    const QByteArray longest(qsizetype(kHandOffMaxPathBytes), 'p');
    EXPECT_EQ(readHandOffRecord(handOffRecordFor(longest)).status, Status::Complete);
    const QByteArray tooLong = QByteArray(longest).append('p');
    EXPECT_EQ(readHandOffRecord(handOffRecordFor(tooLong)).status, Status::Invalid);
}

}  // namespace
}  // namespace nebrik
