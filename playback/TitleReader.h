// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reads the authors, titles and first subsong lengths of playlist entries from their files'
// headers on a worker thread, so that a list of thousands never holds the GUI thread, and keeps
// them in the title cache (loaded when the first names come, written when the worker runs out
// of names). What it finds comes back in batches through `titlesRead`.
//
// Thread contract: the public interface and the signal belong to the GUI thread. The worker owns
// the cache and the names it has taken; it shares only the queue of names (under a mutex) and
// the stop flag with the GUI thread, and reaches this object only through queued calls, which Qt
// drops once the object is gone. The worker is alive only while there are names to read.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "playback/TitleCache.h"
#include "playlist/EntryTitle.h"

namespace nebrik {

// What the header of the file says; nothing when the file cannot be read. A file that is no
// playable SAP gives an empty title (so it is not read again until it changes).
std::optional<EntryTitle> readEntryTitle(const QByteArray& fileName);

class TitleReader : public QObject {
    Q_OBJECT

public:
    // `cachePath`: the cache file (TitleCache::defaultPath() for the player); empty for none,
    // when the titles are kept in memory for this run only.
    explicit TitleReader(std::string cachePath, QObject* parent = nullptr);
    // Stops the worker after the file it is reading, lets it write the cache, and waits for it.
    ~TitleReader() override;

    // Queues names to be read; a name queued twice is read twice (the cache makes it cheap).
    void read(const QList<QByteArray>& fileNames);
    bool busy() const;

    // A batch goes out after this long or this many titles, whichever comes first: each costs
    // the GUI thread one pass over the playlist, so titles from the cache come in one or two,
    // and those read from the files still show while the rest are read.
    static constexpr qsizetype kBatchSize = 10000;
    static constexpr std::chrono::milliseconds kBatchInterval{100};

Q_SIGNALS:
    void titlesRead(const QList<TitledFile>& titles);
    // The worker has run out of names (and written the cache when it changed).
    void idle();
    // Said once per problem: the cache could not be read (it is rebuilt) or written.
    void cacheProblem(const QString& problem);

private:
    void work();
    QList<QByteArray> takeNames();
    void deliver(QList<TitledFile>&& titles);
    void reportCacheProblem(const QString& problem);

    const std::string cachePath_;
    TitleCache cache_;          // the worker's
    bool cacheLoaded_ = false;  // the worker's
    mutable std::mutex mutex_;
    QList<QByteArray> waiting_;  // under mutex_
    bool running_ = false;       // under mutex_
    std::atomic<bool> stop_{false};
    std::thread worker_;
};

}  // namespace nebrik
