// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finding playlist entries as the user types: an entry matches when every word of the query
// occurs somewhere in its file name, author or title, without regard to case. A query that only
// narrows the previous one (each earlier word lies inside a word of the new query, as when a
// letter is added) searches the previous matches only. Plain logic; one thread at a time.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace nebrik {

class EntryFinder {
public:
    // What is searched of one entry: its caption, author and title, case-folded and joined by
    // line breaks (which no query word contains, so a word never spans two fields).
    static QString searchTextOf(const QString& caption, const QString& author,
                                const QString& title);

    // Replaces what is searched, one text per row (from searchTextOf); the next find starts
    // afresh.
    void setEntries(std::vector<QString> searchTexts);
    int entryCount() const { return static_cast<int>(texts_.size()); }

    // The rows matching `query`, ascending; every row for a query without words.
    const std::vector<int>& find(QStringView query);

private:
    static QStringList wordsOf(QStringView query);
    bool narrows(const QStringList& words) const;
    bool matches(const QString& text, const QStringList& words) const;

    std::vector<QString> texts_;
    QStringList lastWords_;
    std::vector<int> matches_;
    bool haveLast_ = false;
};

}  // namespace nebrik
