// SPDX-License-Identifier: GPL-3.0-or-later
// Finding entries as the user types: which rows a query keeps, and that narrowing a query step
// by step (typing, deleting, replacing) always gives what a fresh search gives.
#include <gtest/gtest.h>

#include <vector>

#include "playlist/EntryFinder.h"

namespace nebrik {
namespace {

struct Entry {
    const char* caption;
    const char* author;
    const char* title;
};

const Entry kEntries[] = {
    {"Full_End.sap", "Marek Badkowski", "Full End"},
    {"Ice_Machine.sap", "Adam Bienias", "Ice Machine"},
    {"Rave_2.sap", "Marcin Czartynski", "Rave 2"},
    {"MARIO.SAP", "", ""},
    {"Lasermania.sap", "\xC5\x81ukasz Sychowicz", "Laser Mania"},  // "Ł" in UTF-8
};

EntryFinder finderOverEntries() {
    std::vector<QString> texts;
    for (const Entry& entry : kEntries)
        texts.push_back(EntryFinder::searchTextOf(QString::fromUtf8(entry.caption),
                                                  QString::fromUtf8(entry.author),
                                                  QString::fromUtf8(entry.title)));
    EntryFinder finder;
    finder.setEntries(std::move(texts));
    return finder;
}

struct FindCase {
    const char* query;
    std::vector<int> rows;
};

TEST(EntryFinder, KeepsTheRowsWhoseNameAuthorOrTitleHoldEveryWord) {
    const FindCase cases[] = {
        {"", {0, 1, 2, 3, 4}},
        {"   ", {0, 1, 2, 3, 4}},
        {"mar", {0, 2, 3}},         // author, author, file name in capitals
        {"MAR ek", {0}},            // every word, any case
        {"ek mar", {0}},            // in any order
        {"ice", {1}},               // file name and title
        {"bienias", {1}},           // author alone
        {"rave 2", {2}},            // title words
        {"mania \xC5\x82uk", {4}},  // case folded beyond ASCII ("łuk" finds "Łukasz")
        {"end.sapmarek", {}},       // a word never spans two fields
        {"zzz", {}},
        {"mar zzz", {}},
        {".sap", {0, 1, 2, 3, 4}},
    };
    for (const FindCase& c : cases) {
        EntryFinder finder = finderOverEntries();
        EXPECT_EQ(finder.find(QString::fromUtf8(c.query)), c.rows) << "query \"" << c.query << '"';
    }
}

TEST(EntryFinder, EachStepOfTypingGivesWhatAFreshSearchGives) {
    // Typing, deleting, a second word, replacing a word by one it does not contain, clearing.
    const char* steps[] = {"m",      "ma",    "mar",   "mare", "mar",  "mar ",  "mar c",
                           "mar cz", "mar z", "ar z",  "r 2",  "rave", "ravex", "",
                           "i",      "ic",    "ice m", "e m",  "ma",   "mario", "mari"};
    EntryFinder typed = finderOverEntries();
    for (const char* step : steps) {
        EntryFinder fresh = finderOverEntries();
        const std::vector<int> expected = fresh.find(QString::fromUtf8(step));
        EXPECT_EQ(typed.find(QString::fromUtf8(step)), expected) << "after \"" << step << '"';
    }
}

TEST(EntryFinder, NewEntriesAreSearchedAfreshEvenWhenTheQueryOnlyNarrows) {
    EntryFinder finder = finderOverEntries();
    EXPECT_EQ(finder.find(u"ma"), (std::vector<int>{0, 1, 2, 3, 4}));
    finder.setEntries(
        {EntryFinder::searchTextOf(QStringLiteral("Zebra.sap"), QStringLiteral("Max"), {}),
         EntryFinder::searchTextOf(QStringLiteral("Quiet.sap"), {}, {})});
    EXPECT_EQ(finder.find(u"max"), (std::vector<int>{0}));
    EXPECT_EQ(finder.entryCount(), 2);
}

}  // namespace
}  // namespace nebrik
