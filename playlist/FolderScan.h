// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Finds every "*.sap" tune below a folder, for folders dropped on the player. Plain and
// synchronous: FolderIntake runs it on a worker thread; it touches no playlist and no Qt object
// that belongs to another thread, so any one thread may run a scan.
//
// The tunes come out in path order, compared without regard to case (ties in raw bytes), as the
// walk goes: a folder's entries are sorted with each subfolder's name taken as "name/", which
// makes a depth-first walk yield exactly the order of the full paths. Symbolic links are followed
// only when they lead to a place inside the scanned tree, and no folder is entered twice (by
// device and inode), so link loops end. "*.pla" files in the tree are not read.
#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace nebrik {

struct ScanProblem {
    QByteArray path;  // the folder that could not be read
    QString reason;
};

class FolderScan {
public:
    // Receives the tunes found, in order, in batches of at most batchSize names.
    using BatchSink = std::function<void(QList<QByteArray>&& tunes)>;

    // `cancel`, when given, is polled between folders; a cancelled scan stops early.
    FolderScan(BatchSink sink, std::size_t batchSize, const std::atomic<bool>* cancel = nullptr);

    // Scans the tree below `root` (a folder, given as the user named it: the tunes' names begin
    // with it). False when root itself is no readable folder; folders below it that cannot be
    // read are noted in problems() and the walk goes on.
    [[nodiscard]] bool run(const QByteArray& root);

    const std::vector<ScanProblem>& problems() const { return problems_; }
    std::size_t tunesFound() const { return tunesFound_; }
    std::size_t foldersVisited() const { return foldersVisited_; }

private:
    struct Entry;
    void visit(const QByteArray& folder, int depth);
    [[nodiscard]] bool readEntries(const QByteArray& folder, std::vector<Entry>& entries);
    bool classify(const QByteArray& folder, int dirFd, Entry& entry) const;
    bool insideTree(const QByteArray& path) const;
    bool firstVisit(unsigned long long device, unsigned long long inode);
    void addTune(QByteArray name);
    void flush();
    bool cancelled() const {
        return cancel_ != nullptr && cancel_->load(std::memory_order_relaxed);
    }

    BatchSink sink_;
    std::size_t batchSize_;
    const std::atomic<bool>* cancel_;
    QByteArray realRoot_;
    std::set<std::pair<unsigned long long, unsigned long long>> visited_;  // device, inode
    QList<QByteArray> batch_;
    std::vector<ScanProblem> problems_;
    std::size_t tunesFound_ = 0;
    std::size_t foldersVisited_ = 0;
};

}  // namespace nebrik
