// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The authors, titles and lengths read from tunes' headers, kept between runs in one file under
// $XDG_CACHE_HOME/nebrik, so that a large list shows them at once the next time. An entry holds
// for a file of the same path, size and modification time only: a changed file is read again.
// The file is written whole and atomically; one that cannot be read as ours is said to be so and
// is rebuilt from nothing. Plain class; one thread at a time (the title reader's worker).
#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <string>

#include "playlist/EntryTitle.h"

namespace nebrik {

// What identifies one version of a file.
struct FileStamp {
    qint64 size = 0;
    qint64 mtimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

// The file's stamp; nothing when it cannot be looked at (gone, no permission).
std::optional<FileStamp> stampOf(const QByteArray& fileName);

class TitleCache {
public:
    // $XDG_CACHE_HOME/nebrik/titles (by default ~/.cache/nebrik/titles).
    static std::string defaultPath();

    // Replaces what is held by what the file at `path` holds. A missing file is an empty cache;
    // one that cannot be read or is not ours leaves the cache empty and says why (empty text
    // otherwise), so the next save replaces it.
    [[nodiscard]] QString load(const std::string& path);
    // Writes everything held to `path` (its folder created), atomically. Empty text on
    // success, otherwise why not.
    [[nodiscard]] QString save(const std::string& path) const;

    // The title kept for this version of the file, if any.
    std::optional<EntryTitle> find(const QByteArray& fileName, const FileStamp& stamp) const;
    void store(const QByteArray& fileName, const FileStamp& stamp, const EntryTitle& title);

    int size() const { return static_cast<int>(entries_.size()); }
    // Something was stored since the last load or save.
    bool changed() const { return changed_; }

    // The bytes a save writes, and reading them back (for load and the tests).
    QByteArray serialized() const;
    [[nodiscard]] QString deserialize(const QByteArray& bytes);

private:
    struct Entry {
        FileStamp stamp;
        EntryTitle title;
    };
    QHash<QByteArray, Entry> entries_;
    mutable bool changed_ = false;
};

}  // namespace nebrik
