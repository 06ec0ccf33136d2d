// SPDX-License-Identifier: GPL-3.0-or-later
// Lengths as the playlist writes them: one entry's beside its row, the whole list's in the
// tooltip.
#include <gtest/gtest.h>

#include "playlist/EntryLengths.h"

namespace nebrik {
namespace {

// Compares the two length formatters with tables of exact texts; no state is shared between cases.
TEST(EntryLengths, OneEntrysLengthToTheNearestSecond) {
    // A negative length gives an empty text. Rounding comes before the split into minutes: 59500
    // ms becomes 60 s and reads 1:00, not 0:60.
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {{-1, ""},
                 {0, "0:00"},
                 {499, "0:00"},
                 {500, "0:01"},
                 {59499, "0:59"},
                 {59500, "1:00"},
                 {205250, "3:25"},
                 {3599499, "59:59"},
                 {3599500, "1:00:00"},
                 {36061000, "10:01:01"}};
    for (const auto& c : cases)
        EXPECT_EQ(formatEntryLength(c.ms).toStdString(), c.text) << c.ms << " ms";
}

// 11565000 ms is 11565 s, or 3 h 12 min 45 s. Knowing 190 of 203 entries adds "known for 190";
// knowing none drops the length altogether.
TEST(EntryLengths, TheListsSummarySaysHowMuchOfItIsKnown) {
    const struct {
        int entries;
        qint64 knownMs;
        int known;
        const char* text;
    } cases[] = {{0, 0, 0, "0 entries"},
                 {1, 0, 0, "1 entry"},
                 {1, 125000, 1, "1 entry, 2:05"},
                 {203, 11565000, 203, "203 entries, 3:12:45"},
                 {203, 11565000, 190, "203 entries, 3:12:45 known for 190"},
                 {10000, 0, 0, "10000 entries"}};
    for (const auto& c : cases)
        EXPECT_EQ(playlistSummaryText(c.entries, c.knownMs, c.known).toStdString(), c.text);
}

}  // namespace
}  // namespace nebrik
