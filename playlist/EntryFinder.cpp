// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/EntryFinder.h"

#include <QRegularExpression>
#include <algorithm>
#include <numeric>

namespace nebrik {

QString EntryFinder::searchTextOf(const QString& caption, const QString& author,
                                  const QString& title) {
    return QString(caption + u'\n' + author + u'\n' + title).toCaseFolded();
}

void EntryFinder::setEntries(std::vector<QString> searchTexts) {
    texts_ = std::move(searchTexts);
    haveLast_ = false;
    lastWords_.clear();
    matches_.clear();
}

QStringList EntryFinder::wordsOf(QStringView query) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return query.toString().toCaseFolded().split(blanks, Qt::SkipEmptyParts);
}

// Each earlier word inside some new word: whatever matches the new words matched the old ones.
bool EntryFinder::narrows(const QStringList& words) const {
    if (!haveLast_) return false;
    for (const QString& old : lastWords_) {
        const bool kept = std::any_of(words.begin(), words.end(),
                                      [&old](const QString& word) { return word.contains(old); });
        if (!kept) return false;
    }
    return true;
}

bool EntryFinder::matches(const QString& text, const QStringList& words) const {
    for (const QString& word : words)
        if (!text.contains(word)) return false;
    return true;
}

const std::vector<int>& EntryFinder::find(QStringView query) {
    QStringList words = wordsOf(query);
    std::vector<int> found;
    if (narrows(words)) {
        found.reserve(matches_.size());
        for (int row : matches_)
            if (matches(texts_[std::size_t(row)], words)) found.push_back(row);
    } else if (words.isEmpty()) {
        found.resize(texts_.size());
        std::iota(found.begin(), found.end(), 0);
    } else {
        for (std::size_t row = 0; row < texts_.size(); ++row)
            if (matches(texts_[row], words)) found.push_back(static_cast<int>(row));
    }
    matches_ = std::move(found);
    lastWords_ = std::move(words);
    haveLast_ = true;
    return matches_;
}

}  // namespace nebrik
